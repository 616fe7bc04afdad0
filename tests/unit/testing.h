// Shared helpers for the unit tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drawing/drawing.h"
#include "driver/init.h"
#include "driver/machine.h"

// quit() outside EXPECT_QUITS would end the test program, with status 0 for
// a normal end, and the test would count as passed: make that a failure of
// the test instead.
inline void fail_on_unexpected_exit() {
  if (::testing::internal::InDeathTestChild()) return;
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return;  // the normal end of the test program
  fflush(stdout);
  fprintf(stderr, "%s.%s: the program ended inside the test (quit() not expected)\n", test->test_suite_name(),
          test->name());
  _exit(1);
}

// Every test starts from the start-up state.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool guarded = std::atexit(fail_on_unexpected_exit) == 0;
    (void)guarded;
    machine_reset();
  }
};

// The start-up state with the OSMesa context over VRAM: machine_reset() then
// also puts GL's state back and clears GL's image.
class GlMachine : public Machine {
 protected:
  void SetUp() override {
    initglstuff();  // once per test program; later calls do nothing
    Machine::SetUp();
  }
};

// Runs f and returns what it printed on standard output.
template <class F>
std::string printed(F f) {
  fflush(stdout);
  ::testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// For death tests: the program's messages go to standard output, which the
// death-test machinery does not match, so send them to standard error.
inline void stdout_to_stderr() {
  fflush(stdout);
  dup2(2, 1);
}

// Expects f to end the program with status (QUIT_...) after printing message.
#define EXPECT_QUITS(f, status, message) \
  EXPECT_EXIT(                           \
      {                                  \
        stdout_to_stderr();              \
        f;                               \
      },                                 \
      ::testing::ExitedWithCode(status), message)

// A value as eight hexadecimal digits, so that failure messages read like the
// memory map.
inline std::string hex(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "0x%8.8x", value);
  return text;
}

// A regular expression matching text literally (for EXPECT_QUITS).
inline std::string literal(const std::string &text) {
  std::string re;
  for (char c : text) {
    if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) re += '\\';
    re += c;
  }
  return re;
}

// A regular expression matching exactly text and nothing around it.
inline std::string exactly(const std::string &text) {
  std::string re = "^";
  re += literal(text);
  re += "$";
  return re;
}
