// Loops that only wait: which are skipped and which are not, and that the
// machine after a run is the same, to the last byte, with the skip and
// without it.
#include <cstring>
#include <functional>
#include <vector>

#include "cpu/cpu.h"
#include "driver/frame.h"
#include "testing.h"
#include "tests/support/mips_encode.h"

namespace {

using namespace mips;

constexpr uint32_t HEAD = 0x80001000;  // where each loop starts
constexpr uint32_t WORD = 0x80002000;  // the word it polls
constexpr uint32_t BACK3 = 0xfffd;     // a branch at HEAD + 8 back to HEAD
constexpr uint32_t T0 = 8, T1 = 9, T2 = 10, T3 = 11, A0 = 4, S0 = 16;

// Everything the CPU and the memory map hold.
std::vector<uint32_t> machine_state() {
  std::vector<uint32_t> s(RAM32, RAM32 + sizeof RAM32 / 4);
  s.insert(s.end(), HRM32, HRM32 + sizeof HRM32 / 4);
  s.insert(s.end(), gpr, gpr + 32);
  s.insert(s.end(), cp0, cp0 + 32);
  for (uint32_t v : {HI, LO, pc0, oc, na, nb, nc, nstp, saute, cacamode, static_cast<uint32_t>(V_Count)})
    s.push_back(v);
  return s;
}

struct Loop {
  const char *name;
  std::vector<uint32_t> body;  // at start
  std::function<void()> setup;
  bool skipped;
  uint32_t start = HEAD;
};

void place(uint32_t addr, const std::vector<uint32_t> &words) {
  for (uint32_t w : words) {
    RAM32[(addr & 0x1fffff) >> 2] = w;
    addr += 4;
  }
}

void polls(uint32_t word_value) {  // a0 at WORD, which holds word_value; t1 the same
  gpr[A0] = WORD;
  RAM32[(WORD & 0x1fffff) >> 2] = word_value;
  gpr[T1] = word_value;
}

const Loop loops[] = {
    {"word_wait", {lw(T0, 0, A0), NOP, beq(T0, T1, BACK3), NOP}, [] { polls(5); }, true},
    {"flag_with_alu", {lbu(T0, 0, A0), andi(T2, T0, 1), bne(T2, 0, BACK3), NOP}, [] { polls(1); }, true},
    {"halfword_jump", {lhu(T0, 2, A0), NOP, j(HEAD), NOP}, [] { polls(0x12345678); }, true},
    {"branch_on_sign", {lw(T0, 0, A0), NOP, bltz(T0, BACK3), NOP}, [] { polls(0x80000000); }, true},
    {"store_in_body", {lw(T0, 0, A0), sw(T0, 4, A0), beq(T0, T1, BACK3), NOP}, [] { polls(5); }, false},
    {"pad_buffer",
     {lw(T0, 0, A0), NOP, beq(T0, T1, BACK3), NOP},
     [] {
       polls(0xffffffff);
       pad_buf = static_cast<int32_t>(WORD & 0x1fffff);
     },
     false},
    {"pad_buffer_byte",
     {lbu(T0, 3, A0), NOP, beq(T0, T1, BACK3), NOP},
     [] {
       polls(0);
       pad_buf = static_cast<int32_t>(WORD & 0x1fffff);
     },
     false},
    {"counter_under_cd_flag",  // each read advances it; t2 is cleared again
     {lw(T2, 0, A0), NOP, j(HEAD), addu(T2, 0, 0)},
     [] {
       polls(1);
       V_Count = static_cast<int32_t>((WORD & 0x1fffff) >> 2);
       cacamode = 1;
     },
     false},
    {"counter_without_cd_flag",
     {lw(T0, 0, A0), NOP, bne(T0, 0, BACK3), NOP},
     [] {
       polls(1);
       V_Count = static_cast<int32_t>((WORD & 0x1fffff) >> 2);
     },
     true},
    {"register_page",  // the DMA's busy bit: a transfer ends such a loop
     {lw(T0, 0, A0), NOP, beq(T0, T1, BACK3), NOP},
     [] {
       gpr[A0] = 0x1f8010a8;
       gpr[T1] = 0;
     },
     false},
    {"scratchpad", {lw(T0, 0, A0), NOP, beq(T0, T1, BACK3), NOP}, [] { gpr[A0] = 0x1f800000; }, false},
    {"register_changes", {lw(T0, 0, A0), addiu(T3, T3, 1), beq(T0, T1, BACK3), NOP}, [] { polls(5); }, false},
    {"base_register_written",
     {lw(T0, 0, A0), addiu(A0, A0, 0), beq(T0, T1, BACK3), NOP},
     [] { polls(5); },
     false},
    {"multiply", {lw(T0, 0, A0), mult(T0, T0), beq(T0, T1, BACK3), NOP}, [] { polls(5); }, false},
    {"linking_branch", {lw(T0, 0, A0), NOP, bgezal(T0, BACK3), NOP}, [] { polls(5); }, false},
    {"trace_bit",
     {lw(T0, 0, A0), NOP, beq(T0, T1, BACK3), NOP},
     [] {
       polls(5);
       debug_flag = DBG_DMA;
     },
     false},
    // its body runs past RAM's end, where the CPU's fetch wraps to RAM's
    // start: it runs as the CPU runs it, is not skipped (its body is not in
    // one piece), and nothing past RAM is read
    {"across_the_end_of_ram",
     {lw(T0, 0, A0), NOP},
     [] {
       polls(5);
       place(0x80000000, {beq(T0, T1, BACK3), NOP});  // fetched at 0x80200000 and on
     },
     false,
     0x801ffff8},
};

class Wait : public Machine, public ::testing::WithParamInterface<Loop> {
 protected:
  void TearDown() override { wait_skip = true; }

  // The loop from the start state, for two frames of n instructions.
  std::vector<uint32_t> run(bool skip, int32_t n) {
    machine_reset();
    wait_skip = skip;
    place(GetParam().start, GetParam().body);
    GetParam().setup();
    pc0 = GetParam().start;
    ncyc = n;
    run_frame();
    run_frame();
    return machine_state();
  }
};

TEST_P(Wait, SameMachineWithAndWithoutTheSkip) {
  std::vector<uint32_t> exact = run(false, 100007);
  EXPECT_EQ(wait_skipped, 0u);
  std::vector<uint32_t> skipping = run(true, 100007);
  if (GetParam().skipped)
    EXPECT_GT(wait_skipped, 2u * (100007 - STOP_CHECK_INTERVAL - 40));
  else
    EXPECT_EQ(wait_skipped, 0u);
  ASSERT_EQ(skipping.size(), exact.size());
  for (size_t i = 0; i < exact.size(); i++)
    ASSERT_EQ(skipping[i], exact[i]) << "word " << i << " of the machine's state differs";
  EXPECT_EQ(nstp, 2u * 100007);
}

void PrintTo(const Loop &l, std::ostream *os) { *os << l.name; }

INSTANTIATE_TEST_SUITE_P(Loops, Wait, ::testing::ValuesIn(loops),
                         [](const ::testing::TestParamInfo<Loop> &i) { return std::string(i.param.name); });

class WaitFrames : public Machine {
 protected:
  void TearDown() override { wait_skip = true; }
};

// A loop that the frame's end ends: the program waits for the vblank
// counter to change, counts the frame in s0 and waits again; 50 frames of
// 100000 instructions give the same machine either way, having counted the
// first 49 frame ends (the 50th is seen in the next frame).
TEST_F(WaitFrames, TheFrameEndEndsTheWait) {
  auto frames = [](bool skip) {
    machine_reset();
    wait_skip = skip;
    V_Count = static_cast<int32_t>((WORD & 0x1fffff) >> 2);
    gpr[A0] = WORD;
    place(HEAD, {lw(T1, 0, A0),                                // the counter now
                 lw(T0, 0, A0), NOP, beq(T0, T1, BACK3), NOP,  // wait for the next value
                 addiu(S0, S0, 1), j(HEAD), NOP});
    pc0 = HEAD;
    ncyc = 100000;
    for (int f = 0; f < 50; f++) run_frame();
    return machine_state();
  };
  std::vector<uint32_t> exact = frames(false);
  uint32_t counted = gpr[S0];
  std::vector<uint32_t> skipping = frames(true);
  EXPECT_GT(wait_skipped, 50u * (100000 - STOP_CHECK_INTERVAL - 40));
  EXPECT_EQ(counted, 49u);
  EXPECT_TRUE(skipping == exact);
}

// The loop's code is looked at again when it changes: a wait turned into a
// loop with a store is no longer skipped, and the machine is the same.
TEST_F(WaitFrames, ChangedCodeIsLookedAtAgain) {
  auto twice = [](bool skip) {
    machine_reset();
    wait_skip = skip;
    polls(5);
    place(HEAD, {lw(T0, 0, A0), NOP, beq(T0, T1, BACK3), NOP});
    pc0 = HEAD;
    ncyc = 50000;
    run_frame();
    uint64_t first = wait_skipped;
    place(HEAD + 4, {sw(T0, 4, A0)});
    run_frame();
    return std::make_pair(machine_state(), wait_skipped - first);
  };
  auto exact = twice(false);
  auto skipping = twice(true);
  EXPECT_GT(wait_skipped, 30000u);
  EXPECT_EQ(skipping.second, 0u);  // after the change
  EXPECT_TRUE(skipping.first == exact.first);
}

}  // namespace
