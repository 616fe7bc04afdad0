/*
 * Runs a short MIPS program on Tixa or on Unicorn and brings both results into the same CpuState
 * form, so they can be compared field by field. run_tixa drives the emulator's global machine,
 * while Unicorn owns a separate engine handle for its lifetime. Both load the code area, the data
 * page and the registers before executing, so a result doesn't hang on the previous program.
 * differences and listing turn the outcomes into text for failure messages.
 */
#include "tests/diff/engines.h"

#include <unicorn/unicorn.h>

#include <cstdio>

#include "cpu/cpu.h"
#include "cpu/memio.h"
#include "driver/init.h"
#include "driver/machine.h"
#include "tests/diff/mips.h"

namespace diff {

namespace {

std::string hex32(uint32_t v) {
  char buf[16];
  snprintf(buf, sizeof buf, "0x%08x", v);
  return buf;
}

// Little-endian: bytes 11 22 33 44 give 0x44332211. A byte promotes to int, so the top one is cast
// first to keep a value of 0x80 or more out of the sign bit. i + 3 must be a valid index.
uint32_t word_at(const std::vector<uint8_t> &bytes, size_t i) {
  return bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24;
}

}  // namespace

std::vector<const cpu_backend *> tixa_backends() {
  std::vector<const cpu_backend *> all;
  for (const cpu_backend *const *b = cpu_backends; *b; b++) all.push_back(*b);
  return all;
}

Outcome run_tixa(const cpu_backend &cpu, const std::vector<uint32_t> &code, const CpuState &init,
                 uint32_t cap) {
  machine_reset();
  // Words past the program become 0, which is a NOP, so nothing of a longer earlier program
  // remains.
  for (uint32_t i = 0; i < CODE_MAX / 4; i++) wm_32(i < code.size() ? code[i] : 0, CODE_ADDR + 4 * i);
  for (uint32_t i = 0; i < DATA_SIZE; i += 4) wm_32(word_at(init.data, i), DATA_ADDR + i);
  for (int r = 0; r < 32; r++) gpr[r] = init.gpr[r];
  HI = init.hi;
  LO = init.lo;
  pc0 = CODE_ADDR;

  Outcome out;
  uint32_t end = CODE_ADDR + 4 * static_cast<uint32_t>(code.size());
  // Single steps let path record each address before it executes. A program that doesn't reach end
  // stops at cap and is reported as an error below, with its state still copied out.
  while (pc0 != end && nstp < cap) {
    out.path.push_back(pc0);
    cpu.run(1);
  }
  if (pc0 != end || nc || na)
    out.error = "Tixa stopped at pc0 " + hex32(pc0) + " after " + std::to_string(nstp) + " instructions";

  for (int r = 0; r < 32; r++) out.state.gpr[r] = gpr[r];
  out.state.hi = HI;
  out.state.lo = LO;
  for (uint32_t i = 0; i < DATA_SIZE; i += 4) {
    uint32_t w = peek_32(DATA_ADDR + i);
    // Lowest byte first, the inverse of word_at.
    for (int b = 0; b < 4; b++) out.state.data[i + b] = static_cast<uint8_t>(w >> (8 * b));
  }
  return out;
}

Unicorn::Unicorn() {
  uc_engine *uc = nullptr;
  uc_err e = uc_open(UC_ARCH_MIPS, static_cast<uc_mode>(UC_MODE_MIPS32 | UC_MODE_LITTLE_ENDIAN), &uc);
  if (e != UC_ERR_OK) {
    open_error_ = std::string("uc_open: ") + uc_strerror(e);
    return;
  }
  // one mapping from 0 covers the code and the data page
  e = uc_mem_map(uc, 0, 0x100000, UC_PROT_ALL);
  if (e != UC_ERR_OK) {
    open_error_ = std::string("uc_mem_map: ") + uc_strerror(e);
    uc_close(uc);
    return;
  }
  // Stored only once both calls have succeeded; the failed mapping above closes the handle itself,
  // since the destructor looks just at uc_.
  uc_ = uc;
}

Unicorn::~Unicorn() {
  if (uc_) uc_close(uc_);
}

Outcome Unicorn::run(const std::vector<uint32_t> &code, const CpuState &init, uint32_t cap) {
  Outcome out;
  std::vector<uint32_t> area(CODE_MAX / 4, 0);
  for (size_t i = 0; i < code.size() && i < area.size(); i++) area[i] = code[i];

  // Slots 0 to 31 are the general registers, 32 is HI and 33 is LO. The write before the run and
  // the read after it share ids, so in and res must keep this order.
  int ids[34];
  const void *in[34];
  for (int r = 0; r < 32; r++) {
    ids[r] = UC_MIPS_REG_0 + r;
    in[r] = &init.gpr[r];
  }
  ids[32] = UC_MIPS_REG_HI;
  in[32] = &init.hi;
  ids[33] = UC_MIPS_REG_LO;
  in[33] = &init.lo;

  uc_err e = uc_mem_write(uc_, CODE_ADDR, area.data(), CODE_MAX);
  if (e == UC_ERR_OK) e = uc_mem_write(uc_, DATA_ADDR, init.data.data(), DATA_SIZE);
  // Unicorn keeps translated blocks between runs. The program has just been replaced at the same
  // addresses, so without this a second run could execute the previous one's translation.
  if (e == UC_ERR_OK)
    e = uc_ctl_remove_cache(uc_, static_cast<uint64_t>(CODE_ADDR),
                            static_cast<uint64_t>(CODE_ADDR + CODE_MAX));
  if (e == UC_ERR_OK) e = uc_reg_write_batch(uc_, ids, const_cast<void *const *>(in), 34);
  uint32_t end = CODE_ADDR + 4 * static_cast<uint32_t>(code.size());
  if (e == UC_ERR_OK) {
    e = uc_emu_start(uc_, CODE_ADDR, end, 0, cap);
    if (e != UC_ERR_OK) out.error = std::string("uc_emu_start: ") + uc_strerror(e);
  } else {
    out.error = std::string("Unicorn set-up: ") + uc_strerror(e);
  }

  void *res[34];
  for (int r = 0; r < 32; r++) res[r] = &out.state.gpr[r];
  res[32] = &out.state.hi;
  res[33] = &out.state.lo;
  uc_reg_read_batch(uc_, ids, res, 34);
  uc_mem_read(uc_, DATA_ADDR, out.state.data.data(), DATA_SIZE);
  // Unicorn's PC is stale after it stops at the end address, so it is not
  // checked; every target lies inside the program, which ends there.
  return out;
}

std::vector<std::string> differences(const CpuState &init, const CpuState &a, const char *a_name,
                                     const CpuState &b, const char *b_name) {
  std::vector<std::string> lines;
  auto note = [&](const std::string &what, uint32_t i, uint32_t x, uint32_t y) {
    lines.push_back(what + ": init " + hex32(i) + ", " + a_name + " " + hex32(x) + ", " + b_name + " " +
                    hex32(y));
  };
  for (int r = 0; r < 32; r++)
    if (a.gpr[r] != b.gpr[r])
      note(std::string("r") + std::to_string(r) + " (" + mips::reg_name(r) + ")", init.gpr[r], a.gpr[r],
           b.gpr[r]);
  if (a.hi != b.hi) note("HI", init.hi, a.hi, b.hi);
  if (a.lo != b.lo) note("LO", init.lo, a.lo, b.lo);
  // Compared by word, so a single differing byte shows its whole aligned word, next to the initial
  // value that tells which engine changed it.
  for (uint32_t i = 0; i < DATA_SIZE; i += 4) {
    uint32_t x = word_at(a.data, i), y = word_at(b.data, i);
    if (x != y) note("word at " + hex32(DATA_ADDR + i), word_at(init.data, i), x, y);
  }
  return lines;
}

std::string listing(const std::vector<uint32_t> &code, const std::vector<uint32_t> &executed) {
  std::string s;
  for (size_t i = 0; i < code.size(); i++) {
    uint32_t addr = CODE_ADDR + 4 * static_cast<uint32_t>(i);
    bool ran = false;
    // A loop puts the same address into executed several times; the mark is the same however often
    // the word ran.
    for (uint32_t p : executed) ran |= p == addr;
    char line[128];
    snprintf(line, sizeof line, "%c %08x: %08x  %s\n", ran ? '>' : ' ', addr, code[i],
             mips::disasm(code[i], addr).c_str());
    s += line;
  }
  return s;
}

std::string dump_registers(const CpuState &st) {
  std::string s;
  char buf[48];
  for (int r = 0; r < 32; r++) {
    snprintf(buf, sizeof buf, "%s=%08x%s", mips::reg_name(r), st.gpr[r], r % 8 == 7 ? "\n" : " ");
    s += buf;
  }
  snprintf(buf, sizeof buf, "HI=%08x LO=%08x\n", st.hi, st.lo);
  return s + buf;
}

}  // namespace diff
