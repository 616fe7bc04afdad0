// The two CPUs under comparison: Tixa's interpreter and Unicorn's MIPS32 model,
// both started from the same registers, code and data page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct uc_struct;
struct cpu_backend;

namespace diff {

// Both engines see the same physical RAM here: kuseg addresses are RAM to Tixa,
// and Unicorn's MIPS32 model maps them 1:1 in its start-up kernel mode.
constexpr uint32_t CODE_ADDR = 0x00010000;
constexpr uint32_t CODE_MAX = 0x1000;  // bytes of the code area, cleared past the program
constexpr uint32_t DATA_ADDR = 0x00020000;
constexpr uint32_t DATA_SIZE = 0x1000;             // the page compared after every run
constexpr uint32_t DATA_BASE = DATA_ADDR + 0x100;  // k0 in generated code; accesses reach +-0x100

struct CpuState {
  uint32_t gpr[32] = {};
  uint32_t hi = 0, lo = 0;
  std::vector<uint8_t> data = std::vector<uint8_t>(DATA_SIZE);  // DATA_ADDR..+DATA_SIZE
};

struct Outcome {
  CpuState state;
  std::string error;           // engine failure or early stop, empty when none
  std::vector<uint32_t> path;  // addresses executed (Tixa only)
};

// Resets the machine, loads code at CODE_ADDR and init, and runs it on the
// given CPU backend, one instruction at a time, until pc0 is the address after
// the last word or cap instructions have run.
Outcome run_tixa(const cpu_backend &cpu, const std::vector<uint32_t> &code, const CpuState &init,
                 uint32_t cap);

// Every CPU backend of the build, for the tests' parameters.
std::vector<const cpu_backend *> tixa_backends();

// One Unicorn engine with RAM mapped over the code and data areas, reused
// across runs; each run rewrites registers, code and data.
class Unicorn {
 public:
  Unicorn();
  ~Unicorn();
  Unicorn(const Unicorn &) = delete;
  Unicorn &operator=(const Unicorn &) = delete;
  bool ok() const { return uc_ != nullptr; }
  const std::string &open_error() const { return open_error_; }
  Outcome run(const std::vector<uint32_t> &code, const CpuState &init, uint32_t cap);

 private:
  uc_struct *uc_ = nullptr;
  std::string open_error_;
};

// Lines describing where a and b differ (registers, HI, LO, data bytes),
// each "what: init 0x.., <a_name> 0x.., <b_name> 0x..". Empty when equal.
std::vector<std::string> differences(const CpuState &init, const CpuState &a, const char *a_name,
                                     const CpuState &b, const char *b_name);

// Address, word and disassembly of each word, one line each; lines whose
// address is in executed are marked with '>'.
std::string listing(const std::vector<uint32_t> &code, const std::vector<uint32_t> &executed);

// The registers, HI and LO as a compact block of text.
std::string dump_registers(const CpuState &s);

}  // namespace diff
