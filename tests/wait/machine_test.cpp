// The demos with and without the skip of waiting loops: the whole machine
// (RAM, the register page, the CPU with its delay-slot state and count, the
// GTE, VRAM) hashed after the same frames is the same, and the skip did
// skip.
#include "driver/machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "gte/gte.h"
#include "tests/support/demo_run.h"
#include "tests/support/machine_hash.h"

namespace {

struct Demo {
  const char *name, *exe;
  std::vector<int> frames;  // where the machine is hashed, ascending
};

const Demo demos[] = {
    {"cube", CUBE_EXE, {37, 600, 1200}},
    {"sprites", SPRITES_EXE, {37, 600, 1200}},
    {"fractal", FRACTAL_EXE, {37, 420}},  // its first picture is done at 390
};

void PrintTo(const Demo &d, std::ostream *os) { *os << d.name; }

class Demos : public ::testing::TestWithParam<Demo> {
 protected:
  static void SetUpTestSuite() { initglstuff(); }
  void TearDown() override { wait_skip = true; }

  // The hashes at the demo's frame counts, with the skip on or off; sets skipped_.
  std::vector<uint64_t> run(bool skip) {
    machine_reset();
    EXPECT_TRUE(demo_start(OUR_FIRMWARE, GetParam().exe));
    wait_skip = skip;
    std::vector<uint64_t> hashes = hashes_at_frames(GetParam().frames);
    skipped_ = wait_skipped;
    return hashes;
  }

  uint64_t skipped_ = 0;
};

TEST_P(Demos, SameMachineWithAndWithoutTheSkip) {
  std::vector<uint64_t> exact = run(false);
  EXPECT_EQ(skipped_, 0u);
  std::vector<uint64_t> skipping = run(true);
  EXPECT_GT(skipped_, 0u);
  for (size_t i = 0; i < exact.size(); i++)
    EXPECT_EQ(skipping[i], exact[i]) << "after " << GetParam().frames[i] << " frames";
  printf("%s: %llu of %llu instructions skipped\n", GetParam().name,
         static_cast<unsigned long long>(skipped_), static_cast<unsigned long long>(nstp));
}

INSTANTIATE_TEST_SUITE_P(Wait, Demos, ::testing::ValuesIn(demos),
                         [](const ::testing::TestParamInfo<Demo> &i) { return std::string(i.param.name); });

}  // namespace
