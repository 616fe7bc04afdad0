// The one way out of the program, and the stop request that leads to it.
// Every unit may call these; this unit calls no other.
#pragma once

#include <cstdint>

// How a run ends, as the process's exit status.
enum : int {
  QUIT_DONE = 0,      // the firmware's exit calls, --frames reached, the window closed, a stop request
  QUIT_START = 1,     // the firmware image or a file of the command line cannot be used
  QUIT_USAGE = 2,     // an option with a bad value
  QUIT_BAD_READ = 3,  // the program read from an unmapped address
  QUIT_BREAK = 4,     // the program executed BREAK
  QUIT_GTE = 5,       // an unknown GTE command or an invalid MVMVA field
  QUIT_GPU = 6,       // an unimplemented GPU command or texture colour mode 3
  QUIT_OUTPUT = 7,    // standard output could not be written (a closed pipe, a full disk)
  QUIT_HOST = 8,      // out of memory, no GL context, the X display lost
};

// Whether a run that ends with this status ended by a fatal error of the
// program: an unmapped read, BREAK, a GTE or a GPU error.
inline bool fatal_status(int status) {
  return status == QUIT_BAD_READ || status == QUIT_BREAK || status == QUIT_GTE || status == QUIT_GPU;
}

// Ends the program: runs the at-quit hooks, flushes standard output and exits
// with status. Every fatal message and the firmware's exit calls end here.
// Standard output that cannot be written turns a QUIT_DONE into QUIT_OUTPUT.
[[noreturn]] void quit(int status);

// Sends what standard output holds; when it cannot be written (a closed
// pipe, a full disk), says so on standard error and ends the run with
// QUIT_OUTPUT, through the at-quit hooks.
void flush_output();

#ifdef TIXA_FUZZ
// Fuzzing build only: quit() throws this instead of exiting, so that a
// harness sees the end of the run and goes on with its next input.
struct machine_quit {
  int status;
};
#endif

// One line on standard error, "tixa: " and the text (reasons, hints, what
// the debugger's stub does), after what standard output holds so far, so
// that a terminal shows both in order.
[[gnu::format(printf, 1, 2)]] void note(const char *fmt, ...);

// Registers a function that quit() runs before the program ends (latest first).
void at_quit(void (*hook)());

// The status quit() was called with, for the at-quit hooks; -1 before.
int quitting_status();

// Sets the function that quit() runs first, once, when status is a fatal
// error of the program (QUIT_BAD_READ, QUIT_BREAK, QUIT_GTE, QUIT_GPU; not
// the firmware's exit calls or a stop request): the crash report
// (driver/crash.h), after standard output is flushed and before the at-quit
// hooks, the machine as the error left it. None unless set.
void on_fatal(void (*report)(int status));

// The program's faults: the fatal errors and an invalid instruction.
enum class fault { bad_read, brk, gte, gpu, invalid_instruction };

// Set while a debugger is attached (driver/gdb.h), which hears of each fault
// first, before its message: it either stops the machine there without
// returning (the faulting instruction not run, pc0 at it), or returns, and
// the fault goes on as without a debugger.
extern void (*fault_hook)(fault f);

// What each fault site does first; nothing, at no cost, without a debugger.
inline void offer_to_debugger(fault f) {
  if (fault_hook) fault_hook(f);
}

// A fatal error of the program (not fault::invalid_instruction): offered to
// the debugger, then its message on standard output, then the end with its
// status (QUIT_BAD_READ, QUIT_BREAK, QUIT_GTE, QUIT_GPU).
[[noreturn, gnu::format(printf, 2, 3)]] void fatal(fault f, const char *fmt, ...);

// Set by SIGINT/SIGTERM (and by the fuzz harnesses' stop timer); the run
// loops and the long pieces of work look at it and call quit().
extern volatile int stop_requested;

// How many instructions the run loops execute between two looks at a stop
// request: a signal is seen within this many, however large the frame.
constexpr int32_t STOP_CHECK_INTERVAL = 0x4000;

// Set by a platform unit while it has something that may end the run from
// outside, such as a window that can be closed (nullptr otherwise); the stop
// points call it. It must be cheap: a clock read, and a look at the outside
// at most every few milliseconds.
extern void (*stop_poll)();

// After a piece of work that one guest instruction can make long (a GPU
// packet, a DMA transfer, a list node): ends the program on a stop request,
// and lets stop_poll look outside.
inline void stop_point() {
  if (stop_requested) quit(QUIT_DONE);
  if (stop_poll) stop_poll();
}

// SIGINT, SIGTERM and SIGHUP become a stop request; SIGPIPE is ignored, so
// that a closed pipe is a write error of standard output (flush_output).
void catch_signals();

// Out of memory (operator new, or a library's std::bad_alloc), an uncaught
// exception, and (outside the sanitizer builds) SIGSEGV, SIGBUS, SIGILL and
// SIGFPE: a message on standard error, what standard output holds, and the
// end with QUIT_HOST.
void catch_host_failures();

// Forgets a stop request (a new run of the machine starts).
void stop_reset();
