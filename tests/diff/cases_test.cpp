// Hand-picked instructions with known results, run by Tixa and by Unicorn:
// both must give the documented values, and agree on everything else.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "cpu/cpu.h"
#include "tests/diff/engines.h"
#include "tests/diff/mips.h"
#include "tests/support/mips_encode.h"

namespace diff {
namespace {

using namespace mips;

// HI and LO take the two numbers after the 32 general registers, so one reg field can name any of
// the 34. Neither is a valid index into gpr: code that takes a reg must test for both before it
// indexes.
constexpr uint32_t HI_REG = 32, LO_REG = 33;  // in Value::reg
constexpr uint32_t A = CODE_ADDR;             // address of the first word

struct Value {
  uint32_t reg;
  uint32_t value;
};
struct Byte {
  uint32_t addr;
  uint8_t value;
};
// want and want_memory list just the results pinned to a number. A register or data byte left out
// must still be equal in both engines, since the test ends by comparing the full states.
struct Case {
  const char *name;
  // Execution starts at A and is finished when it arrives at A + 4 * code.size(), so the path
  // taken must lead there. In BltzalNotTakenStillLinks T0 is 1, so the branch falls through its
  // NOP slot and ends at A + 8, the same address as the link value.
  std::vector<uint32_t> code;
  std::vector<Value> given;  // registers before; the rest are 0, k0 is DATA_BASE
  std::vector<Byte> memory;  // data bytes before; the rest are 0
  // Values are raw 32-bit patterns, so negative results are cast: -7 / 2 truncates toward zero to
  // LO = -3 and leaves the remainder HI = -1, as -3 * 2 - 1 = -7.
  std::vector<Value> want;
  std::vector<Byte> want_memory;
};

constexpr uint32_t B = DATA_BASE;
// The eight bytes all differ, so a wrong address or byte order shows in the result. Read
// little-endian, the word at B is 0x44332211 and the one at B + 4 is 0x88776655; the unaligned
// word at B + 1 takes 22 33 44 55 and reads 0x55443322.
const std::vector<Byte> bytes_11_to_88 = {{B, 0x11},     {B + 1, 0x22}, {B + 2, 0x33}, {B + 3, 0x44},
                                          {B + 4, 0x55}, {B + 5, 0x66}, {B + 6, 0x77}, {B + 7, 0x88}};

// clang-format off
const Case cases[] = {
    // name                        code                                   registers before            memory before
    //                             registers after                                                    memory after
    {"MultMinByMin",               {mult(T0, T1)},                        {{T0, 0x80000000}, {T1, 0x80000000}}, {},
                                   {{HI_REG, 0x40000000}, {LO_REG, 0}}, {}},
    {"MultMinusOneByOne",          {mult(T0, T1)},                        {{T0, 0xffffffff}, {T1, 1}}, {},
                                   {{HI_REG, 0xffffffff}, {LO_REG, 0xffffffff}}, {}},
    {"MultuMaxSquared",            {multu(T0, T1)},                       {{T0, 0xffffffff}, {T1, 0xffffffff}}, {},
                                   {{HI_REG, 0xfffffffe}, {LO_REG, 1}}, {}},
    {"DivMinusSevenByTwo",         {div(T0, T1)},                         {{T0, static_cast<uint32_t>(-7)}, {T1, 2}}, {},
                                   {{LO_REG, static_cast<uint32_t>(-3)}, {HI_REG, static_cast<uint32_t>(-1)}}, {}},
    {"DivuMaxBySixteen",           {divu(T0, T1)},                        {{T0, 0xffffffff}, {T1, 16}}, {},
                                   {{LO_REG, 0x0fffffff}, {HI_REG, 0xf}}, {}},
    {"AdduWraps",                  {addu(T2, T0, T1)},                    {{T0, 0x7fffffff}, {T1, 1}}, {},
                                   {{T2, 0x80000000}}, {}},
    {"SltiuSignExtendsImmediate",  {sltiu(T1, T0, 0xffff), sltiu(T2, T0, 0x7fff)}, {{T0, 0xfffffffe}}, {},
                                   {{T1, 1}, {T2, 0}}, {}},
    {"SraKeepsSign",               {sra(T1, T0, 4), srl(T2, T0, 4)},      {{T0, 0x80000000}}, {},
                                   {{T1, 0xf8000000}, {T2, 0x08000000}}, {}},
    // no load-delay slot: the next instruction sees the loaded word
    {"LoadUsedByNextInstruction",  {lw(T0, 4, K0), addu(T1, T0, T0)},     {{T0, 7}}, bytes_11_to_88,
                                   {{T0, 0x88776655}, {T1, 0x10eeccaa}}, {}},
    {"WritesToR0AreDropped",       {addiu(ZERO, ZERO, 5), lw(ZERO, 0, K0), addu(T0, ZERO, ZERO)}, {}, bytes_11_to_88,
                                   {{ZERO, 0}, {T0, 0}}, {}},
    // LWR at B+1 then LWL at B+4 assemble the little-endian word starting at B+1
    {"LwrLwlUnalignedWord",        {lwr(T0, 1, K0), lwl(T0, 4, K0)},      {{T0, 0xdeadbeef}}, bytes_11_to_88,
                                   {{T0, 0x55443322}}, {}},
    // SWR at B+1 then SWL at B+4 store it back; the bytes around stay
    {"SwrSwlUnalignedWord",        {swr(T1, 1, K0), swl(T1, 4, K0)},      {{T1, 0xa1b2c3d4}}, bytes_11_to_88,
                                   {}, {{B, 0x11}, {B + 1, 0xd4}, {B + 2, 0xc3}, {B + 3, 0xb2}, {B + 4, 0xa1}, {B + 5, 0x66}}},
    // the delay slot runs, the word after it is skipped, ra is the address after the slot
    {"JalLinksPastDelaySlot",      {jal(A + 12), addiu(T0, ZERO, 1), addiu(T1, ZERO, 1), addiu(T2, ZERO, 1)}, {}, {},
                                   {{RA, A + 8}, {T0, 1}, {T1, 0}, {T2, 1}}, {}},
    {"BltzalNotTakenStillLinks",   {bltzal(T0, 1), NOP},                  {{T0, 1}}, {},
                                   {{RA, A + 8}}, {}},
};
// clang-format on

CpuState initial(const Case &c) {
  CpuState s;
  // Set before the given list is applied, so a case may replace the base by listing K0 itself.
  s.gpr[K0] = DATA_BASE;
  for (const Value &v : c.given) {
    if (v.reg == HI_REG)
      s.hi = v.value;
    else if (v.reg == LO_REG)
      s.lo = v.value;
    else
      s.gpr[v.reg] = v.value;
  }
  for (const Byte &b : c.memory) s.data[b.addr - DATA_ADDR] = b.value;
  return s;
}

std::string what(uint32_t reg) {
  return reg == HI_REG   ? "HI"
         : reg == LO_REG ? "LO"
                         : std::string("r") + std::to_string(reg) + " (" + reg_name(reg) + ")";
}

uint32_t read(const CpuState &s, uint32_t reg) {
  return reg == HI_REG ? s.hi : reg == LO_REG ? s.lo : s.gpr[reg];
}

// Each case on each CPU backend.
class Known : public ::testing::TestWithParam<std::tuple<const cpu_backend *, Case>> {};

// Checks come in two layers: the listed values against each engine separately, so a failure names
// the engine that is off, then Tixa's state against Unicorn's for what the case doesn't list. Both
// runs start from the same init.
TEST_P(Known, BothEnginesGiveTheValue) {
  const cpu_backend &cpu = *std::get<0>(GetParam());
  const Case &c = std::get<1>(GetParam());
  Unicorn uni;
  ASSERT_TRUE(uni.ok()) << uni.open_error();
  CpuState init = initial(c);
  // Four times the program length leaves room for the cases here, yet ends a runaway loop.
  // JalLinksPastDelaySlot has 4 words, so cap is 16, and it runs 3 instructions: the jal, its slot
  // and the target at A + 12.
  uint32_t cap = 4 * static_cast<uint32_t>(c.code.size());
  Outcome tixa = run_tixa(cpu, c.code, init, cap);
  Outcome uo = uni.run(c.code, init, cap);
  std::string code = listing(c.code, tixa.path);
  // A failed run leaves a state not worth comparing, so these two stop the test; the checks after
  // them are EXPECT, so that one run reports all its mismatches.
  ASSERT_TRUE(tixa.error.empty()) << tixa.error << "\n" << code;
  ASSERT_TRUE(uo.error.empty()) << uo.error << "\n" << code;

  for (const Value &v : c.want) {
    EXPECT_EQ(read(tixa.state, v.reg), v.value) << "Tixa (" << cpu.name << ") " << what(v.reg) << "\n"
                                                << code;
    EXPECT_EQ(read(uo.state, v.reg), v.value) << "Unicorn " << what(v.reg) << "\n" << code;
  }
  for (const Byte &b : c.want_memory) {
    uint32_t i = b.addr - DATA_ADDR;
    EXPECT_EQ(tixa.state.data[i], b.value)
        << "Tixa (" << cpu.name << ") byte at 0x" << std::hex << b.addr << "\n"
        << code;
    EXPECT_EQ(uo.state.data[i], b.value) << "Unicorn byte at 0x" << std::hex << b.addr << "\n" << code;
  }
  std::string lines;
  for (const auto &d : differences(init, tixa.state, "Tixa", uo.state, "Unicorn")) lines += "  " + d + "\n";
  EXPECT_TRUE(lines.empty()) << "Tixa (" << cpu.name << ") and Unicorn also disagree on:\n" << lines << code;
}

INSTANTIATE_TEST_SUITE_P(Cases, Known,
                         ::testing::Combine(::testing::ValuesIn(tixa_backends()), ::testing::ValuesIn(cases)),
                         [](const ::testing::TestParamInfo<Known::ParamType> &info) {
                           // gtest needs test names that are unique and made of letters, digits
                           // and underscores, so backend and case names must keep to those
                           // characters and no two cases may share a name.
                           return std::string(std::get<0>(info.param)->name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace diff
