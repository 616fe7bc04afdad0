// The program's single exit path, the signals that ask for it, and the last
// word when the host fails under the machine.
#include "driver/quit.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <new>

#include "driver/asan.h"

volatile int stop_requested;
void (*stop_poll)();
void (*fault_hook)(fault f);

static void (*quit_hooks[8])();
static int nquit_hooks;

void note(const char *fmt, ...) {
  fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  fputs("tixa: ", stderr);
  vfprintf(stderr, fmt, ap);
  fputc('\n', stderr);
  va_end(ap);
}

void at_quit(void (*hook)()) {
  if (nquit_hooks < 8) quit_hooks[nquit_hooks++] = hook;
}

static void (*fatal_report)(int status);

void on_fatal(void (*report)(int status)) { fatal_report = report; }

// Said once: later writes fail the same way.
static void tell_output_failed(int error) {
  static bool told;
  if (told) return;
  told = true;
  fprintf(stderr, "# Tixa # Standard output could not be written (%s): the run ends\n", strerror(error));
}

static int quit_status = -1;  // quit()'s argument, once it is called

int quitting_status() { return quit_status; }

void quit(int status) {
  quit_status = status;
  if (fatal_report && fatal_status(status)) {
    void (*report)(int) = fatal_report;
    fatal_report = nullptr;  // a quit from within the report ends the run without it
    fflush(stdout);          // the error's own message first
    report(status);
  }
  while (nquit_hooks > 0) quit_hooks[--nquit_hooks]();
  errno = 0;
  if (fflush(stdout) != 0 || ferror(stdout)) {
    tell_output_failed(errno ? errno : EIO);
    if (status == QUIT_DONE) status = QUIT_OUTPUT;  // a normal end that lost output is none
  }
#ifdef TIXA_FUZZ
  throw machine_quit{status};  // caught by the fuzz harness, which resets the machine
#else
  exit(status);
#endif
}

void fatal(fault f, const char *fmt, ...) {
  offer_to_debugger(f);
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  quit(f == fault::bad_read ? QUIT_BAD_READ
       : f == fault::brk    ? QUIT_BREAK
       : f == fault::gte    ? QUIT_GTE
                            : QUIT_GPU);
}

void flush_output() {
  errno = 0;
  if (fflush(stdout) == 0 && !ferror(stdout)) return;
  tell_output_failed(errno ? errno : EIO);
  quit(QUIT_OUTPUT);
}

static void on_signal(int) { stop_requested = 1; }

void catch_signals() {
  struct sigaction sa = {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);  // the terminal closed
  signal(SIGPIPE, SIG_IGN);         // a closed pipe is a write error of standard output
}

void stop_reset() {
  stop_requested = 0;
  quit_status = -1;
}

// ---- host failures ------------------------------------------------------------

// What standard output holds goes out if it can; then the process ends with
// QUIT_HOST, without the at-quit hooks: they would run on a machine that can
// no longer be trusted (a GL library without memory, say).
[[noreturn]] static void host_exit() {
  if (ftrylockfile(stdout) == 0) {
    fflush_unlocked(stdout);
    funlockfile(stdout);
  }
  _exit(QUIT_HOST);
}

static void say(const char *text) {
  ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
  (void)ignored;
}

[[noreturn]] static void on_no_memory() {
  say("# Tixa # Out of memory: the run ends\n");
  host_exit();
}

[[noreturn]] static void on_terminate() {
  try {
    if (std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
    say("# Tixa # Ended by std::terminate\n");
  } catch (const std::bad_alloc &) {
    say("# Tixa # Out of memory (in a library): the run ends\n");
  } catch (const std::exception &e) {
    say("# Tixa # Uncaught exception: ");
    say(e.what());
    say("\n");
  } catch (...) {
    say("# Tixa # Uncaught exception\n");
  }
  host_exit();
}

#ifndef TIXA_ASAN
static void on_fault(int sig) {
  // async-signal-safe from here on: no stdio but the trylocked flush
  say("# Tixa # Fatal signal ");
  say(sig == SIGSEGV  ? "SIGSEGV"
      : sig == SIGBUS ? "SIGBUS"
      : sig == SIGILL ? "SIGILL"
      : sig == SIGFPE ? "SIGFPE"
                      : "SIGABRT");
  say(sig == SIGABRT
          ? " in the host (a library gave up, out of memory or at a fault of its own): the run ends\n"
          : " in the host (out of memory in a library, or a fault of Tixa's): the run ends\n");
  host_exit();
}
#endif

void catch_host_failures() {
  std::set_new_handler(on_no_memory);
  std::set_terminate(on_terminate);
#ifndef TIXA_ASAN  // the sanitizers' own reports come first
  static char fault_stack[64 * 1024];
  stack_t st = {};
  st.ss_sp = fault_stack;
  st.ss_size = sizeof fault_stack;
  sigaltstack(&st, nullptr);
  struct sigaction sa = {};
  sa.sa_handler = on_fault;
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;  // a second fault takes the default way out
  sigemptyset(&sa.sa_mask);
  // SIGABRT too: the GL rasterizer's code generator aborts when it runs out of memory
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
#endif
}
