// Start-up of the machine and the one way out of the program.
#pragma once

// Creates the GL context and sets the start values of the machine state.
void initall();

// Puts every global back to its start value (tests only; the GL context stays).
void machine_reset();

// Ends the program: flushes standard output and exits with status 0.
// Every fatal message and the firmware's exit calls end here.
[[noreturn]] void quit();

#ifdef TIXA_FUZZ
// Fuzzing build only: quit() throws this instead of exiting, so that a
// harness sees the end of the run and goes on with its next input.
struct machine_quit {};
#endif

// Registers a function that quit() runs before the program ends (latest first).
void at_quit(void (*hook)());

// Set by SIGINT/SIGTERM; the run loops call quit() when they see it.
extern volatile int stop_requested;

// Installs the SIGINT/SIGTERM handlers.
void catch_signals();
