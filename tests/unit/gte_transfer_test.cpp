// Geometry engine register transfers: MFC2/CFC2/MTC2/CTC2, LWC2/SWC2, the
// LZCS lookup, and the stop on an unknown command word.
#include <vector>

#include "cpu/cpu.h"
#include "gte/gte.h"
#include "gte_testing.h"
#include "testing.h"
#include "tests/support/mips_encode.h"

namespace {

// Checks the moves between the interpreter's general registers or guest RAM and the geometry
// engine's two 32-word arrays, gte_r1 and gte_r2. A test seeds registers or RAM, passes one
// encoded instruction to execute, and compares the state left behind. The looped transfer tests
// call machine_reset per case, so no value left by one case can satisfy the next. The last test
// runs the words of unknown_gte_commands and expects the program to stop.
class GteTransfer : public Machine {};
using GteTransferDeathTest = GteTransfer;

using namespace mips;

// RAM offset 0x1000, clear of the data words at 0x2000 to 0x2018 that the load and store tests
// use.
constexpr uint32_t A = 0x80001000;

// Runs one instruction at A through the interpreter.
void execute(uint32_t word) {
  // RAM32 is indexed by word: 0x80001000 & 0x1fffff = 0x1000, which is index 0x400.
  RAM32[(A & 0x1fffff) >> 2] = word;
  pc0 = A;
  run_instructions(1);
}

// Returns a copy, so a snapshot taken before a move can be patched and compared afterwards.
std::vector<uint32_t> data_regs() { return std::vector<uint32_t>(gte_r1, gte_r1 + 32); }
std::vector<uint32_t> control_regs() { return std::vector<uint32_t>(gte_r2, gte_r2 + 32); }

void fill_registers() {
  for (uint32_t k = 0; k < 32; k++) {
    gte_r1[k] = 0x8000ff00 + k;  // high bit and a negative low half: no extension may show
    gte_r2[k] = 0xffff8100 + k;
  }
}

TEST_F(GteTransfer, MovesFromTheEngineCopyWholeWords) {
  for (uint32_t k = 0; k < 32; k++) {
    SCOPED_TRACE("register " + std::to_string(k));
    machine_reset();
    fill_registers();
    auto d = data_regs(), c = control_regs();
    execute(mfc2(10, k));
    EXPECT_EQ(hex(gpr[10]), hex(0x8000ff00 + k));
    execute(cfc2(11, k));
    EXPECT_EQ(hex(gpr[11]), hex(0xffff8100 + k));
    EXPECT_EQ(data_regs(), d);
    EXPECT_EQ(control_regs(), c);
  }
}

TEST_F(GteTransfer, MovesToTheEngineCopyWholeWordsIntoOneRegister) {
  for (uint32_t k = 0; k < 32; k++) {
    SCOPED_TRACE("register " + std::to_string(k));
    machine_reset();
    fill_registers();
    gpr[8] = 0xffff8000 + k;  // not an LZCS table value
    gpr[9] = 0x80007f00 + k;
    auto d = data_regs(), c = control_regs();
    execute(mtc2(8, k));
    // Patching one entry of the snapshot makes the comparison cover the other 31 registers too.
    d[k] = 0xffff8000 + k;
    EXPECT_EQ(data_regs(), d);
    EXPECT_EQ(control_regs(), c);
    execute(ctc2(9, k));
    c[k] = 0x80007f00 + k;
    EXPECT_EQ(data_regs(), d);
    EXPECT_EQ(control_regs(), c);
  }
}

TEST_F(GteTransfer, TransfersDecodeOnlyTheirFields) {
  gte_r1[5] = 0x12345678;
  execute(mfc2(10, 5) | 0x7ff);  // bits 0-10 are not part of a transfer
  EXPECT_EQ(hex(gpr[10]), hex(0x12345678));
  gpr[8] = 0x9abcdef0;
  execute(ctc2(8, 31) | 0x3f);
  EXPECT_EQ(hex(gte_r2[31]), hex(0x9abcdef0));
  execute(cfc2(11, 31));
  EXPECT_EQ(hex(gpr[11]), hex(0x9abcdef0));
}

TEST_F(GteTransfer, LzcsLookupOnMtc2ToRegister30) {
  // Known rows replace register 31; unlisted values must leave it alone. 0x17530 shares its low
  // half with the listed 0x7530 and still must not match.
  const struct {
    uint32_t lzcs;
    bool known;
    uint32_t lzcr;
  } rows[] = {
      {0x0, true, 32},        {0x2a30, true, 18},     {0x3264, true, 18},     {0x4e20, true, 17},
      {0x4fb0, true, 17},     {0x7530, true, 17},     {0xc350, true, 16},     {0x27100, true, 14},
      {0x3d0900, true, 10},   {0x3d1200, true, 10},   {0x7531, false, 0},     {0xffffffff, false, 0},
      {0x1, false, 0},        {0x80000000, false, 0}, {0x00017530, false, 0}, {0x3d0901, false, 0},
      {0xffff8000, false, 0}, {0x2a31, false, 0},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE("LZCS " + hex(r.lzcs));
    machine_reset();
    // 0x5a equals no lzcr in the table, so a surviving 0x5a proves that no lookup wrote here.
    gte_r1[31] = 0x5a;
    gpr[8] = r.lzcs;
    execute(mtc2(8, 30));
    EXPECT_EQ(hex(gte_r1[30]), hex(r.lzcs));
    EXPECT_EQ(hex(gte_r1[31]), hex(r.known ? r.lzcr : 0x5a));
  }
}

TEST_F(GteTransfer, OnlyMtc2ToRegister30UpdatesLzcr) {
  const struct {
    const char *name;
    uint32_t word;
  } rows[] = {{"MTC2 to 29", mtc2(8, 29)},
              {"MTC2 to 28", mtc2(8, 28)},
              {"CTC2 to control 30", ctc2(8, 30)},
              {"LWC2 to 30", lwc2(30, 0, 9)}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    gte_r1[31] = 0x5a;
    // A listed value, which would turn register 31 into 17 if the lookup ran.
    gpr[8] = 0x7530;
    gpr[9] = 0x80002000;
    RAM32[0x2000 / 4] = 0x7530;
    execute(r.word);
    EXPECT_EQ(hex(gte_r1[31]), hex(0x5a));
  }
  // Relies on the LWC2 row being last, since the next machine_reset would clear its result.
  EXPECT_EQ(hex(gte_r1[30]), hex(0x7530)) << "LWC2 still stores the word";
}

TEST_F(GteTransfer, Lwc2AndSwc2MoveRawWords) {
  for (uint32_t k : {0u, 1u, 9u, 12u, 30u, 31u}) {
    SCOPED_TRACE("register " + std::to_string(k));
    machine_reset();
    // Offset 0xfff8 is -8, so the load reads 0x2008; the store with offset 4 writes 0x2014.
    gpr[9] = 0x80002010;
    RAM32[0x2008 / 4] = 0xffff8000 + k;
    gte_r1[31] = 0x5a;
    execute(lwc2(k, 0xfff8, 9));
    EXPECT_EQ(hex(gte_r1[k]), hex(0xffff8000 + k));
    if (k != 31) {
      EXPECT_EQ(hex(gte_r1[31]), hex(0x5a));
    }
    // Differs from the loaded word, so the store must read the register afresh.
    gte_r1[k] = 0x8001fffe;
    execute(swc2(k, 4, 9));
    EXPECT_EQ(hex(RAM32[0x2014 / 4]), hex(0x8001fffe));
    EXPECT_EQ(hex(RAM32[0x2010 / 4]), hex(0));
    EXPECT_EQ(hex(RAM32[0x2018 / 4]), hex(0));
  }
}

TEST_F(GteTransferDeathTest, UnknownCommandWordsQuit) {
  for (const UnknownGteCommand &c : unknown_gte_commands) {
    SCOPED_TRACE("word " + hex(c.word));
    EXPECT_QUITS(execute(c.word), QUIT_GTE, exactly(unknown_gte_command_message(c, A)));
  }
}

}  // namespace
