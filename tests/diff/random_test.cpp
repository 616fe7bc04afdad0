// Random MIPS-I sequences run by Tixa and by Unicorn from the same state; all
// 32 registers, HI, LO and the data page must agree afterwards.
//
//   TIXA_DIFF_SEED=n       base seed (default below)
//   TIXA_DIFF_CASES=n      sequences per group
//   TIXA_DIFF_CASE_SEED=n  run only the sequence with this seed
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cpu/cpu.h"
#include "tests/diff/engines.h"
#include "tests/diff/generator.h"
#include "tests/diff/mips.h"

namespace diff {
namespace {

constexpr uint64_t DEFAULT_SEED = 0x5eed7153a0000000ull;
constexpr uint32_t DEFAULT_CASES = 800;
constexpr uint32_t MIN_WORDS = 32;
constexpr int MIN_RUNS = 50;      // executions of each listed instruction per group
constexpr int MIN_OUTCOMES = 20;  // taken and not-taken runs of each conditional branch

struct Group {
  const char *name;
  int weights[KIND_COUNT];
  std::vector<const char *> must_run;
  bool both_outcomes;  // every conditional branch of must_run taken and not taken
};

// clang-format off
const Group groups[] = {
    //           ALU_R ALU_I LUI ADD_T SH_I SH_V LD_K0 ST_K0 LD_IX ST_IX MUL DIV HILO BR J JREG
    {"alu",     {4,    4,    1,  2,    0,   0,   0,    0,    0,    0,    0,  0,  0,   0, 0, 0},
     {"ADDU", "SUBU", "AND", "OR", "XOR", "NOR", "SLT", "SLTU", "ADDIU", "SLTI", "SLTIU", "ANDI", "ORI", "XORI",
      "LUI", "ADD", "ADDI", "SUB"}, false},
    {"shift",   {0,    1,    1,  0,    3,   3,   0,    0,    0,    0,    0,  0,  0,   0, 0, 0},
     {"SLL", "SRL", "SRA", "SLLV", "SRLV", "SRAV"}, false},
    {"memory",  {1,    0,    1,  0,    0,   0,   3,    3,    2,    2,    0,  0,  0,   0, 0, 0},
     {"LB", "LBU", "LH", "LHU", "LW", "LWL", "LWR", "SB", "SH", "SW", "SWL", "SWR"}, false},
    {"muldiv",  {1,    0,    0,  0,    0,   0,   0,    0,    0,    0,    3,  3,  4,   0, 0, 0},
     {"MULT", "MULTU", "DIV", "DIVU", "MFHI", "MFLO", "MTHI", "MTLO"}, false},
    {"control", {2,    2,    0,  0,    0,   0,   0,    0,    0,    0,    0,  0,  1,   5, 1, 1},
     {"BEQ", "BNE", "BLEZ", "BGTZ", "BLTZ", "BGEZ", "BLTZAL", "BGEZAL", "J", "JAL", "JR", "JALR"}, true},
    {"mixed",   {2,    2,    1,  1,    2,   2,   2,    2,    1,    1,    1,  1,  2,   3, 1, 1},
     {"ADDU", "SLTIU", "LUI", "ADD", "SRAV", "LWL", "SWR", "SH", "MULT", "DIV", "MTLO", "BLTZAL", "JALR"}, true},
};
// clang-format on

uint64_t env_number(const char *name, uint64_t fallback) {
  const char *v = getenv(name);
  return v && *v ? strtoull(v, nullptr, 0) : fallback;
}

struct Tally {
  int runs = 0, taken = 0, not_taken = 0;
};

bool conditional(const char *m) {
  for (const char *b : {"BEQ", "BNE", "BLEZ", "BGTZ", "BLTZ", "BGEZ", "BLTZAL", "BGEZAL"})
    if (std::string(m) == b) return true;
  return false;
}

// What the executed path ran: every instruction, and where each conditional
// branch went (a branch to the word after its delay slot counts as neither).
void count(const Sequence &s, const std::vector<uint32_t> &path, std::map<std::string, Tally> &tally) {
  uint32_t end = CODE_ADDR + 4 * static_cast<uint32_t>(s.code.size());
  for (size_t k = 0; k < path.size(); k++) {
    uint32_t w = s.code[(path[k] - CODE_ADDR) / 4];
    const char *m = mips::mnemonic(w);
    if (!m) continue;
    Tally &t = tally[m];
    t.runs++;
    if (!conditional(m)) continue;
    uint32_t target = path[k] + 4 + (static_cast<uint32_t>(static_cast<int16_t>(w)) << 2);
    uint32_t next = k + 2 < path.size() ? path[k + 2] : end;
    if (target == path[k] + 8) continue;
    if (next == target) t.taken++;
    if (next == path[k] + 8) t.not_taken++;
  }
}

std::string report(const cpu_backend &cpu, const Group &g, uint64_t seed, const Sequence &s,
                   const Outcome &tixa, const Outcome &uni, const std::vector<std::string> &diffs) {
  char head[256];
  snprintf(head, sizeof head, "group %s on the %s, sequence seed 0x%016llx\n", g.name, cpu.name,
           static_cast<unsigned long long>(seed));
  std::string r = head;
  if (!tixa.error.empty()) r += "Tixa: " + tixa.error + "\n";
  if (!uni.error.empty()) r += "Unicorn: " + uni.error + "\n";
  for (const auto &d : diffs) r += "  " + d + "\n";
  r += "code ('>' = executed by Tixa):\n" + listing(s.code, tixa.path);
  r += "initial registers:\n" + dump_registers(s.init);
  snprintf(head, sizeof head,
           "repro, in the build directory: TIXA_DIFF_CASE_SEED=0x%016llx tests/diff/diff_tests "
           "--gtest_filter=Random/Diff.Sequences/%s_%s\n",
           static_cast<unsigned long long>(seed), cpu.name, g.name);
  return r + head;
}

// Each group of sequences on each CPU backend.
class Diff : public ::testing::TestWithParam<std::tuple<const cpu_backend *, Group>> {};

TEST_P(Diff, Sequences) {
  const cpu_backend &cpu = *std::get<0>(GetParam());
  const Group &g = std::get<1>(GetParam());
  Unicorn uni;
  ASSERT_TRUE(uni.ok()) << uni.open_error();

  uint64_t index = 0;
  while (std::string(groups[index].name) != g.name) index++;
  uint64_t base = env_number("TIXA_DIFF_SEED", DEFAULT_SEED) + (index << 32);
  uint64_t only = env_number("TIXA_DIFF_CASE_SEED", 0);
  uint64_t cases = only ? 1 : env_number("TIXA_DIFF_CASES", DEFAULT_CASES);

  std::map<std::string, Tally> tally;
  int failures = 0;
  for (uint64_t i = 0; i < cases && failures < 3; i++) {
    uint64_t seed = only ? only : base + i;
    Sequence s = generate(seed, g.weights, MIN_WORDS);
    uint32_t cap = 4 * static_cast<uint32_t>(s.code.size());
    Outcome tixa = run_tixa(cpu, s.code, s.init, cap);
    Outcome uni_out = uni.run(s.code, s.init, cap);
    count(s, tixa.path, tally);
    auto diffs = differences(s.init, tixa.state, "Tixa", uni_out.state, "Unicorn");
    if (!tixa.error.empty() || !uni_out.error.empty() || !diffs.empty()) {
      failures++;
      ADD_FAILURE() << "Tixa and Unicorn disagree after the sequence\n"
                    << report(cpu, g, seed, s, tixa, uni_out, diffs);
    }
  }
  if (cases < DEFAULT_CASES) return;  // too few sequences for the counts below

  for (const char *m : g.must_run) {
    const Tally &t = tally[m];
    EXPECT_GE(t.runs, MIN_RUNS) << m << " ran " << t.runs << " times in group " << g.name
                                << ", expected at least " << MIN_RUNS;
    if (g.both_outcomes && conditional(m)) {
      EXPECT_GE(t.taken, MIN_OUTCOMES)
          << m << " taken " << t.taken << " times, expected at least " << MIN_OUTCOMES;
      EXPECT_GE(t.not_taken, MIN_OUTCOMES)
          << m << " not taken " << t.not_taken << " times, expected at least " << MIN_OUTCOMES;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Random, Diff, ::testing::Combine(::testing::ValuesIn(tixa_backends()), ::testing::ValuesIn(groups)),
    [](const ::testing::TestParamInfo<Diff::ParamType> &info) {
      return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace diff
