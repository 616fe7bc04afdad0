// Geometry engine commands: saturation, decoding, RTPS, RTPT, AVSZ3, AVSZ4,
// NCLIP, MVMVA and NCCS. Every expected value is worked out by hand from the
// command's formula; the comment beside a case gives the working.
#include "gte/gte.h"

#include <string>
#include <utility>
#include <vector>

#include "gte_testing.h"
#include "testing.h"

namespace {

// Checks the geometry engine commands by calling gte_opcode directly and comparing register words
// with values worked out by hand. In the table tests, load resets the machine and writes the
// inputs; run_table then copies both register files, lays the expected changes over the data copy,
// runs the command and compares all 64 words, so a stray write fails just as a wrong result does.
// The saturation helpers are called on their own, without registers. Inputs that end the program
// sit in the GteDeathTest suite, the same fixture under a second name, where the exit code and
// exact output are matched.
class Gte : public Machine {};
using GteDeathTest = Gte;

using Regs = std::vector<std::pair<int, uint32_t>>;

// A word from its low and high signed halves.
constexpr uint32_t pair(int lo, int hi) { return uint32_t(uint16_t(lo)) | uint32_t(uint16_t(hi)) << 16; }
// Registers hold signed values as two's-complement words, so s32(-2) is 0xfffffffe. The conversion
// is modulo 2^32 and therefore defined for every int.
constexpr uint32_t s32(int v) { return uint32_t(v); }

// Unscoped and based on uint32_t so that a name can go straight into Case::word or be ORed with
// shifted fields.
enum : uint32_t {
  RTPS = 0x4a180001,
  RTPT = 0x4a280030,
  NCLIP = 0x4b400006,
  AVSZ3 = 0x4b58002d,
  AVSZ4 = 0x4b68002e,
  NCCS = 0x4b08041b,
  // Bits 11 to 20 are clear here, which is what lets mvmva() OR its five fields in.
  MVMVA = 0x4a400000,
};
// Goes into pc0 before a command runs; trace lines and unknown-command messages are expected to
// quote this address.
constexpr uint32_t PC = 0x80012340;

// MVMVA word with its fields; lm is bits 11-12, bit 10 plays no part.
constexpr uint32_t mvmva(int sf, int mx, int v, int cv, int lm) {
  // Each field is two bits wide and is not masked, so an argument above 3 would spill into the
  // field above it. For example mvmva(1, 0, 0, 3, 0) is 0x4a400000 | 0x80000 | 0x6000 =
  // 0x4a486000.
  return MVMVA | uint32_t(sf) << 19 | uint32_t(mx) << 17 | uint32_t(v) << 15 | uint32_t(cv) << 13 |
         uint32_t(lm) << 11;
}

// Matrix elements have 12 fraction bits, so 4096 stands for 1.0. Registers 0, 2 and 4 hold a
// diagonal element in the low half, and 0x1000 leaves the high half zero. The remaining elements
// are not listed: they rely on the reset in load having cleared them.
const Regs identity = {{0, 0x1000}, {2, 0x1000}, {4, 0x1000}};  // R11 = R22 = R33 = 4096

// Keeps the left list first, and load writes the pairs in order, so a register named twice ends
// with the right-hand value. The early-end cases depend on this: in fifo + three + Regs{{3, 0}}
// the depth 200 from three is written first and then replaced by 0.
Regs operator+(Regs a, const Regs &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// RTPT of the three vectors of "three" with the identity rotation and H 200:
// the FIFO, screens (20, 40), (-30, 40), (25, -30), IR and MAC1-3; IR0 and MAC0 as given.
Regs three_projected(uint32_t ir0, uint32_t mac0) {
  // Register 16 gets 14 because that is the old SZ3 from fifo; the new depths 100, 200 and 400
  // follow it. IR and MAC belong to the last vector, (50, -60, 400). Its Y shows how the two
  // differ: IR2 keeps -60 while MAC2 is clamped to 0.
  return {{16, 14},
          {17, 100},
          {18, 200},
          {19, 400},
          {12, pair(20, 40)},
          {13, pair(-30, 40)},
          {14, pair(25, -30)},
          {8, ir0},
          {9, 50},
          {10, s32(-60)},
          {11, 400},
          {24, mac0},
          {25, 50},
          {26, 0},
          {27, 400}};
}

// One row of run_table. Registers are (number, word) pairs; data and control are inputs laid over
// the state load prepares, so a row lists just what matters to it.
struct Case {
  const char *name;
  uint32_t word;
  Regs data, control;
  Regs changed;  // data registers the command writes; every other word must keep its value
};

// Data registers start from a pattern that no command produces, then get the inputs.
void load(const Case &c) {
  // Must come first: control registers that a case leaves out are taken to be zero, which is how
  // rows get a zero matrix, offset or translation without naming it.
  machine_reset();
  // The register number in the low bits makes each start word different, so a word copied to the
  // wrong place shows where it came from: register 25 starts as 0x5a5a0019.
  for (int i = 0; i < 32; i++) gte_r1[i] = 0x5a5a0000u + uint32_t(i);
  for (auto [r, v] : c.data) gte_r1[r] = v;
  gte_r2[31] = 0xc0ffee31;  // plain storage: no command may touch it
  for (auto [r, v] : c.control) gte_r2[r] = v;
}

// Runs each row from a fresh load, so rows do not depend on one another or on their order.
void run_table(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c);
    uint32_t want[32], control[32];
    // Taken after load and before the command, so the copies hold the inputs, the pattern and the
    // marker in control register 31. No row can list a control change, which means a command that
    // writes any control register fails.
    for (int i = 0; i < 32; i++) want[i] = gte_r1[i], control[i] = gte_r2[i];
    // A register missing from changed keeps its loaded word in want. Leaving one out is therefore
    // a claim that the command does not alter it, and inputs that the command overwrites have to
    // be listed.
    for (auto [r, v] : c.changed) want[r] = v;
    pc0 = PC;
    gte_opcode(c.word);
    for (int i = 0; i < 32; i++) {
      // Compared as hex text so that a failure prints register words in the form used by the
      // tables.
      EXPECT_EQ(hex(gte_r1[i]), hex(want[i])) << "data register " << i;
      EXPECT_EQ(hex(gte_r2[i]), hex(control[i])) << "control register " << i;
    }
  }
}

// ---- saturation ---------------------------------------------------------------------

TEST_F(Gte, SaturationComparesBoundsThenTruncatesTowardZero) {
  // int64_t holds both the negative results and limMAC's results up to 4294967295, so one table
  // serves every helper without a signed and unsigned mix-up.
  struct Row {
    const char *name;
    int64_t (*f)(double);
    double x;
    int64_t want;
  };
  // Lambdas without captures convert to the plain function pointer in Row, and each widens its
  // helper's result to int64_t. limAC takes lm as a second argument, so it needs one wrapper for
  // each lm value.
  auto AS = [](double x) -> int64_t { return limAS(x); };
  auto AU = [](double x) -> int64_t { return limAU(x); };
  auto B = [](double x) -> int64_t { return limB(x); };
  auto C = [](double x) -> int64_t { return limC(x); };
  auto D = [](double x) -> int64_t { return limD(x); };
  auto E = [](double x) -> int64_t { return limE(x); };
  auto MAC = [](double x) -> int64_t { return limMAC(x); };
  auto AC0 = [](double x) -> int64_t { return limAC(x, 0); };
  auto AC1 = [](double x) -> int64_t { return limAC(x, 1); };
  auto AC2 = [](double x) -> int64_t { return limAC(x, 2); };
  auto AC3 = [](double x) -> int64_t { return limAC(x, 3); };
  // Rows sit on both sides of each bound and on fractions. Negative fractions tell truncation from
  // rounding down: limAS(-1.5) is -1, not -2, and limD(-1023.9) is -1023. limMAC is an unsigned
  // 32-bit clamp, so -3e9 gives 0, and 3000000000.7 gives 3000000000 although it is above 2^31.
  // For limAC, lm 0 allows negative results and lm 1 raises them to 0.
  const Row rows[] = {
      {"limAS", AS, -32768.5, -32768},
      {"limAS", AS, -40000, -32768},
      {"limAS", AS, -1.5, -1},
      {"limAS", AS, 1.9, 1},
      {"limAS", AS, 32767.9, 32767},
      {"limAS", AS, 32768, 32767},
      {"limAU", AU, -0.5, 0},
      {"limAU", AU, -1e9, 0},
      {"limAU", AU, 100.7, 100},
      {"limAU", AU, 32767.5, 32767},
      {"limAU", AU, 1e9, 32767},
      {"limB", B, -0.5, 0},
      {"limB", B, 254.99, 254},
      {"limB", B, 255.9, 255},
      {"limB", B, 256, 255},
      {"limC", C, -0.5, 0},
      {"limC", C, 12.5, 12},
      {"limC", C, 65535.9, 65535},
      {"limC", C, 65536, 65535},
      {"limD", D, -1024.5, -1024},
      {"limD", D, -1023.9, -1023},
      {"limD", D, -5000, -1024},
      {"limD", D, 1023.9, 1023},
      {"limD", D, 1024, 1023},
      {"limE", E, -0.5, 0},
      {"limE", E, 12.7, 12},
      {"limE", E, 4095.9, 4095},
      {"limE", E, 4096, 4095},
      {"limMAC", MAC, -0.5, 0},
      {"limMAC", MAC, -3e9, 0},
      {"limMAC", MAC, 0.99, 0},
      {"limMAC", MAC, 2147483648.0, 2147483648},
      {"limMAC", MAC, 3000000000.7, 3000000000},
      {"limMAC", MAC, 4294967295.0, 4294967295},
      {"limMAC", MAC, 4294967295.5, 4294967295},
      {"limMAC", MAC, 1e12, 4294967295},
      {"limAC lm 0", AC0, -32768.5, -32768},
      {"limAC lm 0", AC0, -5.5, -5},
      {"limAC lm 0", AC0, 32767.5, 32767},
      {"limAC lm 0", AC0, 40000, 32767},
      {"limAC lm 1", AC1, -0.5, 0},
      {"limAC lm 1", AC1, -5.5, 0},
      {"limAC lm 1", AC1, 7.9, 7},
      {"limAC lm 1", AC1, 40000, 32767},
      {"limAC lm 2", AC2, 32767.5, 32767},
      {"limAC lm 3", AC3, 40000, 32767},  // above: no error
  };
  for (const Row &r : rows) EXPECT_EQ(r.f(r.x), r.want) << r.name << "(" << std::to_string(r.x) << ")";
}

// With lm 2 or 3 the upper clamp is decided before lm is looked at: 40000 gives 32767 in the table
// above, while a value that is not over the bound stops the program. 32767.0 is the edge case,
// since it equals the bound and still stops. The DeathTest suffix makes googletest run this suite
// ahead of the ordinary ones.
TEST_F(GteDeathTest, LimACStopsForLm2Or3BelowTheUpperBound) {
  for (int lm : {2, 3})
    for (double x : {32767.0, 0.0, -40000.0}) {
      SCOPED_TRACE("lm " + std::to_string(lm) + " x " + std::to_string(x));
      EXPECT_QUITS(limAC(x, lm), QUIT_GTE, exactly("lm MVMVA argument invalid!\n"));
    }
}

// ---- decoding -----------------------------------------------------------------------

TEST_F(Gte, EachExactCommandWordRunsItsCommandWithItsTraceLine) {
  // The MVMVA rows vary bits 0 to 10. The last one also changes fields: 0x4a4de7ff decodes as sf
  // 1, mx 2, v 3, cv 3, lm 0.
  const struct {
    uint32_t word;
    const char *trace;
  } rows[] = {
      {RTPS, "RTPS: at 0x80012340\n"},        {RTPT, "RTPT : at 0x80012340\n"},
      {NCLIP, "NCLIP: at 0x80012340\n"},      {AVSZ3, "AVSZ3: at 0x80012340\n"},
      {AVSZ4, "AVSZ4: at 0x80012340\n"},      {NCCS, "NCCS: at 0x80012340\n"},
      {0x4a486012, "MVMVA: at 0x80012340\n"}, {0x4a48603f, "MVMVA: at 0x80012340\n"},  // any low bits
      {0x4a4867ff, "MVMVA: at 0x80012340\n"}, {0x4a4de7ff, "MVMVA: at 0x80012340\n"},
  };
  // Each word runs twice from a reset machine, first silent and then traced. With cleared
  // registers RTPS and RTPT meet depth 0 and end early, yet their trace line is still expected.
  for (const auto &r : rows) {
    SCOPED_TRACE(hex(r.word));
    // The previous row leaves debug_flag set to DBG_GTE, so the silent run depends on this reset
    // clearing it.
    machine_reset();
    pc0 = PC;
    EXPECT_EQ(printed([&] { gte_opcode(r.word); }), "") << "trace without debug_flag bit 0x40";
    machine_reset();
    pc0 = PC;
    debug_flag = DBG_GTE;
    EXPECT_EQ(printed([&] { gte_opcode(r.word); }), r.trace);
  }
}

// The low values together cover bits 0 to 10, with 0x400 testing bit 10 alone and 0x7ff setting
// them all.
TEST_F(Gte, MvmvaRunsWhateverItsLowBitsHold) {
  // identity, V0 = (7, 8, 9), cv 3, sf 1: IR = (7, 8, 9) whatever bits 0-10 hold
  for (uint32_t low : {0x000u, 0x012u, 0x03fu, 0x400u, 0x7ffu}) {
    SCOPED_TRACE(hex(low));
    // Without a reset on each pass, IR1 to IR3 would still hold 7, 8 and 9 from the pass before,
    // and a command that did nothing would go unnoticed.
    machine_reset();
    for (auto [r, v] : identity) gte_r2[r] = v;
    gte_r1[0] = pair(7, 8);
    gte_r1[1] = 9;
    gte_opcode(mvmva(1, 0, 0, 3, 0) | low);
    EXPECT_EQ(hex(gte_r1[9]), hex(7));
    EXPECT_EQ(hex(gte_r1[10]), hex(8));
    EXPECT_EQ(hex(gte_r1[11]), hex(9));
  }
}

// Words that must not be taken for a neighbouring command. The expected message is built from the
// table entry and PC, so pc0 has to hold that same address before the call.
TEST_F(GteDeathTest, OtherOptionBitsAreUnknownCommands) {
  for (const UnknownGteCommand &c : unknown_gte_commands) {
    SCOPED_TRACE(hex(c.word));
    pc0 = PC;
    EXPECT_QUITS(gte_opcode(c.word), QUIT_GTE, exactly(unknown_gte_command_message(c, PC)));
  }
}

// ---- RTPS and RTPT --------------------------------------------------------------------

const Regs fifo = {{12, pair(1, 2)}, {13, pair(3, 4)}, {14, pair(5, 6)}, {16, 11},
                   {17, 12},         {18, 13},         {19, 14}};

// The small distinct values in fifo make the push visible. Depths 12, 13, 14 move down to
// registers 16 to 18 and the new depth enters 19; screens (3, 4) and (5, 6) move to 12 and 13 and
// the new point enters 14. A push that shifted the wrong way or twice would leave a different
// number in a named slot.
TEST_F(Gte, Rtps) {
  // S is the rotated vector plus the translation, SZ3 is S3 clamped to 0..65535, and q is H
  // (control 26) over SZ3. The screen point is q times IR1 and IR2 plus the offsets in controls 24
  // and 25, which have 16 fraction bits: 0x18000 is 1.5. D is q times control 27 plus control 28;
  // IR0 is 4096·D clamped to 0..4095 and MAC0 is D·2^24. When SZ3 is 0 there is no q, so those
  // rows list neither screen, MAC nor IR0 and thereby require them to stay as loaded.
  run_table({
      // S = (100, -50, 1000), q = 1000/1000: screen (100, -50), D = 0
      {"identity",
       RTPS,
       fifo + Regs{{0, pair(100, -50)}, {1, 0}},
       identity + Regs{{7, 1000}, {26, 1000}},
       {{9, 100},
        {10, s32(-50)},
        {11, 1000},
        {16, 12},
        {17, 13},
        {18, 14},
        {19, 1000},
        {8, 0},
        {12, pair(3, 4)},
        {13, pair(5, 6)},
        {14, pair(100, -50)},
        {24, 0},
        {25, 100},
        {26, 0},
        {27, 1000}}},
      // q = 500/1000 = 0.5; X = 1.5 + 150 = 151.5, Y = -0.5 - 3 = -3.5; D = 0.5·1:
      // IR0 = 2048, MAC0 = 0.5·2^24
      {"offsets and interpolation",
       RTPS,
       fifo + Regs{{0, pair(300, -6)}, {1, 0}},
       identity + Regs{{7, 1000}, {24, 0x18000}, {25, s32(-0x8000)}, {26, 500}, {27, 1}},
       {{9, 300},
        {10, s32(-6)},
        {11, 1000},
        {16, 12},
        {17, 13},
        {18, 14},
        {19, 1000},
        {8, 2048},
        {12, pair(3, 4)},
        {13, pair(5, 6)},
        {14, pair(151, -3)},
        {24, 0x800000},
        {25, 300},
        {26, 0},
        {27, 1000}}},
      // R11 = 0.5, R12 = 0.25: S1 = 1.5 + 0.25 = 1.75, IR1 = 1; q = 2 projects IR1: SX = 2
      {"fractional matrix projects the truncated IR1",
       RTPS,
       fifo + Regs{{0, pair(3, 1)}, {1, 0}},
       Regs{{0, pair(2048, 1024)}, {2, 0x1000}, {4, 0x1000}, {7, 1000}, {26, 2000}},
       {{9, 1},
        {10, 1},
        {11, 1000},
        {16, 12},
        {17, 13},
        {18, 14},
        {19, 1000},
        {8, 0},
        {12, pair(3, 4)},
        {13, pair(5, 6)},
        {14, pair(2, 2)},
        {24, 0},
        {25, 1},
        {26, 1},
        {27, 1000}}},
      // S1 = 40000 saturates IR1 = 32767; q = 10/1000: X = 327.67 from IR1, not 400
      {"saturated IR1 is projected",
       RTPS,
       fifo + Regs{{0, pair(10000, 0)}, {1, 0}},
       identity + Regs{{5, 30000}, {7, 1000}, {26, 10}, {27, 50}},
       {{9, 0x7fff},
        {10, 0},
        {11, 1000},
        {16, 12},
        {17, 13},
        {18, 14},
        {19, 1000},
        {8, 2048},
        {12, pair(3, 4)},
        {13, pair(5, 6)},
        {14, pair(327, 0)},
        {24, 0x800000},
        {25, 40000},
        {26, 0},
        {27, 1000}}},
      // S3 = 70000: SZ3 = 65535 and q = 65535/65535 (not /70000, which gives 654);
      // D = 200: IR0 = 4095, D·2^24 above 2^31 - 1: MAC0 = 0x80000000
      {"depth saturates and MAC0 out of range",
       RTPS,
       fifo + Regs{{0, pair(700, -700)}, {1, 0}},
       identity + Regs{{7, 70000}, {26, 65535}, {28, 200}},
       {{9, 700},
        {10, s32(-700)},
        {11, 0x7fff},
        {16, 12},
        {17, 13},
        {18, 14},
        {19, 65535},
        {8, 4095},
        {12, pair(3, 4)},
        {13, pair(5, 6)},
        {14, pair(700, -700)},
        {24, 0x80000000},
        {25, 700},
        {26, 0},
        {27, 70000}}},
      // D = -100: IR0 = 0, MAC0 = -100·2^24 = 0x9c000000 (in range, not saturated)
      {"negative MAC0",
       RTPS,
       fifo + Regs{{0, pair(0, 0)}, {1, 0}},
       identity + Regs{{7, 1000}, {26, 1000}, {28, s32(-100)}},
       {{9, 0},
        {10, 0},
        {11, 1000},
        {16, 12},
        {17, 13},
        {18, 14},
        {19, 1000},
        {8, 0},
        {12, pair(3, 4)},
        {13, pair(5, 6)},
        {14, pair(0, 0)},
        {24, 0x9c000000},
        {25, 0},
        {26, 0},
        {27, 1000}}},
      // q = 1: X = -0.5 - 1024 = -1024.5 gives -1024; Y = 2000 - 0.5 gives 1023
      {"screen bounds",
       RTPS,
       fifo + Regs{{0, pair(-1024, 2000)}, {1, 0}},
       identity + Regs{{7, 1000}, {24, s32(-0x8000)}, {25, s32(-0x8000)}, {26, 1000}},
       {{9, s32(-1024)},
        {10, 2000},
        {11, 1000},
        {16, 12},
        {17, 13},
        {18, 14},
        {19, 1000},
        {8, 0},
        {12, pair(3, 4)},
        {13, pair(5, 6)},
        {14, pair(-1024, 1023)},
        {24, 0},
        {25, 0},
        {26, 2000},
        {27, 1000}}},
      // zero matrix, TRZ = 0: IR = saturated translations, SZ3 = 0 ends the command
      {"zero depth ends early",
       RTPS,
       fifo + Regs{{0, pair(100, 100)}, {1, 100}},
       Regs{{5, 40000}, {6, s32(-40000)}, {26, 1000}},
       {{9, 0x7fff}, {10, s32(-0x8000)}, {11, 0}, {16, 12}, {17, 13}, {18, 14}, {19, 0}}},
      // S3 = -5: SZ3 = 0, IR3 = -5, the command ends
      {"negative depth ends early",
       RTPS,
       fifo + Regs{{0, pair(100, 100)}, {1, 100}},
       Regs{{7, s32(-5)}, {26, 1000}},
       {{9, 0}, {10, 0}, {11, s32(-5)}, {16, 12}, {17, 13}, {18, 14}, {19, 0}}},
  });
}

// V0 = (10, 20, 100), V1 = (-30, 40, 200), V2 = (50, -60, 400), identity, H = 200
const Regs three = {{0, pair(10, 20)}, {1, 100}, {2, pair(-30, 40)}, {3, 200}, {4, pair(50, -60)}, {5, 400}};

// RTPT replaces all three screen points and SZ1 to SZ3, and keeps just the old SZ3, as SZ0. It
// differs from RTPS in projecting the raw sums instead of the truncated, saturated IR values, and
// in clamping MAC0 to 0..0xffffffff.
TEST_F(Gte, Rtpt) {
  // The early-end rows fix the order of writes. For each vector the depth is stored first, then
  // tested, then the screen point is stored, so a zero depth in V1 leaves SZ2 = 0 with SXY0
  // already new and SXY1 still (3, 4). IR and MAC are written after the third vector has passed
  // its test, so they stay as loaded in all three rows.
  run_table({
      // q = 2, 1, 0.5: screens (20, 40), (-30, 40), (25, -30); D = 0.5·1
      {"three vectors", RTPT, fifo + three, identity + Regs{{26, 200}, {27, 1}},
       three_projected(2048, 0x800000)},
      // D = 0.5 + 200 = 200.5: IR0 = 4095, MAC0 = 200.5·2^24 = 0xc8800000 (saturated
      // to 32 unsigned bits, unlike RTPS)
      {"MAC0 above 2^31", RTPT, fifo + three, identity + Regs{{26, 200}, {27, 1}, {28, 200}},
       three_projected(4095, 0xc8800000)},
      // D = 0.5 + 300 = 300.5: MAC0 = 0xffffffff; D = 0.5 - 1: MAC0 = 0, IR0 = 0
      {"MAC0 above 2^32", RTPT, fifo + three, identity + Regs{{26, 200}, {27, 1}, {28, 300}},
       three_projected(4095, 0xffffffff)},
      {"negative D", RTPT, fifo + three, identity + Regs{{26, 200}, {27, 1}, {28, s32(-1)}},
       three_projected(0, 0)},
      // S1 = 1.75 is projected unsaturated and untruncated: q = 2 gives 3.5, SX = 3
      {"projects the unsaturated sum",
       RTPT,
       fifo + Regs{{0, pair(3, 1)}, {1, 0}, {2, pair(3, 1)}, {3, 0}, {4, pair(3, 1)}, {5, 0}},
       Regs{{0, pair(2048, 1024)}, {2, 0x1000}, {4, 0x1000}, {7, 1000}, {26, 2000}},
       {{16, 14},
        {17, 1000},
        {18, 1000},
        {19, 1000},
        {12, pair(3, 2)},
        {13, pair(3, 2)},
        {14, pair(3, 2)},
        {8, 0},
        {9, 1},
        {10, 1},
        {11, 1000},
        {24, 0},
        {25, 1},
        {26, 1},
        {27, 1000}}},
      // S1 = 40000, IR1 = 32767, q = 0.01: SX = 400 (RTPS gives 327)
      {"projects past the IR saturation",
       RTPT,
       fifo + Regs{{0, pair(10000, 0)}, {1, 0}, {2, pair(10000, 0)}, {3, 0}, {4, pair(10000, 0)}, {5, 0}},
       identity + Regs{{5, 30000}, {7, 1000}, {26, 10}, {27, 50}},
       {{16, 14},
        {17, 1000},
        {18, 1000},
        {19, 1000},
        {12, pair(400, 0)},
        {13, pair(400, 0)},
        {14, pair(400, 0)},
        {8, 2048},
        {9, 0x7fff},
        {10, 0},
        {11, 1000},
        {24, 0x800000},
        {25, 40000},
        {26, 0},
        {27, 1000}}},
      // V1 has depth 0: SZ0 = old SZ3, SZ1 and SXY0 from V0, SZ2 = 0, nothing more
      {"vector 1 ends early",
       RTPT,
       fifo + three + Regs{{3, 0}},
       identity + Regs{{26, 200}, {27, 1}},
       {{16, 14}, {17, 100}, {12, pair(20, 40)}, {18, 0}}},
      // V0 has depth -5: SZ0 = old SZ3, SZ1 = 0
      {"vector 0 ends early",
       RTPT,
       fifo + three + Regs{{1, s32(-5)}},
       identity + Regs{{26, 200}, {27, 1}},
       {{16, 14}, {17, 0}}},
      // V2 has depth 0: SZ1, SZ2, SXY0, SXY1 new, SZ3 = 0; SXY2, IR and MAC kept
      {"vector 2 ends early",
       RTPT,
       fifo + three + Regs{{5, 0}},
       identity + Regs{{26, 200}, {27, 1}},
       {{16, 14}, {17, 100}, {18, 200}, {19, 0}, {12, pair(20, 40)}, {13, pair(-30, 40)}}},
  });
}

// ---- AVSZ3, AVSZ4, NCLIP ----------------------------------------------------------------

TEST_F(Gte, AveragesAndClip) {
  // AVSZ3 multiplies SZ1 + SZ2 + SZ3 by control 29 scaled by 2^-21, AVSZ4 all four depths by
  // control 30 scaled by 2^-12; the factor 1.0 is thus 1 << 21 for one and 4096 for the other.
  // Both truncate, then clamp OTZ to 0..0xffff and MAC0 to 0..0xffffffff, so a negative average
  // gives 0. Depths are used as whole words: 2000000 would not survive a cut to 16 bits.
  run_table({
      // 2^21·2^-21·(10 + 10 + 10); SZ0 not used
      {"AVSZ3", AVSZ3, {{16, 999}, {17, 10}, {18, 10}, {19, 10}}, {{29, 1 << 21}}, {{7, 30}, {24, 30}}},
      // 1.5·(10 + 20 + 31) = 91.5 (2^-12 would give 24576·61)
      {"AVSZ3 2^-21 scale",
       AVSZ3,
       {{16, 0}, {17, 10}, {18, 20}, {19, 31}},
       {{29, 3 << 20}},
       {{7, 91}, {24, 91}}},
      // 90000: OTZ 65535, MAC0 90000
      {"AVSZ3 above 0xffff",
       AVSZ3,
       {{16, 0}, {17, 30000}, {18, 30000}, {19, 30000}},
       {{29, 1 << 21}},
       {{7, 0xffff}, {24, 90000}}},
      // 2^30·2^-21 = 512; 512·5859375 = 3000000000
      {"AVSZ3 MAC0 above 2^31",
       AVSZ3,
       {{16, 0}, {17, 2000000}, {18, 2000000}, {19, 1859375}},
       {{29, 1 << 30}},
       {{7, 0xffff}, {24, 3000000000u}}},
      {"AVSZ3 negative", AVSZ3, {{17, 10}, {18, 10}, {19, 10}}, {{29, s32(-(1 << 21))}}, {{7, 0}, {24, 0}}},
      {"AVSZ4", AVSZ4, {{16, 10}, {17, 10}, {18, 10}, {19, 10}}, {{30, 4096}}, {{7, 40}, {24, 40}}},
      // 0.5·(1 + 2 + 3 + 5) = 5.5
      {"AVSZ4 truncates", AVSZ4, {{16, 1}, {17, 2}, {18, 3}, {19, 5}}, {{30, 2048}}, {{7, 5}, {24, 5}}},
      {"AVSZ4 negative",
       AVSZ4,
       {{16, 10}, {17, 10}, {18, 10}, {19, 10}},
       {{30, s32(-4096)}},
       {{7, 0}, {24, 0}}},
      // (0,0) (10,0) (0,10): 10·10 = 100; mirrored in x: -100; collinear: 0
      {"NCLIP", NCLIP, {{12, pair(0, 0)}, {13, pair(10, 0)}, {14, pair(0, 10)}}, {}, {{24, 100}}},
      {"NCLIP mirror",
       NCLIP,
       {{12, pair(0, 0)}, {13, pair(-10, 0)}, {14, pair(0, 10)}},
       {},
       {{24, s32(-100)}}},
      {"NCLIP collinear", NCLIP, {{12, pair(0, 0)}, {13, pair(1, 1)}, {14, pair(2, 2)}}, {}, {{24, 0}}},
      // 2^30 + 1073676289 + 2^30 + 1073709056 + 1073709056 - 2^30 = 4294836225
      {"NCLIP wraps",
       NCLIP,
       {{12, pair(-32768, -32768)}, {13, pair(32767, -32768)}, {14, pair(-32768, 32767)}},
       {},
       {{24, 0xfffe0001}}},
  });
}

// ---- MVMVA -------------------------------------------------------------------------------

const Regs v0 = {{0, pair(100, -200)}, {1, 300}};

// MAC1 to MAC3 get the sums clamped to unsigned 32 bits, so -200 shows as 0, whatever sf says. IR
// gets the sum itself for sf 1 or 4096 times it for sf 0, then limited according to lm. A sum of 5
// with sf 0 therefore gives MAC1 = 5 and IR1 = 20480.
TEST_F(Gte, Mvmva) {
  // The cv 0, 1 and 2 rows set no matrix register, so the product is zero and the results are the
  // selected translation alone. The mx 1 and mx 2 rows do the reverse: cv 3 adds nothing, and one
  // or two non-zero elements show which row and column a control half feeds.
  run_table({
      {"mx 0 v 0 cv 3 sf 1 lm 0",
       mvmva(1, 0, 0, 3, 0),
       v0,
       identity,
       {{25, 100}, {26, 0}, {27, 300}, {9, 100}, {10, s32(-200)}, {11, 300}}},
      // sf 0: 4096·(100, -200, 300) saturates
      {"sf 0",
       mvmva(0, 0, 0, 3, 0),
       v0,
       identity,
       {{25, 100}, {26, 0}, {27, 300}, {9, 0x7fff}, {10, s32(-0x8000)}, {11, 0x7fff}}},
      {"lm 1",
       mvmva(1, 0, 0, 3, 1),
       v0,
       identity,
       {{25, 100}, {26, 0}, {27, 300}, {9, 100}, {10, 0}, {11, 300}}},
      {"bit 10 is not lm",
       mvmva(1, 0, 0, 3, 0) | 0x400,
       v0,
       identity,
       {{25, 100}, {26, 0}, {27, 300}, {9, 100}, {10, s32(-200)}, {11, 300}}},
      // R11 = R22 = 0.5: 1.5 and -1.5 truncate to 1 and -1
      {"truncation toward zero",
       mvmva(1, 0, 0, 3, 0),
       {{0, pair(3, -3)}, {1, 0}},
       {{0, 0x800}, {2, 0x800}},
       {{25, 1}, {26, 0}, {27, 0}, {9, 1}, {10, s32(-1)}, {11, 0}}},
      // T = (RBK, BBK, GBK)
      {"cv 1",
       mvmva(1, 0, 0, 1, 0),
       v0,
       {{13, 1}, {14, 2}, {15, 3}},
       {{25, 1}, {26, 3}, {27, 2}, {9, 1}, {10, 3}, {11, 2}}},
      // T = (RFC, BFC, GFC)
      {"cv 2",
       mvmva(1, 0, 0, 2, 0),
       v0,
       {{21, 4}, {22, 5}, {23, 6}},
       {{25, 4}, {26, 6}, {27, 5}, {9, 4}, {10, 6}, {11, 5}}},
      // low halves only: 5, 7, -2
      {"cv 0 low halves",
       mvmva(1, 0, 0, 0, 0),
       v0,
       {{5, 0x10005}, {6, 0xffff0007}, {7, 0x1fffe}},
       {{25, 5}, {26, 7}, {27, 0}, {9, 5}, {10, 7}, {11, s32(-2)}}},
      // sf 0: IR = 4096·T = (20480, 28672, -8192), MAC the scaled sums
      {"cv 0 sf 0",
       mvmva(0, 0, 0, 0, 0),
       v0,
       {{5, 5}, {6, 7}, {7, s32(-2)}},
       {{25, 5}, {26, 7}, {27, 0}, {9, 20480}, {10, 28672}, {11, s32(-8192)}}},
      // only LG1 (control half 35) = 4096: row 1 is (LR1, LG1, LB1), so IR1 = VY
      {"mx 2 column by column",
       mvmva(1, 2, 0, 3, 0),
       {{0, pair(0, 10)}, {1, 0}},
       {{17, 0x10000000}},
       {{25, 10}, {26, 0}, {27, 0}, {9, 10}, {10, 0}, {11, 0}}},
      // LR2 (half 33) = 4096 sits in row 2 column 1
      {"mx 2 row 2",
       mvmva(1, 2, 0, 3, 0),
       {{0, pair(10, 0)}, {1, 0}},
       {{16, 0x10000000}},
       {{25, 0}, {26, 10}, {27, 0}, {9, 0}, {10, 10}, {11, 0}}},
      // L12 = 0.5, L31 = -1; V1 = (7, 6, 0): (3, 0, -7)
      {"mx 1 v 1",
       mvmva(1, 1, 1, 3, 0),
       {{2, pair(7, 6)}, {3, 0}},
       {{8, pair(0, 2048)}, {11, pair(-4096, 0)}},
       {{25, 3}, {26, 0}, {27, 0}, {9, 3}, {10, 0}, {11, s32(-7)}}},
      {"v 2",
       mvmva(1, 0, 2, 3, 0),
       {{4, pair(-2, 3)}, {5, 0xffff0010}},
       identity,
       {{25, 0}, {26, 3}, {27, 16}, {9, s32(-2)}, {10, 3}, {11, 16}}},
      // v 3: the low halves of IR1..IR3
      {"v 3",
       mvmva(1, 0, 3, 3, 0),
       {{9, 0x1234fffe}, {10, 0xffff0003}, {11, 0x10}},
       identity,
       {{25, 0}, {26, 3}, {27, 16}, {9, s32(-2)}, {10, 3}, {11, 16}}},
      // lm 2 with a component above 0x7fff only: no error
      {"lm 2 above the bound",
       mvmva(0, 0, 0, 3, 2),
       {{0, pair(10, 20)}, {1, 30}},
       identity,
       {{25, 10}, {26, 20}, {27, 30}, {9, 0x7fff}, {10, 0x7fff}, {11, 0x7fff}}},
  });
}

// Shows MAC1-3 and IR1-3 after the stop message, from inside the ending program.
void show_registers() {
  // Must use the same output as the stop message, because the test matches both as one text. %08x
  // keeps untouched pattern words recognisable, such as 5a5a0019 for MAC1.
  printf("MAC %08x %08x %08x IR %08x %08x %08x\n", gte_r1[25], gte_r1[26], gte_r1[27], gte_r1[9], gte_r1[10],
         gte_r1[11]);
}

// The printed registers show how far the command got. A bad mx stops before any write, so the
// pattern is intact. A bad sf stops after all three MAC words are stored (10, 0, 0) but before
// IR1. A bad lm is found one component at a time: with sf 1, IR1 = 10 already stops, while with sf
// 0 IR1 = 40960 is clamped and stored, and IR2 stops.
TEST_F(GteDeathTest, MvmvaFieldErrorsAndWhatTheyWroteFirst) {
  const struct {
    uint32_t word;
    const char *message;
  } rows[] = {
      {mvmva(1, 3, 0, 3, 0),
       "mx MVMVA argument invalid!\n"
       "MAC 5a5a0019 5a5a001a 5a5a001b IR 5a5a0009 5a5a000a 5a5a000b\n"},
      {mvmva(2, 0, 0, 3, 0),
       "sf MVMVA argument invalid!\n"
       "MAC 0000000a 00000000 00000000 IR 5a5a0009 5a5a000a 5a5a000b\n"},
      {mvmva(3, 0, 0, 3, 1),
       "sf MVMVA argument invalid!\n"
       "MAC 0000000a 00000000 00000000 IR 5a5a0009 5a5a000a 5a5a000b\n"},
      // sf 0: IR1 = 40960 is above 0x7fff and stored; IR2 = 0 stops
      {mvmva(0, 0, 0, 3, 2),
       "lm MVMVA argument invalid!\n"
       "MAC 0000000a 00000000 00000000 IR 00007fff 5a5a000a 5a5a000b\n"},
      {mvmva(1, 0, 0, 3, 3),
       "lm MVMVA argument invalid!\n"
       "MAC 0000000a 00000000 00000000 IR 5a5a0009 5a5a000a 5a5a000b\n"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(hex(r.word));
    // load reads just data and control, so the name, word and changed list are placeholders. V0 =
    // (10, 0, 0) makes the first component differ from the other two.
    load({"", 0, {{0, pair(10, 0)}, {1, 0}}, identity, {}});
    // The handler is registered inside the tested statement and ahead of gte_opcode, since that
    // call is not expected to return.
    EXPECT_QUITS(
        {
          at_quit(show_registers);
          gte_opcode(r.word);
        },
        QUIT_GTE, exactly(r.message));
  }
}

// ---- NCCS ----------------------------------------------------------------------------------

const Regs rgb_fifo = {{20, 0x04030201}, {21, 0x08070605}, {22, 0x0c0b0a09}};

// The light matrix turns V0 into l; the colour matrix times l, plus the background, gives i,
// clamped to 0..32767 with 4096 as 1.0. Then p = i·colour/4096, MAC is 16·p truncated, IR takes it
// in its low half, and the new FIFO word holds p clamped to bytes below the CODE byte of register
// 6. For full intensity and R = 255, p is 255 and MAC1 is 4080.
TEST_F(Gte, Nccs) {
  // The second row also shows that l is not clamped at zero: l3 = -3000 plus a background of 4096
  // gives iB = 1096, and blue 50 becomes 13. A clamped l3 would leave iB = 4096 and blue at 50. In
  // the extremes row the background is read as a signed whole word, so 0x7fffffff saturates to
  // 32767 and 0x80000000 falls to 0.
  run_table({
      // zero matrices, background 1: iR = iG = iB = 4096, p = (255, 128, 64); IR = 16·p in the
      // low halves only, FIFO pushed with CODE 0x2c
      {"background only",
       NCCS,
       rgb_fifo + Regs{{0, pair(100, 200)},
                       {1, 300},
                       {6, 0x2c4080ff},
                       {9, 0xffff8001},
                       {10, 0xffff8002},
                       {11, 0x11110000}},
       {{13, 1}, {14, 1}, {15, 1}},
       {{9, 0xffff0ff0},
        {10, 0xffff0800},
        {11, 0x11110400},
        {20, 0x08070605},
        {21, 0x0c0b0a09},
        {22, 0x2c4080ff},
        {25, 4080},
        {26, 2048},
        {27, 1024}}},
      // L11 = 1, L22 = 0.5, L33 = -1, V0 = (1000, 2000, 3000): l = (1000, 1000, -3000).
      // Rows LR = (1,0,0), LG = (0,0.5,0), LB = (0,0,1), BBK = 1: i = (1000, 500, 1096).
      // RGB (200, 100, 50): p = (48.83, 12.21, 13.38), 16·p = (781.25, 195.31, 214.06)
      {"light and colour matrices",
       NCCS,
       rgb_fifo + Regs{{0, pair(1000, 2000)}, {1, 3000}, {6, 0x073264c8}, {9, 0}, {10, 0}, {11, 0}},
       {{8, 0x1000}, {10, 0x800}, {12, pair(-4096, 0)}, {16, 0x1000}, {18, 0x800}, {20, 0x1000}, {15, 1}},
       {{9, 781},
        {10, 195},
        {11, 214},
        {20, 0x08070605},
        {21, 0x0c0b0a09},
        {22, 0x070d0c30},
        {25, 781},
        {26, 195},
        {27, 214}}},
      // RBK = 8: iR = 32767, pR = 32767·255/4096 = 2039.9 gives R = 255 and 16·pR = 32639.0;
      // GBK = -1: iG = 0
      {"large and negative intensities",
       NCCS,
       rgb_fifo + Regs{{0, 0}, {1, 0}, {6, 0x00ffffff}, {9, 0}, {10, 0}, {11, 0}},
       {{13, 8}, {14, s32(-1)}},
       {{9, 32639},
        {10, 0},
        {11, 0},
        {20, 0x08070605},
        {21, 0x0c0b0a09},
        {22, 0x000000ff},
        {25, 32639},
        {26, 0},
        {27, 0}}},
      // whole-word backgrounds at the ends of the range; R = 16: pR = 32767/256 = 127.99
      {"background extremes",
       NCCS,
       rgb_fifo + Regs{{0, 0}, {1, 0}, {6, 0x00101010}, {9, 0}, {10, 0}, {11, 0}},
       {{13, 0x7fffffff}, {14, 0x80000000}},
       {{9, 2047},
        {10, 0},
        {11, 0},
        {20, 0x08070605},
        {21, 0x0c0b0a09},
        {22, 0x0000007f},
        {25, 2047},
        {26, 0},
        {27, 0}}},
      // only the blue row lights: L11 = 1 gives l1 = VX0 = 100, LB1 = 1 gives iB = 100 (iR = iG = 0);
      // B = 255: pB = 100·255/4096 = 6.23, 16·pB = 99.6
      {"blue row alone",
       NCCS,
       rgb_fifo + Regs{{0, pair(100, 0)}, {1, 0}, {6, 0xffffffff}, {9, 0}, {10, 0}, {11, 0}},
       {{8, 0x1000}, {19, 0x1000}},
       {{9, 0},
        {10, 0},
        {11, 99},
        {20, 0x08070605},
        {21, 0x0c0b0a09},
        {22, 0xff060000},
        {25, 0},
        {26, 0},
        {27, 99}}},
  });
}

}  // namespace
