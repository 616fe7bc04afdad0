// Start values of the machine state, and the program's single exit path.
#include "driver/init.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "driver/machine.h"
#include "peripherals/pad.h"

volatile int stop_requested;

static void set_start_values() {
  na = nc = nstp = 0;
  debug_flag = 0;
  anti_alias = notextures = force_pal = colordepth = 0;
  ncyc = 300;
  ncyc_user = 180;
  cacamode = 0;
  screen_mode = 0xff;
  V_Count = 0x200000;
  pad_buf = 0x200000;
}

void initall() {
  initglstuff();
  set_start_values();
}

void machine_reset() {
  memset(RAM32, 0, sizeof RAM32);
  memset(ROM32, 0, sizeof ROM32);
  memset(PAR32, 0, sizeof PAR32);
  memset(HRM32, 0, sizeof HRM32);
  memset(gpr, 0, sizeof gpr);
  memset(cp0, 0, sizeof cp0);
  HI = LO = pc0 = oc = nb = 0;
  pad_init = saute = 0;
  dma1 = dma2 = r3r = 0;
  memset(gte_r1, 0, sizeof gte_r1);
  memset(gte_r2, 0, sizeof gte_r2);
  memset(pak, 0, sizeof pak);
  gp0mode = cp = cpnum = 0;
  c2g_x = c2g_y = c2g_w = c2g_h = c2g_c = 0;
  clip_x = clip_y = clip_w = clip_h = 0;
  oxi = oyi = oxf = oyf = 0;
  ofs_x = ofs_y = tp_x = tp_y = tp_pal = tx_pal = 0;
  vram_reset();  // clears glbuf and GL's own image of it
  drawing_reset();
  width = height = dofs_x = dofs_y = 0;
  memset(distring, 0, sizeof distring);
  stop_requested = 0;
  pad_reset();
  set_start_values();
}

static void (*quit_hooks[8])();
static int nquit_hooks;

void at_quit(void (*hook)()) {
  if (nquit_hooks < 8) quit_hooks[nquit_hooks++] = hook;
}

void quit() {
  while (nquit_hooks > 0) quit_hooks[--nquit_hooks]();
  fflush(stdout);
#ifdef TIXA_FUZZ
  throw machine_quit{};  // caught by the fuzz harness, which resets the machine
#else
  exit(0);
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
