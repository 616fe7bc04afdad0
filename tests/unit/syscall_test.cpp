// Firmware call interception at the A0, B0 and C0 entries: which calls are
// answered here, what they return, the exit calls and the traces.
#include "bios/syscall.h"

#include "cpu/cpu.h"
#include "peripherals/pad.h"
#include "testing.h"
#include "tests/support/mips_encode.h"

namespace {

using namespace mips;

// Tests that loop over rows call prepare() again for each row, since a call may change pc0,
// gpr[2], saute and the pad state.
class Syscall : public Machine {
 protected:
  // The state at a call: pc0 is two instructions past the jump at 0x80001000.
  void SetUp() override {
    Machine::SetUp();
    prepare();
  }
  void prepare() {
    machine_reset();
    pc0 = 0x80001008;
    gpr[2] = 0x77;
    gpr[4] = 0x80123456;
    gpr[5] = 0xa0054321;
    gpr[6] = 0x66;
    gpr[31] = 0x80004000;
    nstp = 1234;
  }
  // Calls appelle, returns what it printed; its result goes to result.
  std::string call(uint32_t target, uint32_t function) {
    gpr[9] = function;
    return printed([&] { result = appelle(target); });
  }
  // Neither 0 nor 1, the two results the tests expect, so a result that was not stored stands out.
  uint32_t result = 0xdead;
};
using SyscallDeathTest = Syscall;

TEST_F(Syscall, OnlyTheThreeEntriesAreIntercepted) {
  // KSEG0 and KSEG1 images of the entries, the words on either side of 0xb0 and other near misses.
  // If one were taken for 0xb0, function 0x3d would print the low byte of r4, 0x56 or 'V'; the
  // trace bit would give away the other entries.
  for (uint32_t target : {0x800000b0u, 0xa00000b0u, 0x000000b4u, 0x000000acu, 0x1f8000b0u, 0x000001b0u,
                          0x00b0u << 8, 0x800000a0u, 0xa00000c0u, 0u}) {
    SCOPED_TRACE("target " + hex(target));
    prepare();
    debug_flag = DBG_BIOS;
    EXPECT_EQ(call(target, 0x3d), "");
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(saute, 0u);
    EXPECT_EQ(hex(pc0), hex(0x80001008));
  }
}

TEST_F(Syscall, AnsweredB0Functions) {
  const struct {
    const char *name;
    uint32_t function, r4, r2;
    const char *out;
  } rows[] = {
      {"putchar", 0x3d, 0x41, 0x77, "A"},          {"putchar low byte only", 0x3d, 0x141, 0x77, "A"},
      {"putchar newline", 0x3d, 0x0a, 0x77, "\n"}, {"TestEvent", 0x0b, 0x80123456, 1, ""},
      {"WaitEvent", 0x0c, 0x80123456, 1, ""},      {"card read", 0x4f, 0x80123456, 0, ""},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    prepare();
    gpr[4] = r.r4;
    EXPECT_EQ(call(0xb0, r.function), r.out);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(saute, 1u);
    EXPECT_EQ(hex(pc0), hex(0x80004000)) << "returns to r31";
    EXPECT_EQ(hex(gpr[2]), hex(r.r2));
    EXPECT_EQ(pad_init, 0u);
  }
}

TEST_F(Syscall, PadInitialisationRecordsTheBufferAndRunsTheFirmware) {
  // Function 0x12 takes its buffer from r4 and 0x15 from r5, and just the low 21 bits are kept:
  // 0xa0054321 & 0x1fffff = 0x054321. The other register holds a different value, so reading the
  // wrong one fails.
  const struct {
    uint32_t function, r4, r5;
    int32_t buffer;
    uint32_t layout;
  } rows[] = {{0x12, 0x80123456, 0, 0x123456, 2},
              {0x12, 0xffffffff, 0, 0x1fffff, 2},
              {0x12, 0x00000000, 0x80001000, 0, 2},
              {0x15, 0, 0xa0054321, 0x054321, 1},
              {0x15, 0x80001000, 0x801ffff0, 0x1ffff0, 1}};
  for (const auto &r : rows) {
    SCOPED_TRACE("B0 function " + hex(r.function));
    prepare();
    gpr[4] = r.r4;
    gpr[5] = r.r5;
    EXPECT_EQ(call(0xb0, r.function), "");
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(saute, 0u);
    EXPECT_EQ(hex(static_cast<uint32_t>(pad_buf)), hex(static_cast<uint32_t>(r.buffer)));
    EXPECT_EQ(pad_init, r.layout);
    EXPECT_EQ(hex(pc0), hex(0x80001008));
    EXPECT_EQ(hex(gpr[2]), hex(0x77));
  }
  prepare();  // a later call replaces both
  gpr[4] = 0x80002000;
  call(0xb0, 0x12);
  gpr[5] = 0x80003000;
  call(0xb0, 0x15);
  EXPECT_EQ(hex(static_cast<uint32_t>(pad_buf)), hex(0x3000));
  EXPECT_EQ(pad_init, 1u);
}

TEST_F(Syscall, OtherFunctionsRunInTheFirmwareSilently) {
  // Numbers that mean something at one entry are tried at another: 0x3d, 0x0b and 0x38 at A0, 0x3a
  // at B0, 0x12 at C0. A lookup by function number alone would print, quit or record a buffer
  // here.
  const struct {
    uint32_t target, function;
  } rows[] = {{0xa0, 0x00}, {0xa0, 0x38}, {0xa0, 0x3d}, {0xa0, 0x0b}, {0xb0, 0x3a}, {0xb0, 0x00},
              {0xb0, 0x3e}, {0xb0, 0x13}, {0xc0, 0x3a}, {0xc0, 0x38}, {0xc0, 0x3d}, {0xc0, 0x12}};
  for (uint32_t flags : {0u, ~static_cast<uint32_t>(DBG_BIOS)})
    for (const auto &r : rows) {
      SCOPED_TRACE(hex(r.target) + " function " + hex(r.function) + " debug_flag " + hex(flags));
      prepare();
      debug_flag = flags;
      EXPECT_EQ(call(r.target, r.function), "");
      EXPECT_EQ(result, 0u);
      EXPECT_EQ(hex(pc0), hex(0x80001008));
      EXPECT_EQ(hex(gpr[2]), hex(0x77));
      // 0x200000 is the start-up value. It lies one past 0x1fffff, the highest address a pad call
      // can record, so it cannot be mistaken for a buffer.
      EXPECT_EQ(hex(static_cast<uint32_t>(pad_buf)), hex(0x200000));
    }
}

TEST_F(Syscall, AnsweredAndPadCallsAreSilentWithoutTheTraceBit) {
  for (uint32_t function : {0x0bu, 0x0cu, 0x12u, 0x15u, 0x4fu}) {
    SCOPED_TRACE("B0 function " + hex(function));
    prepare();
    debug_flag = ~static_cast<uint32_t>(DBG_BIOS);
    EXPECT_EQ(call(0xb0, function), "");
  }
}

// The general line shows nstp, pc0 - 8 (the jump: 0x80001008 - 8 = 0x80001000), the entry with at
// least two digits of function number, then r4, r5 and r6. Calls with a message of their own print
// that instead; the event calls show pc0 itself, before it moves to r31.
TEST_F(Syscall, TracesUnderTheFirmwareCallBit) {
  const struct {
    uint32_t target, function;
    const char *out;
  } rows[] = {
      {0xa0, 0x2f, "1234 - 80001000 syscall a0_2f 80123456 a0054321 00000066\n"},
      {0xa0, 0x123, "1234 - 80001000 syscall a0_123 80123456 a0054321 00000066\n"},
      {0xb0, 0x05, "1234 - 80001000 syscall b0_05 80123456 a0054321 00000066\n"},
      {0xc0, 0x0a, "1234 - 80001000 syscall c0_0a 80123456 a0054321 00000066\n"},
      {0xb0, 0x0b, "80001008: TestEvent\n"},
      {0xb0, 0x0c, "80001008: WaitEvent\n"},
      {0xb0, 0x4f, "Card read intercepted (Temporary) \n"},
      {0xb0, 0x12, "PAD initialized at 00123456\n"},
      {0xb0, 0x15, "PAD initialized at 00054321\n"},
      {0xb0, 0x3d, "V"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(hex(r.target) + " function " + hex(r.function));
    prepare();
    gpr[4] = r.function == 0x3d ? 'V' : 0x80123456;
    debug_flag = DBG_BIOS;
    EXPECT_EQ(call(r.target, r.function), r.out);
  }
}

// Each EXPECT_QUITS body runs in a child process, so the test carries on after an exit. During the
// last call gpr[9] still holds 0x3a, so sys_b0 has to go by its argument.
TEST_F(SyscallDeathTest, ExitCallsEndTheProgram) {
  gpr[9] = 0x3a;
  EXPECT_QUITS(appelle(0xa0), QUIT_DONE, exactly("Exit System Call received...Bye!\n"));
  gpr[9] = 0x38;
  EXPECT_QUITS(appelle(0xb0), QUIT_DONE, exactly("Exit System Call received...Emulation stopped\n"));
  gpr[9] = 0x3a;
  EXPECT_QUITS(sys_a0(0x3a), QUIT_DONE, exactly("Exit System Call received...Bye!\n"));
  EXPECT_QUITS(sys_b0(0x38), QUIT_DONE, exactly("Exit System Call received...Emulation stopped\n"));
}

// ---- through the interpreter ----------------------------------------------------
TEST_F(Syscall, BranchToC0IsOfferedWithTheBranchAddressInTheTrace) {
  // A fresh reset drops the values of prepare(), so nstp counts from 0 and the trace shows 2 after
  // the branch and its delay slot.
  machine_reset();
  gpr[9] = 0x12;
  gpr[4] = 4;
  gpr[5] = 5;
  gpr[6] = 6;
  RAM32[0x40 / 4] = beq(ZERO, ZERO, 31);  // 0x44 + 31 * 4 = 0xc0
  RAM32[0xc0 / 4] = 0x24080001;           // ADDIU r8, r0, 1: the firmware's own code
  debug_flag = DBG_BIOS;
  pc0 = 0x40;
  EXPECT_EQ(printed([] { run_instructions(2); }), "2 - 00000040 syscall c0_12 00000004 00000005 00000006\n");
  EXPECT_EQ(hex(pc0), hex(0xc0));
  run_instructions(1);
  EXPECT_EQ(gpr[8], 1u);
}

TEST_F(SyscallDeathTest, JalToA0ExitQuitsButItsKseg0ImageDoesNot) {
  machine_reset();
  gpr[9] = 0x3a;
  RAM32[0x1000 / 4] = jal(0xa0);
  pc0 = 0x1000;
  EXPECT_QUITS(run_instructions(2), QUIT_DONE, exactly("Exit System Call received...Bye!\n"));

  // The quit above happened in the child, so the parent needs a new set-up. Three steps run JR,
  // its delay slot and the ADDIU at 0xa0; r10 = 1 proves that the jump through the KSEG0 image ran
  // the code there instead of exiting.
  machine_reset();
  gpr[9] = 0x3a;
  gpr[8] = 0x800000a0;
  RAM32[0x1000 / 4] = jr(8);
  RAM32[0xa0 / 4] = 0x240a0001;  // ADDIU r10, r0, 1
  pc0 = 0x1000;
  EXPECT_EQ(printed([] { run_instructions(3); }), "");
  EXPECT_EQ(gpr[10], 1u);
}

TEST_F(Syscall, TestEventThroughAJumpRunsNoFirmwareInstruction) {
  machine_reset();
  gpr[9] = 0x0b;
  gpr[8] = 0xb0;
  gpr[31] = 0x80001100;
  RAM32[0x1000 / 4] = jr(8);
  // Two markers: r10 would become 1 if the code at 0xb0 ran, and r11 becomes 1 when execution goes
  // on at r31. RAM32 is indexed by physical address, so 0x80001100 is word 0x1100 / 4.
  RAM32[0xb0 / 4] = 0x240a0001;    // ADDIU r10, r0, 1
  RAM32[0x1100 / 4] = 0x240b0001;  // ADDIU r11, r0, 1
  pc0 = 0x80001000;
  run_instructions(3);
  EXPECT_EQ(gpr[2], 1u);
  EXPECT_EQ(gpr[10], 0u);
  EXPECT_EQ(gpr[11], 1u);
  EXPECT_EQ(nstp, 3u) << "JR, its delay slot, the instruction at r31";
}

}  // namespace
