// Any guest program: the bytes become registers and memory, and the real
// interpreter (or the recompiler) runs them for 20000 instructions in four frames, so that every
// instruction, register-page access, GTE command, GP0/GP1 word and DMA start
// can be reached. There is no display; GL draws into VRAM.
//
// Input, little-endian words first:
//   0      bits 0-7 the trace mask; bit 8 -n, bit 9 -b, bit 10 -p; bit 11:
//          our firmware in ROM and RAM as its boot run left it (else both 0);
//          bit 12: on the recompiler; bit 13: on both, compared (below);
//          bits 16-31 the seed of the chunk lengths when compared
//   1      pc0
//   2      where the program goes: its RAM offset, or its ROM offset when
//          above 0xafffffff (where the fetch reads ROM)
//   3, 4   HI, LO
//   5      cp0 register 12 (status: bit 16 isolates the cache)
//   6-36   r1 to r31
//   then   the program, wrapping within its array
//
// Compared: the same start is run on the interpreter and then on the
// recompiler, each through the backend alone (no frame loop), in the same
// chunks of 1 to 3000 instructions, so that slices end inside blocks and delay
// slots; after every chunk the whole machine (registers, HI/LO, pc0, the word
// fetched, the delay-slot state, nstp, saute, cp0, RAM, the register page, the
// GTE) must be the same, else the differences go to standard error and the
// process aborts, a finding. A run the stop timer cut short is not compared.
#include <xxhash.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "driver/machine.h"
#include "driver/quit.h"
#include "fuzz/harness.h"
#include "gte/gte.h"

namespace {

constexpr int FRAMES = 4;
constexpr int32_t FRAME_INSTRUCTIONS = 5000;

std::vector<uint32_t> booted_ram;  // RAM after our firmware's boot run

void place(uint8_t *mem, uint32_t size, uint32_t at, Bytes &in) {
  for (uint32_t i = 0; !in.empty(); i++) mem[(at + i) & (size - 1)] = in.byte();
}

// The input's start state in a reset machine; returns the flags word.
uint32_t start(const uint8_t *data, size_t size) {
  fuzz_reset();
  Bytes in{data, size};
  const uint32_t flags = in.word();
  if (flags & 0x800) {
    const std::vector<uint8_t> &fw = firmware_image();
    memcpy(ROM, fw.data(), fw.size());
    memcpy(RAM32, booted_ram.data(), RAM_SIZE);
  }
  V_Count = 0x1e767;  // where every boot run leaves it
  pc0 = in.word();
  const uint32_t at = in.word();
  HI = in.word();
  LO = in.word();
  cp0[12] = in.word();
  for (int r = 1; r < 32; r++) gpr[r] = in.word();
  if (at > 0xafffffff)
    place(ROM, ROM_SIZE, at & 0x7ffff, in);
  else
    place(RAM, RAM_SIZE, at & 0x1fffff, in);
  debug_flag = flags & 0xff;
  notextures = (flags >> 8) & 1;
  anti_alias = (flags >> 9) & 1;
  force_pal = (flags >> 10) & 1;
  return flags;
}

// ---- both backends, compared ----------------------------------------------------------------

constexpr uint32_t COMPARED_MAX = 20000;  // instructions in all
constexpr size_t CHUNKS_MAX = 64;

struct Machine {
  uint32_t gpr[32], cp0[32];
  uint32_t hi, lo, pc0, oc, na, nb, nc, nstp, saute, cacamode;
  int32_t pad_buf, v_count;
  uint64_t ram, hrm, gte;
  bool quit;  // the chunk ended in quit()
};

Machine machine(bool quit) {
  Machine m;
  memcpy(m.gpr, gpr, sizeof gpr);
  memcpy(m.cp0, cp0, sizeof cp0);
  m.hi = HI, m.lo = LO, m.pc0 = pc0, m.oc = oc, m.na = na, m.nb = nb, m.nc = nc, m.nstp = nstp;
  m.saute = saute, m.cacamode = cacamode, m.pad_buf = pad_buf, m.v_count = V_Count;
  m.ram = XXH3_64bits(RAM32, RAM_SIZE);
  m.hrm = XXH3_64bits(HRM32, sizeof HRM32);
  m.gte = XXH3_64bits_withSeed(gte_r1, sizeof gte_r1, XXH3_64bits(gte_r2, sizeof gte_r2));
  m.quit = quit;
  return m;
}

// What differs between the interpreter's a and the recompiler's b, printed
// when print is set; false when nothing.
bool differs(const Machine &a, const Machine &b, bool print) {
  bool any = false;
  auto field = [&](const char *name, int index, uint64_t x, uint64_t y) {
    if (x == y) return;
    any = true;
    if (!print) return;
    char what[32];
    snprintf(what, sizeof what, index < 0 ? "%s" : "%s%d", name, index);
    fprintf(stderr, "  %s: interpreter 0x%llx, recompiler 0x%llx\n", what, static_cast<unsigned long long>(x),
            static_cast<unsigned long long>(y));
  };
  for (int r = 0; r < 32; r++) field("r", r, a.gpr[r], b.gpr[r]);
  for (int r = 0; r < 32; r++) field("cp0 ", r, a.cp0[r], b.cp0[r]);
  field("HI", -1, a.hi, b.hi);
  field("LO", -1, a.lo, b.lo);
  field("pc0", -1, a.pc0, b.pc0);
  field("oc", -1, a.oc, b.oc);
  field("na", -1, a.na, b.na);
  field("nb", -1, a.nb, b.nb);
  field("nc", -1, a.nc, b.nc);
  field("nstp", -1, a.nstp, b.nstp);
  field("saute", -1, a.saute, b.saute);
  field("cacamode", -1, a.cacamode, b.cacamode);
  field("pad_buf", -1, static_cast<uint32_t>(a.pad_buf), static_cast<uint32_t>(b.pad_buf));
  field("V_Count", -1, static_cast<uint32_t>(a.v_count), static_cast<uint32_t>(b.v_count));
  field("RAM hash", -1, a.ram, b.ram);
  field("register page hash", -1, a.hrm, b.hrm);
  field("GTE hash", -1, a.gte, b.gte);
  field("ended in quit()", -1, a.quit, b.quit);
  return any;
}

// The chunk lengths of a seed: small ones, to end inside blocks and delay slots, and large ones.
std::vector<int32_t> chunks(uint32_t seed) {
  static const int32_t sizes[] = {1, 2, 3, 4, 5, 7, 9, 13, 31, 64, 65, 100, 1000, 3000};
  std::vector<int32_t> c;
  uint64_t x = seed * 0x9e3779b97f4a7c15ull + 1;
  for (uint32_t done = 0; done < COMPARED_MAX && c.size() < CHUNKS_MAX;) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 29;
    int32_t n = sizes[x % (sizeof sizes / sizeof sizes[0])];
    c.push_back(n);
    done += static_cast<uint32_t>(n);
  }
  return c;
}

// The input on backend b in the chunks, the machine after each until one ends in
// quit(); empty when the stop timer cut the run short.
std::vector<Machine> run_chunks(const cpu_backend &b, const uint8_t *data, size_t size,
                                const std::vector<int32_t> &sizes) {
  start(data, size);
  cpu = &b;
  std::vector<Machine> out;
  for (int32_t n : sizes) {
    bool ended = !until_quit([n] { run_instructions(n); });
    if (stop_requested) break;
    out.push_back(machine(ended));
    if (ended) break;
  }
  cpu = &interpreter;
  if (stop_requested) out.clear();
  fuzz_check();
  return out;
}

void compared(const uint8_t *data, size_t size, uint32_t flags) {
  std::vector<int32_t> sizes = chunks(flags >> 16);
  std::vector<Machine> want = run_chunks(interpreter, data, size, sizes);
  if (want.empty()) return;
  std::vector<Machine> got = run_chunks(recompiler, data, size, sizes);
  if (got.empty()) return;
  if (got.size() > want.size()) {
    fprintf(stderr, "fuzz: the interpreter ended in quit() after chunk %zu, the recompiler did not\n",
            want.size() - 1);
    abort();
  }
  uint32_t ran = 0;
  for (size_t k = 0; k < want.size(); k++) {
    ran += static_cast<uint32_t>(sizes[k]);
    if (k >= got.size()) {
      fprintf(stderr, "fuzz: the recompiler ended before chunk %zu, the interpreter did not\n", k);
      abort();
    }
    if (differs(want[k], got[k], false)) {
      fprintf(
          stderr,
          "fuzz: the recompiler differs from the interpreter after chunk %zu (%d instructions, %u in all):\n",
          k, sizes[k], ran);
      differs(want[k], got[k], true);
      abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_init();
  fuzz_reset();
  const std::vector<uint8_t> &fw = firmware_image();
  memcpy(ROM, fw.data(), fw.size());
  if (!boot_bounded()) abort();  // our firmware reaches its shell
  booted_ram.assign(RAM32, RAM32 + RAM_SIZE / 4);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const uint32_t flags = size >= 4 ? le32(data) : 0;
  if (flags & 0x2000) {
    compared(data, size, flags);
    return 0;
  }
  start(data, size);
  cpu = flags & 0x1000 ? &recompiler : &interpreter;
  until_quit([] { run_frames(FRAMES, FRAME_INSTRUCTIONS); });
  cpu = &interpreter;
  fuzz_check();
  return 0;
}
