// Shared helpers for the unit tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver/init.h"
#include "driver/machine.h"

// Every test starts from the start-up state.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override { machine_reset(); }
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

// Expects f to end the program with status 0 after printing message.
#define EXPECT_QUITS(f, message) \
  EXPECT_EXIT({ stdout_to_stderr(); f; }, ::testing::ExitedWithCode(0), message)
