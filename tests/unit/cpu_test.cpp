// The interpreter: each instruction group, delay slots, undefined encodings,
// the boot run and the fetch rule, by small programs placed in guest memory.
#include "cpu/cpu.h"

#include <cstring>
#include <vector>

#include "gte/gte.h"
#include "testing.h"
#include "tests/support/mips_encode.h"

namespace {

using namespace mips;

// Adds nothing to Machine. Tests that loop over rows reset the machine themselves, so that one
// row's registers and memory cannot leak into the next.
class Cpu : public Machine {};
using CpuDeathTest = Cpu;

constexpr uint32_t A = 0x80001000;  // where most test programs start

// Places words at a guest address, in ROM above 0xafffffff, else in RAM.
void code(uint32_t addr, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) {
    // The same split as the fetch rule tested below. ROM addresses wrap at 512 KB and RAM
    // addresses at 2 MB, so 0xbfc00104 is ROM word 0x41 and 0x80001000 is RAM word 0x400.
    if (addr > 0xafffffff)
      ROM32[(addr & 0x7ffff) >> 2] = w;
    else
      RAM32[(addr & 0x1fffff) >> 2] = w;
    addr += 4;
  }
}

// Sets pc0 and nothing else, so registers and memory planted beforehand stay as they are. A later
// run_instructions() goes on from where this one stopped.
void run(uint32_t start, int n) {
  pc0 = start;
  run_instructions(n);
}

// Returns a copy, which a test can edit with the changes it expects before handing it to
// register_difference().
std::vector<uint32_t> registers() { return std::vector<uint32_t>(gpr, gpr + 32); }

// "" when equal, else the first register that differs.
std::string register_difference(const std::vector<uint32_t> &want) {
  // Compares the 32 general registers and nothing more; HI, LO and cp0 need checks of their own.
  for (int i = 0; i < 32; i++)
    if (want[i] != gpr[i])
      return "r" + std::to_string(i) + ": expected " + hex(want[i]) + ", found " + hex(gpr[i]);
  return "";
}

// ---- arithmetic, logic, shifts, immediates ------------------------------------
TEST_F(Cpu, AluShiftAndImmediateResults) {
  // R-type: rd r10, rs r8, rt r9. I-type: rt r10, rs r8.
  const struct {
    const char *name;
    // Operands an instruction does not use are 0. Variable shifts take five bits of rs: 0xfffffff4
    // & 31 is 20, and 0x80000000 shifted right arithmetically by 20 is 0xfffff800. SLTIU
    // sign-extends 0x8000 to 0xffff8000 before its unsigned comparison, so 0x8000 counts as less.
    uint32_t word, r8, r9, want;
  } rows[] = {
      {"ADD wraps, no trap", rtype(F_ADD, 10, 8, 9), 0x7fffffff, 1, 0x80000000},
      {"ADDU", rtype(F_ADDU, 10, 8, 9), 0xffffffff, 2, 1},
      {"SUB wraps, no trap", rtype(F_SUB, 10, 8, 9), 0x80000000, 1, 0x7fffffff},
      {"SUBU", rtype(F_SUBU, 10, 8, 9), 0, 1, 0xffffffff},
      {"AND", rtype(F_AND, 10, 8, 9), 0xf0f0ff00, 0x0ff0f0f0, 0x00f0f000},
      {"OR", rtype(F_OR, 10, 8, 9), 0xf0f0ff00, 0x0ff0f0f0, 0xfff0fff0},
      {"XOR", rtype(F_XOR, 10, 8, 9), 0xf0f0ff00, 0x0ff0f0f0, 0xff000ff0},
      {"NOR", rtype(F_NOR, 10, 8, 9), 0xf0f0ff00, 0x0ff0f0f0, 0x000f000f},
      {"SLT negative < positive", rtype(F_SLT, 10, 8, 9), 0xffffffff, 1, 1},
      {"SLT positive < negative", rtype(F_SLT, 10, 8, 9), 1, 0xffffffff, 0},
      {"SLT equal", rtype(F_SLT, 10, 8, 9), 5, 5, 0},
      {"SLTU big < 1", rtype(F_SLTU, 10, 8, 9), 0xffffffff, 1, 0},
      {"SLTU 1 < big", rtype(F_SLTU, 10, 8, 9), 1, 0xffffffff, 1},
      {"SLL", rtype(F_SLL, 10, 0, 9, 1), 0, 0x80000001, 0x00000002},
      {"SLL by 31", rtype(F_SLL, 10, 0, 9, 31), 0, 3, 0x80000000},
      {"SRL is logical", rtype(F_SRL, 10, 0, 9, 31), 0, 0x80000000, 1},
      {"SRA is arithmetic", rtype(F_SRA, 10, 0, 9, 31), 0, 0x80000000, 0xffffffff},
      {"SRA positive", rtype(F_SRA, 10, 0, 9, 30), 0, 0x40000000, 1},
      {"SLLV uses rs & 31", rtype(F_SLLV, 10, 8, 9), 0x3c, 3, 0x30000000},
      {"SLLV by 33 is by 1", rtype(F_SLLV, 10, 8, 9), 33, 3, 6},
      {"SRLV uses rs & 31", rtype(F_SRLV, 10, 8, 9), 0xfffffff8, 0x80000000, 0x00000080},
      {"SRAV uses rs & 31", rtype(F_SRAV, 10, 8, 9), 0xfffffff4, 0x80000000, 0xfffff800},
      {"SRAV positive", rtype(F_SRAV, 10, 8, 9), 36, 0x40000000, 0x04000000},
      {"ADDI wraps, no trap", itype(OP_ADDI, 10, 8, 1), 0x7fffffff, 0, 0x80000000},
      {"ADDIU sign-extends", itype(OP_ADDIU, 10, 8, 0xffff), 0, 0, 0xffffffff},
      {"ADDIU negative", itype(OP_ADDIU, 10, 8, 0x8000), 0x10000, 0, 0x8000},
      {"SLTI signed", itype(OP_SLTI, 10, 8, 0xffff), 0xfffffffe, 0, 1},
      {"SLTI against -32768", itype(OP_SLTI, 10, 8, 0x8000), 0, 0, 0},
      {"SLTI not less", itype(OP_SLTI, 10, 8, 5), 5, 0, 0},
      {"SLTIU extends then compares unsigned", itype(OP_SLTIU, 10, 8, 0x8000), 0x8000, 0, 1},
      {"SLTIU -1 is the largest", itype(OP_SLTIU, 10, 8, 0xffff), 0xfffffffe, 0, 1},
      {"SLTIU equal", itype(OP_SLTIU, 10, 8, 0xffff), 0xffffffff, 0, 0},
      {"SLTIU small", itype(OP_SLTIU, 10, 8, 1), 0, 0, 1},
      {"ANDI zero-extends", itype(OP_ANDI, 10, 8, 0x8001), 0xffffffff, 0, 0x00008001},
      {"ORI zero-extends", itype(OP_ORI, 10, 8, 0x8000), 0x12340000, 0, 0x12348000},
      {"XORI zero-extends", itype(OP_XORI, 10, 8, 0xffff), 0xffff0000, 0, 0xffffffff},
      {"LUI ignores rs", itype(OP_LUI, 10, 8, 0x8001), 0x1234, 0, 0x80010000},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    gpr[8] = r.r8;
    gpr[9] = r.r9;
    // A filler that is no row's result, so an instruction that failed to write r10 cannot pass,
    // even where 0 is wanted.
    gpr[10] = 0xdeadbeef;
    code(A, {r.word});
    run(A, 1);
    EXPECT_EQ(hex(gpr[10]), hex(r.want));
    // The sources must come out unchanged; an instruction that wrote to the wrong register field
    // would show here.
    EXPECT_EQ(hex(gpr[8]), hex(r.r8));
    EXPECT_EQ(hex(gpr[9]), hex(r.r9));
    EXPECT_EQ(hex(pc0), hex(A + 4));
    // The reset leaves the step count at 0, and one instruction adds exactly one.
    EXPECT_EQ(nstp, 1u);
  }
}

// ---- loads and stores -------------------------------------------------------------
TEST_F(Cpu, LoadsExtendAndUseTheBasePlusSignedOffset) {
  // word at 0x2000: bytes 80 7f 01 80; r8 = 0x80002008
  const struct {
    const char *name;
    // Offsets are signed: 0xfff8 is -8 and reaches 0x80002000, 0xfffa is -6 and reaches the
    // halfword 0x8001 at 0x80002002. For LW the low two address bits are dropped, so -6 gives the
    // same word as -8.
    uint32_t word, want;
  } rows[] = {
      {"LB sign-extends", itype(OP_LB, 10, 8, 0xfff8), 0xffffff80},
      {"LB positive", itype(OP_LB, 10, 8, 0xfff9), 0x7f},
      {"LBU zero-extends", itype(OP_LBU, 10, 8, 0xfff8), 0x80},
      {"LBU top byte", itype(OP_LBU, 10, 8, 0xfffb), 0x80},
      {"LH positive", itype(OP_LH, 10, 8, 0xfff8), 0x7f80},
      {"LH sign-extends", itype(OP_LH, 10, 8, 0xfffa), 0xffff8001},
      {"LHU zero-extends", itype(OP_LHU, 10, 8, 0xfffa), 0x8001},
      {"LW", itype(OP_LW, 10, 8, 0xfff8), 0x80017f80},
      {"LW unaligned: containing word", itype(OP_LW, 10, 8, 0xfffa), 0x80017f80},
      {"LW positive offset", itype(OP_LW, 10, 8, 0x0008), 0x11223344},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    // With the low byte first, this word puts a negative byte at either end and a negative
    // halfword on top, so sign and zero extension give different results.
    RAM32[0x2000 / 4] = 0x80017f80;
    RAM32[0x2010 / 4] = 0x11223344;
    // The base lies between the two data words, so both negative and positive offsets are
    // exercised.
    gpr[8] = 0x80002008;
    gpr[10] = 0xdeadbeef;
    code(A, {r.word});
    run(A, 1);
    EXPECT_EQ(hex(gpr[10]), hex(r.want));
  }
}

TEST_F(Cpu, StoresWriteOnlyTheirWidth) {
  // r9 = 0x12345678 stored around 0x2000 (r8 = 0x80002008); memory starts 0xaaaaaaaa.
  const struct {
    const char *name;
    // want0 is the word at 0x2000 and want1 the one at 0x2004. Offset 0xfffb is -5, so SB hits
    // 0x2003, the top byte: 0x78aaaaaa. SW at -7 drops the low bits and fills the word at 0x2000.
    uint32_t word, want0, want1;
  } rows[] = {
      {"SB", itype(OP_SB, 9, 8, 0xfff8), 0xaaaaaa78, 0xaaaaaaaa},
      {"SB top byte", itype(OP_SB, 9, 8, 0xfffb), 0x78aaaaaa, 0xaaaaaaaa},
      {"SH", itype(OP_SH, 9, 8, 0xfff8), 0xaaaa5678, 0xaaaaaaaa},
      {"SH upper half", itype(OP_SH, 9, 8, 0xfffa), 0x5678aaaa, 0xaaaaaaaa},
      {"SW", itype(OP_SW, 9, 8, 0xfff8), 0x12345678, 0xaaaaaaaa},
      {"SW second word", itype(OP_SW, 9, 8, 0xfffc), 0xaaaaaaaa, 0x12345678},
      {"SW unaligned: containing word", itype(OP_SW, 9, 8, 0xfff9), 0x12345678, 0xaaaaaaaa},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    // The filler makes a store that is too wide visible in the bytes that should have stayed 0xaa.
    RAM32[0x2000 / 4] = RAM32[0x2004 / 4] = 0xaaaaaaaa;
    gpr[8] = 0x80002008;
    gpr[9] = 0x12345678;
    code(A, {r.word});
    run(A, 1);
    EXPECT_EQ(hex(RAM32[0x2000 / 4]), hex(r.want0));
    EXPECT_EQ(hex(RAM32[0x2004 / 4]), hex(r.want1));
  }
}

TEST_F(Cpu, LoadedValueIsVisibleToTheNextInstruction) {
  RAM32[0x2000 / 4] = 0x0badf00d;
  gpr[8] = 0x80002000;
  code(A, {itype(OP_LW, 10, 8, 0), addu(11, 10, 0)});
  run(A, 2);
  EXPECT_EQ(hex(gpr[11]), hex(0x0badf00d));
}

TEST_F(Cpu, PartialWordLoadsAndStores) {
  // memory word 0x44332211 at 0x2000, rt = 0xaabbccdd, address 0x80002000 + n
  const struct {
    const char *name;
    // n is the byte offset in the word. LWL with n = 1 puts bytes 0 and 1 at the top of rt and
    // keeps its low half: 0x2211ccdd. LWR with n = 1 puts bytes 1 to 3 at the bottom and keeps the
    // top byte: 0xaa443322. SWL and SWR move the same byte groups the other way.
    uint32_t op, n, want;  // loads: new rt; stores: the word written
  } rows[] = {
      {"LWL", OP_LWL, 0, 0x11bbccdd}, {"LWL", OP_LWL, 1, 0x2211ccdd}, {"LWL", OP_LWL, 2, 0x332211dd},
      {"LWL", OP_LWL, 3, 0x44332211}, {"LWR", OP_LWR, 0, 0x44332211}, {"LWR", OP_LWR, 1, 0xaa443322},
      {"LWR", OP_LWR, 2, 0xaabb4433}, {"LWR", OP_LWR, 3, 0xaabbcc44}, {"SWL", OP_SWL, 0, 0x443322aa},
      {"SWL", OP_SWL, 1, 0x4433aabb}, {"SWL", OP_SWL, 2, 0x44aabbcc}, {"SWL", OP_SWL, 3, 0xaabbccdd},
      {"SWR", OP_SWR, 0, 0xaabbccdd}, {"SWR", OP_SWR, 1, 0xbbccdd11}, {"SWR", OP_SWR, 2, 0xccdd2211},
      {"SWR", OP_SWR, 3, 0xdd332211},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.name) + " n=" + std::to_string(r.n));
    machine_reset();
    RAM32[0x2000 / 4] = 0x44332211;
    // A different value in the following word shows that a partial access does not spill past the
    // word it addresses.
    RAM32[0x2004 / 4] = 0x88776655;
    gpr[8] = 0x80002000;
    gpr[10] = 0xaabbccdd;
    code(A, {itype(r.op, 10, 8, r.n)});
    run(A, 1);
    // Each row has one expected result. For a load it is the register and memory must be
    // unchanged; for a store it is the other way round.
    bool load = r.op == OP_LWL || r.op == OP_LWR;
    EXPECT_EQ(hex(gpr[10]), hex(load ? r.want : 0xaabbccdd));
    EXPECT_EQ(hex(RAM32[0x2000 / 4]), hex(load ? 0x44332211 : r.want));
    EXPECT_EQ(hex(RAM32[0x2004 / 4]), hex(0x88776655));
  }
}

TEST_F(Cpu, UnalignedWordAssembledAndStoredBack) {
  const uint8_t bytes[8] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
  memcpy(RAM + 0x2000, bytes, 8);
  gpr[8] = 0x80002001;  // B, with B & 3 = 1
  gpr[10] = 0xffffffff;
  // The usual pair for an unaligned word. LWR at 0x2001 fills the low three bytes, giving
  // 0xff131211, and LWL at 0x2004 supplies the top byte: 0x14131211.
  code(A, {itype(OP_LWR, 10, 8, 0), itype(OP_LWL, 10, 8, 3)});
  run(A, 2);
  EXPECT_EQ(hex(gpr[10]), hex(0x14131211));

  machine_reset();
  memcpy(RAM + 0x2000, bytes, 8);
  gpr[8] = 0x80002001;
  gpr[9] = 0xa1b2c3d4;
  // SWR writes d4 c3 b2 to 0x2001 to 0x2003 and SWL writes a1 to 0x2004. The load pair then reads
  // the word back into another register, so a wrong store and a wrong load can be told apart.
  code(A, {itype(OP_SWR, 9, 8, 0), itype(OP_SWL, 9, 8, 3), itype(OP_LWR, 11, 8, 0), itype(OP_LWL, 11, 8, 3)});
  run(A, 4);
  const uint8_t want[8] = {0x10, 0xd4, 0xc3, 0xb2, 0xa1, 0x15, 0x16, 0x17};  // byte at B-1 unchanged
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(hex(RAM[0x2000 + i]), hex(want[i])) << "byte at 0x" << std::hex << 0x2000 + i;
  EXPECT_EQ(hex(gpr[11]), hex(0xa1b2c3d4));
}

// ---- multiply and divide ------------------------------------------------------------
TEST_F(Cpu, MultiplyAndDivideResults) {
  const struct {
    const char *name;
    // For divisions hi is the remainder and lo the quotient, rounded towards zero: -7/2 gives -3
    // and -1. A zero divisor leaves the dividend in hi and puts -1 in lo, or 1 when a signed
    // dividend is negative. The most negative number divided by -1 keeps its value with remainder
    // 0, a case that C++ signed division leaves undefined.
    uint32_t funct, rs, rt, hi, lo;
    // Everything the row prints; a zero divisor is reported there while execution carries on.
    const char *out;
  } rows[] = {
      {"MULT min*min", F_MULT, 0x80000000, 0x80000000, 0x40000000, 0, ""},
      {"MULT -1*1", F_MULT, 0xffffffff, 1, 0xffffffff, 0xffffffff, ""},
      {"MULT max*max", F_MULT, 0x7fffffff, 0x7fffffff, 0x3fffffff, 0x00000001, ""},
      {"MULT min*1", F_MULT, 0x80000000, 1, 0xffffffff, 0x80000000, ""},
      {"MULT -2*max", F_MULT, 0xfffffffe, 0x7fffffff, 0xffffffff, 0x00000002, ""},
      {"MULT -3*-5", F_MULT, 0xfffffffd, 0xfffffffb, 0, 15, ""},
      {"MULT by 0", F_MULT, 0x12345678, 0, 0, 0, ""},
      {"MULTU max*max", F_MULTU, 0xffffffff, 0xffffffff, 0xfffffffe, 1, ""},
      {"MULTU 2^31*2", F_MULTU, 0x80000000, 2, 1, 0, ""},
      {"MULTU -1*1 is unsigned", F_MULTU, 0xffffffff, 1, 0, 0xffffffff, ""},
      {"DIV -7/2", F_DIV, 0xfffffff9, 2, 0xffffffff, 0xfffffffd, ""},
      {"DIV 7/-2", F_DIV, 7, 0xfffffffe, 1, 0xfffffffd, ""},
      {"DIV -7/-2", F_DIV, 0xfffffff9, 0xfffffffe, 0xffffffff, 3, ""},
      {"DIV 100/7", F_DIV, 100, 7, 2, 14, ""},
      {"DIV 7/0", F_DIV, 7, 0, 7, 0xffffffff, "caca"},
      {"DIV 0/0", F_DIV, 0, 0, 0, 0xffffffff, "caca"},
      {"DIV -7/0", F_DIV, 0xfffffff9, 0, 0xfffffff9, 1, "caca"},
      {"DIV min/0", F_DIV, 0x80000000, 0, 0x80000000, 1, "caca"},
      {"DIV min/-1", F_DIV, 0x80000000, 0xffffffff, 0, 0x80000000, ""},
      {"DIVU 7/0", F_DIVU, 7, 0, 7, 0xffffffff, "caca"},
      {"DIVU big/0", F_DIVU, 0xfffffff9, 0, 0xfffffff9, 0xffffffff, "caca"},
      {"DIVU max/2", F_DIVU, 0xffffffff, 2, 1, 0x7fffffff, ""},
      {"DIVU min/max is unsigned", F_DIVU, 0x80000000, 0xffffffff, 0x80000000, 0, ""},
      {"DIVU -7/2 is unsigned", F_DIVU, 0xfffffff9, 2, 1, 0x7ffffffc, ""},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    // Both are filled first, so a result of 0 has to be written and cannot be left over.
    HI = LO = 0xdeadbeef;
    gpr[8] = r.rs;
    gpr[9] = r.rt;
    // The addiu behind the operation shows that a zero divisor does not stop or divert the
    // program.
    code(A, {rtype(r.funct, 0, 8, 9), addiu(10, 0, 1)});
    EXPECT_EQ(printed([] { run(A, 2); }), r.out);
    EXPECT_EQ(hex(HI), hex(r.hi));
    EXPECT_EQ(hex(LO), hex(r.lo));
    EXPECT_EQ(gpr[10], 1u) << "execution goes on after it";
  }
}

TEST_F(Cpu, MultiplyHelpersGiveTheExactProduct) {
  // The helpers are called directly here, without an instruction around them. The third row is
  // 0x12345678 * -16 = -0x123456780, which splits into 0xfffffffe and 0xdcba9880.
  const struct {
    bool is_signed;
    uint32_t a, b, hi, lo;
  } rows[] = {{true, 0x80000000, 0x80000000, 0x40000000, 0},
              {true, 0xffffffff, 1, 0xffffffff, 0xffffffff},
              {true, 0x12345678, 0xfffffff0, 0xfffffffe, 0xdcba9880},
              {false, 0xffffffff, 0xffffffff, 0xfffffffe, 1},
              {false, 0x12345678, 0x9abcdef0, 0x0b00ea4e, 0x242d2080}};
  for (const auto &r : rows) {
    SCOPED_TRACE(hex(r.a) + (r.is_signed ? " * " : " *u ") + hex(r.b));
    // The two helpers take different types. The cast keeps the bit pattern, so 0xffffffff reaches
    // the signed one as -1.
    if (r.is_signed)
      r3k_mult(static_cast<int32_t>(r.a), static_cast<int32_t>(r.b));
    else
      r3k_multu(r.a, r.b);
    EXPECT_EQ(hex(HI), hex(r.hi));
    EXPECT_EQ(hex(LO), hex(r.lo));
  }
}

TEST_F(Cpu, MovesToAndFromHiLo) {
  gpr[8] = 0x11111111;
  gpr[9] = 0x22222222;
  // MFLO comes before MTLO, so r11 must get the old value and r12 the new one. The reads and
  // writes alternate between the two registers to show that neither disturbs the other.
  code(A, {rtype(F_MTHI, 0, 8, 0), rtype(F_MFLO, 11, 0, 0), rtype(F_MTLO, 0, 9, 0), rtype(F_MFHI, 10, 0, 0),
           rtype(F_MFLO, 12, 0, 0)});
  HI = 0xaaaaaaaa;
  LO = 0xbbbbbbbb;
  // Stops after MTHI alone, to check that LO has not moved before the program itself changes it.
  run(A, 1);
  EXPECT_EQ(hex(HI), hex(0x11111111));
  EXPECT_EQ(hex(LO), hex(0xbbbbbbbb));
  run_instructions(4);
  EXPECT_EQ(hex(gpr[11]), hex(0xbbbbbbbb));
  EXPECT_EQ(hex(LO), hex(0x22222222));
  EXPECT_EQ(hex(gpr[10]), hex(0x11111111));
  EXPECT_EQ(hex(gpr[12]), hex(0x22222222));
}

// ---- register 0 ----------------------------------------------------------------
TEST_F(Cpu, RegisterZeroStaysZero) {
  const struct {
    const char *name;
    // Each word has r0 as its destination and a source that is not 0. SLTIU, for one, compares 0
    // with 1 and would write 1.
    uint32_t word;
  } rows[] = {
      {"ADDIU rt=0", addiu(0, 8, 5)},
      {"ADDU rd=0", addu(0, 8, 8)},
      {"ORI rt=0", ori(0, 8, 1)},
      {"SLTIU rt=0", itype(OP_SLTIU, 0, 0, 1)},
      {"LUI rt=0", lui(0, 0x1234)},
      {"LW into r0", itype(OP_LW, 0, 8, 0)},
      {"LBU into r0", itype(OP_LBU, 0, 8, 0)},
      {"MFHI into r0", rtype(F_MFHI, 0, 0, 0)},
      {"MFC2 into r0", cop(OP_COP2, 0, 0, 5)},
      {"CFC2 into r0", cop(OP_COP2, 2, 0, 5)},
      {"MFC0 into r0", cop(OP_COP0, 0, 0, 15)},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    gpr[8] = 0x80002000;
    // These lines give the load and the coprocessor and HI moves something nonzero to deliver;
    // with zeros the test would pass even if r0 were written.
    RAM32[0x2000 / 4] = 0x55;
    HI = 0x77;
    gte_r1[5] = 0x99;
    gte_r2[5] = 0x98;
    cp0[15] = 0x66;
    // Uses r0 as an operand, which catches a write that is undone too late. If r0 held 5 for a
    // moment, r10 would come out as 0x80002005.
    code(A, {r.word, addu(10, 0, 8)});
    run(A, 1);
    EXPECT_EQ(hex(gpr[0]), hex(0));
    run_instructions(1);
    EXPECT_EQ(hex(gpr[10]), hex(0x80002000)) << "the next instruction reads r0 as 0";
  }
}

// ---- jumps, branches and delay slots ---------------------------------------------
TEST_F(Cpu, JalLinksPastTheDelaySlotWhichRunsBeforeTheTarget) {
  code(A, {jtype(OP_JAL, 0x80001100), addiu(10, 0, 1), addiu(11, 0, 1)});
  code(0x80001100, {addiu(12, 0, 1)});
  // Steps one instruction at a time. After the jump itself the link is already written, but pc0
  // still points at the delay slot, and r10 shows that the slot has not run yet.
  run(A, 1);
  EXPECT_EQ(hex(gpr[31]), hex(A + 8));
  EXPECT_EQ(hex(pc0), hex(A + 4));
  EXPECT_EQ(gpr[10], 0u);
  run_instructions(1);
  EXPECT_EQ(gpr[10], 1u) << "delay slot";
  EXPECT_EQ(hex(pc0), hex(0x80001100));
  run_instructions(1);
  EXPECT_EQ(gpr[12], 1u) << "target";
  EXPECT_EQ(gpr[11], 0u) << "the instruction after the delay slot must not run";
  EXPECT_EQ(hex(pc0), hex(0x80001104));
}

// A jump word holds 28 bits of address, and the top four come from the delay slot, not from the
// jump. The jump at 0x8ffffffc has its slot at 0x90000000, so it lands at 0x90001000 and not
// 0x80001000.
TEST_F(Cpu, JumpTargetsTakeTheTopBitsOfTheDelaySlotAddress) {
  const struct {
    uint32_t start, word, target, link;  // link 0: r31 untouched
  } rows[] = {
      {0x80001000, jtype(OP_J, 0x0abcdef0), 0x8abcdef0, 0},
      {0x8ffffffc, jtype(OP_J, 0x00001000), 0x90001000, 0},
      {0xbfc00000, jtype(OP_J, 0x0fc00100), 0xbfc00100, 0},
      {0x00001000, jtype(OP_J, 0x00002000), 0x00002000, 0},
      {0x80001000, jtype(OP_JAL, 0x00030000), 0x80030000, 0x80001008},
      {0xbfc00010, jtype(OP_JAL, 0x0fc00200), 0xbfc00200, 0xbfc00018},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE("jump at " + hex(r.start));
    machine_reset();
    gpr[31] = 0xdeadbeef;
    // The words wrap with the RAM mask: for the jump at 0x8ffffffc the NOP lands in RAM word 0,
    // which is also where its delay slot is fetched from.
    code(r.start, {r.word, NOP});
    run(r.start, 2);
    EXPECT_EQ(hex(pc0), hex(r.target));
    EXPECT_EQ(hex(gpr[31]), hex(r.link ? r.link : 0xdeadbeef));
  }
}

TEST_F(Cpu, BranchConditionsTargetsAndLinks) {
  const struct {
    const char *name;
    // The target is the delay slot's address plus four times the signed offset: A + 4 + 0x40 = A +
    // 0x44, and 0xfffe, which is -2, gives A - 4.
    uint32_t start, word, r8, r9, r31, target;
    bool taken;
    uint32_t want_r31;
  } rows[] = {
      {"BEQ equal", A, itype(OP_BEQ, 9, 8, 0x10), 5, 5, 0xdead, A + 0x44, true, 0xdead},
      {"BEQ different", A, itype(OP_BEQ, 9, 8, 0x10), 5, 6, 0xdead, A + 0x44, false, 0xdead},
      {"BNE different", A, itype(OP_BNE, 9, 8, 0x10), 5, 6, 0xdead, A + 0x44, true, 0xdead},
      {"BNE equal", A, itype(OP_BNE, 9, 8, 0x10), 5, 5, 0xdead, A + 0x44, false, 0xdead},
      {"BNE backwards", A, itype(OP_BNE, 9, 8, 0xfffe), 1, 0, 0xdead, A - 4, true, 0xdead},
      {"BEQ to itself", A, itype(OP_BEQ, 9, 8, 0xffff), 0, 0, 0xdead, A, true, 0xdead},
      {"BLEZ zero", A, itype(OP_BLEZ, 0, 8, 0x10), 0, 0, 0xdead, A + 0x44, true, 0xdead},
      {"BLEZ negative", A, itype(OP_BLEZ, 0, 8, 0x10), 0x80000000, 0, 0xdead, A + 0x44, true, 0xdead},
      {"BLEZ positive", A, itype(OP_BLEZ, 0, 8, 0x10), 1, 0, 0xdead, A + 0x44, false, 0xdead},
      {"BGTZ positive", A, itype(OP_BGTZ, 0, 8, 0x10), 1, 0, 0xdead, A + 0x44, true, 0xdead},
      {"BGTZ zero", A, itype(OP_BGTZ, 0, 8, 0x10), 0, 0, 0xdead, A + 0x44, false, 0xdead},
      {"BGTZ negative", A, itype(OP_BGTZ, 0, 8, 0x10), 0x80000000, 0, 0xdead, A + 0x44, false, 0xdead},
      {"BLTZ negative", A, regimm(RI_BLTZ, 8, 0x10), 0xffffffff, 0, 0xdead, A + 0x44, true, 0xdead},
      {"BLTZ zero", A, regimm(RI_BLTZ, 8, 0x10), 0, 0, 0xdead, A + 0x44, false, 0xdead},
      {"BGEZ zero", A, regimm(RI_BGEZ, 8, 0x10), 0, 0, 0xdead, A + 0x44, true, 0xdead},
      {"BGEZ negative", A, regimm(RI_BGEZ, 8, 0x10), 0x80000000, 0, 0xdead, A + 0x44, false, 0xdead},
      {"BLTZAL taken", A, regimm(RI_BLTZAL, 8, 0x10), 0xffffffff, 0, 0xdead, A + 0x44, true, A + 8},
      {"BLTZAL not taken still links", A, regimm(RI_BLTZAL, 8, 0x10), 0, 0, 0xdead, A + 0x44, false, A + 8},
      {"BGEZAL taken", A, regimm(RI_BGEZAL, 8, 0x10), 0, 0, 0xdead, A + 0x44, true, A + 8},
      {"BGEZAL not taken still links", A, regimm(RI_BGEZAL, 8, 0x10), 0xffffffff, 0, 0xdead, A + 0x44, false,
       A + 8},
      // rs = r31: the link 0x1008 (positive) is written before rs is read
      {"BLTZAL r31 reads the link", 0x1000, regimm(RI_BLTZAL, 31, 0x10), 0, 0, 0xffffffff, 0x1044, false,
       0x1008},
      {"BGEZAL r31 reads the link", 0x1000, regimm(RI_BGEZAL, 31, 0x10), 0, 0, 0xffffffff, 0x1044, true,
       0x1008},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    gpr[8] = r.r8;
    gpr[9] = r.r9;
    // The rows that test r31 start at 0x1000 because a link from A, 0x80001008, is negative just
    // like the planted 0xffffffff, and would not show which of the two values was tested.
    gpr[31] = r.r31;
    // The slot adds 1 instead of setting a value, so a slot that ran twice would be caught as well
    // as one that was skipped.
    code(r.start, {r.word, addiu(10, 10, 1)});
    run(r.start, 2);
    EXPECT_EQ(hex(pc0), hex(r.taken ? r.target : r.start + 8));
    EXPECT_EQ(gpr[10], 1u) << "the delay slot runs either way";
    EXPECT_EQ(hex(gpr[31]), hex(r.want_r31));
  }
}

TEST_F(Cpu, BranchNotTakenTouchesNothing) {
  // A branch at 0x70 whose target would be the B0 entry: untaken, appelle never sees it.
  gpr[9] = 0x3d;  // putchar, if the call were offered
  // r9, r4 and r31 are set up as for a real call, so an offer made by mistake would print "A" and
  // be seen.
  gpr[4] = 'A';
  gpr[31] = 0x80004000;
  // Offset 15 counts from the slot: 0x74 + 0x3c = 0xb0. Comparing r0 with itself makes the BNE
  // fail.
  code(0x70, {itype(OP_BNE, 0, 0, 15), NOP});
  pc0 = 0x70;
  nb = 0x12345678;
  // Runs the branch alone so that the checks below see the state before the delay slot. The output
  // of both steps is gathered and must be empty.
  std::string out = printed([] { run_instructions(1); });
  EXPECT_EQ(na, 0u);
  EXPECT_EQ(nc, 0u);
  EXPECT_EQ(hex(nb), hex(0x12345678));
  out += printed([] { run_instructions(1); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(hex(pc0), hex(0x78));

  machine_reset();  // the same branch taken is offered and answered
  gpr[9] = 0x3d;
  gpr[4] = 'A';
  // An answered call continues at r31, so this is where pc0 must end up once the delay slot has
  // run.
  gpr[31] = 0x80004000;
  code(0x70, {beq(0, 0, 15), NOP});
  EXPECT_EQ(printed([] { run(0x70, 2); }), "A");
  EXPECT_EQ(hex(pc0), hex(0x80004000));
}

TEST_F(Cpu, RegisterJumps) {
  const struct {
    const char *name;
    // When rd and rs are the same, the link is written before the target is read: r8 goes from
    // 0x80001100 to A + 8, and the jump goes there.
    uint32_t word, target, r8, r11, r31;
  } rows[] = {
      {"JR", jr(8), 0x80001100, 0x80001100, 0xdead, 0xdead},
      {"JALR links to rd", rtype(F_JALR, 31, 8, 0), 0x80001100, 0x80001100, 0xdead, A + 8},
      {"JALR other rd", rtype(F_JALR, 11, 8, 0), 0x80001100, 0x80001100, A + 8, 0xdead},
      {"JALR rd == rs jumps to the link", rtype(F_JALR, 8, 8, 0), A + 8, A + 8, 0xdead, 0xdead},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    gpr[8] = 0x80001100;
    gpr[11] = gpr[31] = 0xdead;
    code(A, {r.word, NOP});
    run(A, 2);
    EXPECT_EQ(hex(pc0), hex(r.target));
    EXPECT_EQ(hex(gpr[8]), hex(r.r8));
    EXPECT_EQ(hex(gpr[11]), hex(r.r11));
    EXPECT_EQ(hex(gpr[31]), hex(r.r31));
  }
}

TEST_F(Cpu, BranchInADelaySlotRunsTheSecondTargetTwice) {
  const uint32_t t1 = 0x80001100, t2 = 0x80001200;
  // Offsets count from each branch's own slot: (0x1100 - 0x1004) / 4 = 0x3f and (0x1200 - 0x1008)
  // / 4 = 0x7e. The second branch sits in the slot of the first.
  code(A, {beq(0, 0, (t1 - (A + 4)) / 4), beq(0, 0, (t2 - (A + 8)) / 4)});
  code(t1, {addiu(12, 12, 1)});
  code(t2, {addiu(10, 10, 1), addiu(11, 11, 1)});
  run(A, 2);
  EXPECT_EQ(hex(pc0), hex(t2));
  // The three steps are t2, t2 again and t2 + 4, which gives r10 two increments and r11 one. An
  // interpreter that ran t1 as the second branch's slot would raise r12 instead.
  run_instructions(3);
  EXPECT_EQ(gpr[10], 2u) << "second target: once as delay slot, once after the jump";
  EXPECT_EQ(gpr[11], 1u) << "then execution goes on after it";
  EXPECT_EQ(gpr[12], 0u) << "first target replaced";
  EXPECT_EQ(hex(pc0), hex(t2 + 8));
}

// ---- exceptions and coprocessors ------------------------------------------------------
TEST_F(Cpu, SyscallEntersTheVectorAt0x80) {
  // A nonzero status shows that entry leaves it alone; MIPS hardware would shift its mode bits
  // here.
  cp0[12] = 0x00000401;
  code(A, {rtype(F_SYSCALL, 0, 0, 0)});
  code(0x80, {addiu(10, 0, 7)});
  // One step is enough to reach the vector, as there is no delay slot. EPC is the address of the
  // SYSCALL itself, so a handler has to add 4 to get past it, and the cause is exception code 8
  // shifted left by two.
  run(A, 1);
  EXPECT_EQ(hex(cp0[14]), hex(A));
  EXPECT_EQ(hex(cp0[13]), hex(0x20));
  EXPECT_EQ(hex(cp0[12]), hex(0x00000401));
  EXPECT_EQ(hex(pc0), hex(0x80));
  run_instructions(1);
  EXPECT_EQ(gpr[10], 7u);
  EXPECT_EQ(hex(pc0), hex(0x84));
}

TEST_F(CpuDeathTest, BreakQuits) {
  // Fills the code field in bits 6 to 25, which must affect neither the decoding nor the message.
  code(A, {rtype(F_BREAK, 0, 0, 0) | 0x12345 << 6});
  EXPECT_QUITS(run(A, 1), QUIT_BREAK, exactly("Break occured...Bye!\n"));
}

TEST_F(Cpu, Cop0MovesToAndFromItsRegisters) {
  // The value differs for each register, so a move that used a fixed or wrong register number
  // would not read back correctly.
  for (uint32_t k : {3u, 12u, 13u, 14u, 31u}) {
    SCOPED_TRACE("cp0 register " + std::to_string(k));
    machine_reset();
    gpr[8] = 0x80000020 + k;  // bit 16 clear: the cache stays connected
    code(A, {cop(OP_COP0, 4, 8, k), cop(OP_COP0, 0, 10, k)});
    run(A, 2);
    EXPECT_EQ(hex(cp0[k]), hex(0x80000020 + k));
    EXPECT_EQ(hex(gpr[10]), hex(0x80000020 + k));
    // The other 31 registers must still be 0, so the write had no side effect on status, cause or
    // EPC.
    for (uint32_t j = 0; j < 32; j++)
      if (j != k) {
        EXPECT_EQ(hex(cp0[j]), hex(0)) << "cp0 register " << j;
      }
  }
}

TEST_F(Cpu, OtherCop0OperationsDoNothing) {
  const struct {
    const char *name;
    // rs is the field in bits 21 to 25, the number quoted in the trace. For 0x42000010 it is 16.
    uint32_t word, rs;
  } rows[] = {{"RFE", 0x42000010, 16},
              {"CFC0", cop(OP_COP0, 2, 10, 12), 2},
              {"CTC0", cop(OP_COP0, 6, 8, 12), 6},
              {"TLBWI", 0x42000002, 16}};
  for (const auto &r : rows)
    for (uint32_t flags : {0u, static_cast<uint32_t>(DBG_COP0)}) {
      SCOPED_TRACE(std::string(r.name) + " debug_flag " + hex(flags));
      machine_reset();
      // Distinct values make a register copied over another show up as well as one that was
      // cleared.
      for (int i = 0; i < 32; i++) cp0[i] = 0x100 + i;
      cp0[12] = 0x0000003c;  // a mode stack RFE would pop
      gpr[8] = 0x55;
      gpr[10] = 0x66;
      std::vector<uint32_t> regs = registers(), before(cp0, cp0 + 32);
      code(A, {r.word});
      debug_flag = flags;
      std::string out = printed([] { run(A, 1); });
      EXPECT_EQ(std::vector<uint32_t>(cp0, cp0 + 32), before);
      EXPECT_EQ(register_difference(regs), "");
      EXPECT_EQ(hex(pc0), hex(A + 4));
      if (!flags) {
        EXPECT_EQ(out, "");
      } else {
        std::string tail = "Control Processor " + std::to_string(r.rs) + " not Implemented at: 0x80001000\n";
        // Checks how the trace begins and ends and leaves the text in between open.
        EXPECT_EQ(out.rfind("CP0: ", 0), 0u) << out;
        // Ends the test here if the output is too short, since the unsigned subtraction below
        // would wrap and substr would throw.
        ASSERT_GE(out.size(), tail.size()) << out;
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
      }
    }
}

TEST_F(Cpu, Cop1IsAbsent) {
  for (uint32_t word : {0x44000000u, 0x44000025u, 0x4600003fu, 0x44880800u}) {
    SCOPED_TRACE("word " + hex(word));
    machine_reset();
    gpr[8] = 0x1234;
    std::vector<uint32_t> regs = registers();
    code(A, {word});
    char want[64];
    // The number printed is the low six bits of the word, whatever the other fields hold:
    // 0x44000025 gives 37, and 0x44880800 gives 0.
    snprintf(want, sizeof want, "%u: Invalid FPU opcode !!!!\n", word & 0x3f);
    EXPECT_EQ(printed([] { run(A, 1); }), want);
    EXPECT_EQ(register_difference(regs), "");
    EXPECT_EQ(hex(pc0), hex(A + 4));
  }
}

TEST_F(Cpu, UndefinedEncodingsPrintAndExecutionGoesOn) {
  // The expected text is built at run time from the opcode, so it needs an owning string and not a
  // pointer to a literal.
  struct Row {
    uint32_t word;
    std::string out;
  };
  std::vector<Row> rows;
  // Formats the opcode number and the address A, where each of these words is placed. The regimm
  // message has no newline, unlike the other two.
  auto at = [](const char *format, uint32_t n) {
    char text[80];
    snprintf(text, sizeof text, format, n, A);
    return std::string(text);
  };
  for (uint32_t f :
       {0x01u, 0x05u, 0x0au, 0x0bu, 0x0eu, 0x0fu, 0x14u, 0x17u, 0x1cu, 0x1fu, 0x28u, 0x2cu, 0x3fu})
    rows.push_back({rtype(f, 11, 8, 9, 3), at("%u: Invalid special opcode at: 0x%8.8x\n", f)});
  for (uint32_t k : {0x02u, 0x03u, 0x0fu, 0x12u, 0x1fu})
    rows.push_back({regimm(k, 8, 0x10), at("%u: Invalid regimm opcode at 0x%8.8x", k)});
  std::vector<uint32_t> ops;
  // The ranges leave gaps for opcodes that are defined: 0x32 and 0x3a, for instance, are the
  // coprocessor 2 load and store.
  for (uint32_t op = 0x13; op <= 0x1f; op++) ops.push_back(op);
  for (uint32_t op : {0x27u, 0x2cu, 0x2du, 0x2fu, 0x30u, 0x31u}) ops.push_back(op);
  for (uint32_t op = 0x33; op <= 0x39; op++) ops.push_back(op);
  for (uint32_t op = 0x3b; op <= 0x3f; op++) ops.push_back(op);
  for (uint32_t op : ops)
    rows.push_back({itype(op, 11, 8, 0), at("%u: Invalid normal opcode at: 0x%8.8x\n", op)});

  for (const Row &r : rows) {
    SCOPED_TRACE("word " + hex(r.word));
    machine_reset();
    // Points r8 at real data, so an undefined word executed as a load or store would change r11 or
    // the memory word and be noticed.
    gpr[8] = 0x80002000;
    gpr[9] = 0x99;
    gpr[11] = 0x77;
    RAM32[0x2000 / 4] = 0x5555aaaa;
    std::vector<uint32_t> regs = registers();
    // The one change expected comes from the addiu that follows, which also proves that execution
    // went on.
    regs[10] = 1;
    code(A, {r.word, addiu(10, 0, 1)});
    EXPECT_EQ(printed([] { run(A, 2); }), r.out);
    EXPECT_EQ(register_difference(regs), "");
    EXPECT_EQ(hex(RAM32[0x2000 / 4]), hex(0x5555aaaa));
    EXPECT_EQ(hex(pc0), hex(A + 8));
    EXPECT_EQ(na | nc, 0u);
  }
}

// ---- firmware calls through jumps ------------------------------------------------------
TEST_F(Cpu, JumpsToTheB0EntryAreOfferedToTheCallLayer) {
  const struct {
    const char *name;
    // Both addresses lead to the same RAM word, but the call layer takes the plain 0xb0 alone;
    // through 0x800000b0 the code in memory runs.
    uint32_t entry;
    const char *out;
    uint32_t entry_ran, returned_ran, pc;
  } rows[] = {
      {"0xb0 answered", 0xb0, "A", 0, 1, 0x80001104},
      {"0x800000b0 not intercepted", 0x800000b0, "", 1, 0, 0x800000b4},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    gpr[8] = r.entry;
    gpr[9] = 0x3d;
    gpr[4] = 0x41;
    gpr[31] = 0x80001100;
    code(A, {jr(8), NOP});
    code(0xb0, {addiu(12, 0, 1)});
    code(0x80001100, {addiu(13, 0, 1)});
    // The third step tells the cases apart. After the jump and its slot, it runs either the
    // instruction at r31, ending at 0x80001104, or the one at the entry, ending at 0x800000b4.
    EXPECT_EQ(printed([] { run(A, 3); }), r.out);
    EXPECT_EQ(gpr[12], r.entry_ran) << "instruction at the entry";
    EXPECT_EQ(gpr[13], r.returned_ran) << "instruction at r31";
    EXPECT_EQ(hex(pc0), hex(r.pc));
  }
}

TEST_F(Cpu, JalToTheB0EntryReturnsPastItsDelaySlot) {
  gpr[9] = 0x3d;
  gpr[4] = 'B';
  // Starts at 0x1000 and not at A, because a JAL keeps the top four address bits: from A it would
  // go to 0x800000b0, which is not intercepted. The link is 0x1008, so the third step runs the
  // addiu there.
  code(0x1000, {jtype(OP_JAL, 0xb0), NOP, addiu(10, 0, 1)});
  code(0xb0, {addiu(12, 0, 1)});
  EXPECT_EQ(printed([] { run(0x1000, 3); }), "B");
  EXPECT_EQ(gpr[12], 0u);
  EXPECT_EQ(gpr[10], 1u);
  EXPECT_EQ(hex(pc0), hex(0x100c));
}

// ---- fetch and run loop ------------------------------------------------------------
TEST_F(Cpu, FetchReadsRomAboveAfffffffElseRam) {
  // Each word has its own value, with the top digit naming the memory it came from, so a wrong
  // fetch shows both where it went and how it was masked.
  RAM32[0] = 0x10000000;
  RAM32[1] = 0x10000001;
  RAM32[0x10 / 4] = 0x10000010;
  RAM32[0x1fff00 / 4] = 0x101fff00;
  ROM32[0] = 0x20000000;
  ROM32[0x104 / 4] = 0x20000104;
  ROM32[0x7fffc / 4] = 0x2007fffc;
  // Markers in two other memories. Fetches at 0x1f800000 and 0x1f000004 must return RAM words and
  // not these.
  HRM32[0] = 0x30000000;
  PAR32[1] = 0x40000001;
  const struct {
    uint32_t pc, want;
  } rows[] = {{0x80000010, 0x10000010}, {0x00200010, 0x10000010}, {0x1f800000, 0x10000000},
              {0x1f000004, 0x10000001}, {0xafffff00, 0x101fff00}, {0x9fe00000, 0x10000000},
              {0xb0000000, 0x20000000}, {0xbfc00104, 0x20000104}, {0xbfc80000, 0x20000000},
              {0xfffffffc, 0x2007fffc}};
  for (const auto &r : rows) EXPECT_EQ(hex(fetch(r.pc)), hex(r.want)) << "fetch at " << hex(r.pc);
}

TEST_F(Cpu, RunInstructionsExecutesExactlyN) {
  // Four instructions are placed and three are run, so one step too many would show in r10.
  code(0x1f800000 & 0x1fffff, {addiu(10, 10, 1), addiu(10, 10, 1), addiu(10, 10, 1), addiu(10, 10, 1)});
  // Starts from 10 to show that the run adds to the step count and does not restart it.
  nstp = 10;
  run(0x1f800000, 3);  // fetched from RAM offset 0, not the scratchpad
  EXPECT_EQ(gpr[10], 3u);
  EXPECT_EQ(nstp, 13u);
  EXPECT_EQ(hex(pc0), hex(0x1f80000c));
  // Zero and negative counts must return at once without running anything.
  for (int n : {0, -1, -100000}) {
    run_instructions(n);
    EXPECT_EQ(gpr[10], 3u) << "n = " << n;
    EXPECT_EQ(nstp, 13u) << "n = " << n;
  }
}

// ---- boot run ---------------------------------------------------------------------
void expect_boot_end() {
  // Checks shared by the boot tests, to be called right after bootrom() returns.
  EXPECT_EQ(hex(pc0), hex(0x80030000));
  // The count is 0 although instructions have run, so the boot run clears it before returning. One
  // test plants 999 beforehand to make that visible.
  EXPECT_EQ(nstp, 0u);
  EXPECT_EQ(hex(static_cast<uint32_t>(V_Count)), hex(0x1e767));
  EXPECT_EQ(hex(oc), hex(RAM32[0x30000 / 4])) << "the word at the stop address is fetched, not run";
}

TEST_F(Cpu, BootRunStopsAtTheShellAfterTheJumpsDelaySlot) {
  // The jump is taken to 0x80030000 with its slot still to run. The boot run must finish the slot,
  // which sets r10, before it stops; r11 lies past the slot and must stay 0.
  code(0xbfc00000, {lui(8, 0x8003), jr(8), addiu(10, 0, 1), addiu(11, 0, 1)});
  code(0x80030000, {addiu(12, 0, 1)});
  // Values that differ from the expected ones, so the checks at the end see what the boot run
  // wrote.
  V_Count = 0x1234;
  nstp = 999;
  pc0 = 0xbfc00000;
  bootrom();
  expect_boot_end();
  EXPECT_EQ(gpr[10], 1u) << "delay slot of the jump";
  EXPECT_EQ(gpr[11], 0u);
  EXPECT_EQ(gpr[12], 0u) << "instruction at 0x80030000";
}

TEST_F(Cpu, BootRunStopsWhenFallingThroughToTheShell) {
  // r8 becomes 0x80020000 | 0xfff8 = 0x8002fff8, two instructions short of the stop address.
  // Arriving there without a jump must end the run too.
  code(0xbfc00000, {lui(8, 0x8002), ori(8, 8, 0xfff8), jr(8), NOP});
  code(0x8002fff8, {addiu(10, 0, 1), addiu(11, 0, 1), addiu(12, 0, 1)});
  pc0 = 0xbfc00000;
  bootrom();
  expect_boot_end();
  EXPECT_EQ(gpr[10], 1u);
  EXPECT_EQ(gpr[11], 1u);
  EXPECT_EQ(gpr[12], 0u);
}

TEST_F(Cpu, BootRunComparesTheWholeAddress) {
  // The code at RAM 0x30000 runs through 0x00030000, then 0xa0030000, then
  // jumps to 0x80030000 and stops there.
  gpr[8] = 0xa0030000;
  gpr[9] = 0x80030000;
  gpr[11] = 0x80030000;
  code(0xbfc00000, {lui(13, 0x0003), jr(13), NOP});
  // The first pass, through 0x00030000, copies 0xa0030000 to r10 and moves 0x80030000 into r8, so
  // the second pass loads the stop address into r10. Each pass adds 1 to r12, and the run must end
  // before a third.
  code(0x80030000, {addiu(12, 12, 1), addu(10, 8, 0), addu(8, 9, 0), jr(10), addu(9, 11, 0)});
  pc0 = 0xbfc00000;
  bootrom();
  expect_boot_end();
  EXPECT_EQ(gpr[12], 2u) << "visits through 0x00030000 and 0xa0030000";
}

TEST_F(Cpu, BootRunExecutesAtLeastOneInstruction) {
  // The run begins on the stop address itself. r12 reaching 1 shows that the address is checked
  // after an instruction and not before the first; the jump then brings control back, and this
  // time it stops.
  code(0x80030000, {addiu(12, 12, 1), jtype(OP_J, 0x80030000), NOP});
  pc0 = 0x80030000;
  bootrom();
  expect_boot_end();
  EXPECT_EQ(gpr[12], 1u);
}

TEST_F(Cpu, BootRunOffersFirmwareCalls) {
  // Builds a call in registers: r9 selects putchar, r4 holds the character, r31 is 0xbfc00100 and
  // r8 the entry 0xb0. The answered call returns to r31, where the code below goes on to the stop
  // address.
  code(0xbfc00000, {addiu(9, 0, 0x3d), addiu(4, 0, 'Z'), lui(31, 0xbfc0), ori(31, 31, 0x100),
                    addiu(8, 0, 0xb0), jr(8), NOP});
  code(0xbfc00100, {lui(8, 0x8003), jr(8), NOP});
  code(0xb0, {addiu(10, 0, 1)});
  pc0 = 0xbfc00000;
  EXPECT_EQ(printed([] { bootrom(); }), "Z");
  expect_boot_end();
  EXPECT_EQ(gpr[10], 0u) << "the answered call does not enter 0xb0";
}

TEST_F(Cpu, BackendsAreSelectedByName) {
  ASSERT_EQ(cpu_backends[0], &interpreter) << "the interpreter comes first: the reference";
  EXPECT_EQ(cpu, &interpreter) << "the machine starts on it";
  EXPECT_FALSE(select_cpu("no such backend"));
  EXPECT_EQ(cpu, &interpreter) << "an unknown name changes nothing";
  // The list ends with a null pointer. Each entry must be selectable by the name it carries, and
  // selecting it must set cpu to that same object.
  for (const cpu_backend *const *b = cpu_backends; *b; b++) {
    EXPECT_TRUE(select_cpu((*b)->name)) << (*b)->name;
    EXPECT_EQ(cpu, *b);
  }
  // The loop leaves the last listed backend selected, so the reference one is put back.
  select_cpu("interpreter");
}

}  // namespace
