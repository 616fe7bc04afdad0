// The program's single exit path and the signals that ask for it.
#include "driver/quit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

volatile int stop_requested;
void (*stop_poll)();

static void (*quit_hooks[8])();
static int nquit_hooks;

void at_quit(void (*hook)()) {
  if (nquit_hooks < 8) quit_hooks[nquit_hooks++] = hook;
}

void quit(int status) {
  while (nquit_hooks > 0) quit_hooks[--nquit_hooks]();
  fflush(stdout);
#ifdef TIXA_FUZZ
  throw machine_quit{status};  // caught by the fuzz harness, which resets the machine
#else
  exit(status);
#endif
}

static void on_signal(int) { stop_requested = 1; }

void catch_signals() {
  struct sigaction sa = {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void stop_reset() { stop_requested = 0; }
