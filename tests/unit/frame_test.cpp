// One frame of the frame loop (run_frame): exactly ncyc instructions, across
// the slices in which a stop request is looked at, then the guest's vblank
// counter; a stop request ends the program before the next slice.
#include "driver/frame.h"

#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "testing.h"
#include "tests/support/mips_encode.h"

namespace {

using namespace mips;

// The start-up state with a loop of one branch and its delay slot at pc0.
void start() {
  machine_reset();
  RAM32[0x1000 >> 2] = beq(ZERO, ZERO, 0xffff);
  RAM32[0x1004 >> 2] = NOP;
  pc0 = 0x80001000;
}

class Frame : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    start();
  }
};
using FrameDeathTest = Frame;

constexpr int32_t SLICE = STOP_CHECK_INTERVAL;
constexpr int32_t COUNTER = 0x2000;  // word index of the vblank counter in these tests

TEST_F(Frame, RunsExactlyTheFramesInstructionsThenAdvancesTheCounter) {
  const struct {
    int32_t ncyc;
    uint32_t instructions;
  } rows[] = {
      {0, 0},
      {-7, 0},
      {1, 1},
      {SLICE - 1, SLICE - 1},
      {SLICE, SLICE},
      {SLICE + 1, SLICE + 1},
      {3 * SLICE + 5, 3 * SLICE + 5},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE("ncyc " + std::to_string(r.ncyc));
    start();
    V_Count = COUNTER;
    RAM32[COUNTER] = 41;
    ncyc = r.ncyc;
    run_frame();
    EXPECT_EQ(nstp, r.instructions);
    EXPECT_EQ(hex(pc0), hex(r.instructions % 2 ? 0x80001004 : 0x80001000)) << "the loop's next instruction";
    EXPECT_EQ(RAM32[COUNTER], 42u) << "the counter advances once per frame";
  }
}

TEST_F(Frame, CounterOutsideRamIsLeftAlone) {
  for (int32_t index : {-1, 0x80000, 0x200000}) {
    SCOPED_TRACE("V_Count " + hex(static_cast<uint32_t>(index)));
    start();
    RAM32[RAM_SIZE / 4] = 0x5a5a5a5a;  // the spare word after RAM
    V_Count = index;
    ncyc = 10;
    run_frame();
    EXPECT_EQ(hex(RAM32[RAM_SIZE / 4]), hex(0x5a5a5a5a));
    EXPECT_EQ(hex(RAM32[0]), hex(0));
  }
}

// A backend that only counts: the slices the frame asks for, and a stop
// request set while the slice numbered stop_in runs (as a signal would).
std::vector<int32_t> slices;
size_t stop_in;
void count_slice(int32_t n) {
  slices.push_back(n);
  nstp += static_cast<uint32_t>(n);
  if (slices.size() == stop_in) stop_requested = 1;
}
const cpu_backend counter = {"counter", count_slice};

TEST_F(Frame, AFrameIsRunInSlicesOfTheStopCheckInterval) {
  const cpu_backend *saved = cpu;
  cpu = &counter;
  wait_skip = false;  // the counter runs no loop
  slices.clear();
  stop_in = 0;
  ncyc = 2 * SLICE + 5;
  run_frame();
  cpu = saved;
  wait_skip = true;
  EXPECT_EQ(slices, (std::vector<int32_t>{SLICE, SLICE, 5}));
  EXPECT_EQ(nstp, static_cast<uint32_t>(2 * SLICE + 5));
}

struct StopCase {
  const char *what;
  size_t stop_in;  // 0: set before the frame
  int32_t ncyc;
  const char *report;
};
const StopCase *stop_case;

TEST_F(FrameDeathTest, StopRequestEndsTheProgramBeforeTheNextSlice) {
  const StopCase rows[] = {
      {"set before the frame: nothing runs", 0, 4 * SLICE, "stopped after 0 slices, counter 0\n"},
      {"a signal during the second slice", 2, 4 * SLICE, "stopped after 2 slices, counter 0\n"},
      {"during the last slice: no counter, no frame", 3, 2 * SLICE + 1,
       "stopped after 3 slices, counter 0\n"},
  };
  for (const StopCase &r : rows) {
    SCOPED_TRACE(r.what);
    stop_case = &r;
    auto run = [] {
      at_quit([] { printf("stopped after %zu slices, counter %u\n", slices.size(), RAM32[COUNTER]); });
      cpu = &counter;
      wait_skip = false;  // in the child only: the counter runs no loop
      stop_in = stop_case->stop_in;
      stop_requested = stop_in == 0;
      ncyc = stop_case->ncyc;
      V_Count = COUNTER;
      run_frame();
      printf("the frame ended\n");
    };
    EXPECT_QUITS(run(), QUIT_DONE, exactly(r.report));
  }
}

}  // namespace
