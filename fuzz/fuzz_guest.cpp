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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "driver/machine.h"
#include "driver/quit.h"
#include "fuzz/harness.h"
#include "gte/gte.h"
#include "tests/support/cpu_snapshot.h"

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
  CpuSnapshot cpu;
  bool quit;  // the chunk ended in quit()
};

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
    out.push_back({cpu_snapshot(), ended});
    if (ended) break;
  }
  cpu = &interpreter;
  if (stop_requested) out.clear();
  fuzz_check();
  return out;
}

void compared(const uint8_t *data, size_t size, uint32_t flags) {
  std::vector<int32_t> sizes = chunk_lengths(flags >> 16, COMPARED_MAX, CHUNKS_MAX);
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
    const std::string d = cpu_differences(want[k].cpu, got[k].cpu, "recompiler");
    if (!d.empty() || want[k].quit != got[k].quit) {
      fprintf(stderr,
              "fuzz: the recompiler differs from the interpreter after chunk %zu (%d instructions, %u in "
              "all):\n%s",
              k, sizes[k], ran, d.empty() ? "  ended in quit() on one backend only\n" : d.c_str());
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
