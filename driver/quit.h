// The one way out of the program, and the stop request that leads to it.
// Every unit may call these; this unit calls no other.
#pragma once

#include <cstdint>

// Ends the program: runs the at-quit hooks, flushes standard output and exits
// with status 0. Every fatal message and the firmware's exit calls end here.
[[noreturn]] void quit();

#ifdef TIXA_FUZZ
// Fuzzing build only: quit() throws this instead of exiting, so that a
// harness sees the end of the run and goes on with its next input.
struct machine_quit {};
#endif

// Registers a function that quit() runs before the program ends (latest first).
void at_quit(void (*hook)());

// Set by SIGINT/SIGTERM (and by the fuzz harnesses' stop timer); the run
// loops and the long pieces of work look at it and call quit().
extern volatile int stop_requested;

// How many instructions the run loops execute between two looks at a stop
// request: a signal is seen within this many, however large the frame.
constexpr int32_t STOP_CHECK_INTERVAL = 0x4000;

// After a piece of work that one guest instruction can make long (a GPU
// packet, a DMA transfer, a list node): ends the program on a stop request.
inline void stop_point() {
  if (stop_requested) quit();
}

// Installs the SIGINT/SIGTERM handlers.
void catch_signals();

// Forgets a stop request (a new run of the machine starts).
void stop_reset();
