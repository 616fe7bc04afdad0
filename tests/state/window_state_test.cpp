// A loaded state's display mode under a real X server (with_xvfb.sh): the
// window left is the one the loaded mode shows, as xwininfo sees it.
#include <gtest/gtest.h>

#include <cstdio>
// GCC 12 warns of libstdc++'s own regex states under the sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "driver/init.h"
#include "driver/machine.h"
#include "driver/state.h"
#include "gpu/gpu.h"

namespace {

struct Window {
  std::string id, size;  // size: "WxH"
};

// The emulator windows on the screen, as xwininfo lists them.
std::vector<Window> tixa_windows() {
  std::vector<Window> found;
  FILE *p = popen("xwininfo -root -children 2>/dev/null", "r");
  if (!p) return found;
  static const std::regex row(R"(^\s*(0x[0-9a-f]+) "Tixa -- [^"]*".*\s(\d+x\d+)[+-]\d+[+-]\d+)");
  char line[512];
  std::cmatch m;
  while (fgets(line, sizeof line, p))
    if (std::regex_search(line, m, row)) found.push_back({m[1].str(), m[2].str()});
  pclose(p);
  return found;
}

std::vector<std::string> sizes(const std::vector<Window> &w) {
  std::vector<std::string> s;
  for (const Window &x : w) s.push_back(x.size);
  return s;
}

constexpr int NONE = -1;  // no display mode set

struct Case {
  const char *name;
  int saved, current;  // the display mode in the state and before the load
  std::vector<std::string> windows;
};

const Case cases[] = {
    {"other_mode", 0x01, 0x25, {"320x240"}}, {"back", 0x25, 0x01, {"320x480"}},
    {"width_368", 0x4a, 0x01, {"368x240"}},  {"no_window_before", 0x01, NONE, {"320x240"}},
    {"no_mode_saved", NONE, 0x01, {}},       {"same_mode", 0x25, 0x25, {"320x480"}},
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class LoadedMode : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { initall(); }
  void TearDown() override { machine_reset(); }  // closes the window
};

TEST_P(LoadedMode, WindowShowsTheLoadedMode) {
  const Case &c = GetParam();
  machine_reset();
  if (c.saved != NONE) gpufunc(0x08000000u | static_cast<uint32_t>(c.saved));
  const std::vector<uint8_t> state = state_bytes();
  machine_reset();
  if (c.current != NONE) gpufunc(0x08000000u | static_cast<uint32_t>(c.current));
  const std::vector<Window> before = tixa_windows();
  ASSERT_EQ(before.size(), c.current == NONE ? 0u : 1u);
  std::string why;
  ASSERT_TRUE(state_from_bytes(state.data(), state.size(), why)) << why;
  const std::vector<Window> after = tixa_windows();
  EXPECT_EQ(sizes(after), c.windows);
  EXPECT_EQ(screen_mode, c.saved == NONE ? 0xff : c.saved);
  if (c.saved == c.current) {  // nothing to change: the same window
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, before[0].id);
  }
}

INSTANTIATE_TEST_SUITE_P(State, LoadedMode, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
