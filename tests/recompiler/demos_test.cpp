// The demos on the recompiler and on the interpreter: the whole machine (RAM,
// the register page, the CPU with its delay-slot state and count, the GTE,
// VRAM) hashed after the same frames is the same, and translated code ran.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "driver/machine.h"
#include "driver/state.h"
#include "gte/gte.h"
#include "tests/support/demo_run.h"
#include "tests/support/machine_hash.h"

namespace {

struct Demo {
  const char *name, *exe;
  std::vector<int> frames;  // where the machine is hashed, ascending
};

const Demo demos[] = {
    {"cube", CUBE_EXE, {37, 300}},
    {"sprites", SPRITES_EXE, {37, 300}},
    {"fractal", FRACTAL_EXE, {37, 300}},
};

void PrintTo(const Demo &d, std::ostream *os) { *os << d.name; }

class Demos : public ::testing::TestWithParam<Demo> {
 protected:
  static void SetUpTestSuite() { initglstuff(); }
  void TearDown() override { cpu = &interpreter; }

  // The hashes at the demo's frame counts on the backend.
  std::vector<uint64_t> run(const cpu_backend &backend) {
    machine_reset();
    EXPECT_TRUE(demo_start(OUR_FIRMWARE, GetParam().exe));
    cpu = &backend;
    std::vector<uint64_t> hashes = hashes_at_frames(GetParam().frames);
    cpu = &interpreter;
    return hashes;
  }
};

TEST_P(Demos, SameMachineOnTheRecompiler) {
  std::vector<uint64_t> want = run(interpreter);
  std::vector<uint64_t> got = run(recompiler);
  for (size_t i = 0; i < want.size(); i++)
    EXPECT_EQ(got[i], want[i]) << "after " << GetParam().frames[i] << " frames; repro: tixa --cpu=recompiler "
                               << GetParam().exe << " against --cpu=interpreter";
  EXPECT_GT(recompiler_blocks(), 0u) << "no block was translated";
  printf("%s: %u blocks translated\n", GetParam().name, recompiler_blocks());
}

// A loaded state brings other code into RAM: what was translated from the
// program that ran before must not run in its place. The two programs hold
// different code at the same addresses.
TEST(RecompilerStates, ALoadedStateDropsTranslatedCode) {
  initglstuff();
  constexpr int FRAMES = 3;
  machine_reset();
  ASSERT_TRUE(demo_start(OUR_FIRMWARE, STEP1_EXE));
  demo_frames(FRAMES);
  const std::vector<uint8_t> step1 = state_bytes();
  std::string why;

  machine_reset();
  ASSERT_TRUE(state_from_bytes(step1.data(), step1.size(), why)) << why;
  demo_frames(FRAMES);
  const uint64_t want = machine_hash();

  machine_reset();
  ASSERT_TRUE(demo_start(OUR_FIRMWARE, STEP3_EXE));
  cpu = &recompiler;
  demo_frames(FRAMES);
  ASSERT_GT(recompiler_blocks(), 0u) << "the other program's code was not translated";
  ASSERT_TRUE(state_from_bytes(step1.data(), step1.size(), why)) << why;
  demo_frames(FRAMES);
  cpu = &interpreter;
  EXPECT_EQ(machine_hash(), want) << "code translated before the load ran after it";
}

INSTANTIATE_TEST_SUITE_P(Recompiler, Demos, ::testing::ValuesIn(demos),
                         [](const ::testing::TestParamInfo<Demo> &i) { return std::string(i.param.name); });

}  // namespace
