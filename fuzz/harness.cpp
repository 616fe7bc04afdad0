// The machine as the harnesses drive it.
#include "fuzz/harness.h"

#include <sys/time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cpu/cpu.h"
#include "driver/frame.h"
#include "driver/machine.h"
#include "gpu/gpu.h"

#ifndef TIXA_FIRMWARE_IMAGE
#define TIXA_FIRMWARE_IMAGE "bios"
#endif

// CPU seconds an input may take before the harness asks it to stop, as a
// user's Ctrl-C would. Bounded work can still be long: a loop of stores that
// each start a transfer of a million words runs for minutes in this build.
// A stop the program does not honour within libFuzzer's -timeout is a finding.
constexpr int STOP_AFTER_SECONDS = 2;

static volatile sig_atomic_t alarm_rang;  // the stop timer went off during this input
static unsigned long stopped_inputs;

static void on_cpu_alarm(int) {
  alarm_rang = 1;
  stop_requested = 1;
}

static void stop_timer(int seconds) {
  itimerval t{};
  t.it_value.tv_sec = seconds;
  setitimer(ITIMER_PROF, &t, nullptr);  // user and system time: GL's page faults count
}

void fuzz_init() {
  struct sigaction sa {};
  sa.sa_handler = on_cpu_alarm;
  sa.sa_flags = SA_RESTART;  // the loaders' and the harness's file calls go on
  sigaction(SIGPROF, &sa, nullptr);
  atexit([] {
    if (stopped_inputs)
      fprintf(stderr, "fuzz: %lu inputs stopped after %d s\n", stopped_inputs, STOP_AFTER_SECONDS);
  });
  const char *verbose = getenv("TIXA_FUZZ_VERBOSE");
  if (!verbose || *verbose != '1') {
    if (!freopen("/dev/null", "w", stdout)) abort();
  }
  if (!freopen("/dev/null", "r", stdin)) abort();  // no file name may make a loader wait on it
  unsetenv("DISPLAY");                             // GP1 0x08 opens no window
  initall();
}

constexpr uint32_t SPARE = 0x5a5a5a5a;

void fuzz_reset(bool timed) {
  machine_reset();
  RAM32[RAM_SIZE / 4] = SPARE;
  alarm_rang = 0;
  stop_timer(timed ? STOP_AFTER_SECONDS : 0);
}

static void broken(const char *rule, long value) {
  fprintf(stderr, "fuzz: %s (%ld)\n", rule, value);
  abort();
}

void fuzz_check() {
  stop_timer(0);
  if (alarm_rang) stopped_inputs++;
  stop_reset();
  if (RAM32[RAM_SIZE / 4] != SPARE) broken("the spare word after RAM was written", RAM32[RAM_SIZE / 4]);
  if (cpnum < 0 || cpnum > 15) broken("packet index outside pak", cpnum);
  if (cp < 0 || cp > 255) broken("command byte outside 0..255", cp);
  if (gp0mode < 0 || gp0mode > 2) broken("GP0 mode not 0, 1 or 2", gp0mode);
  if (tp_pal < 0 || tp_pal > 2 || tx_pal < 0 || tx_pal > 2)
    broken("texture colour mode not 0, 1 or 2", tp_pal);
  if (tp_x < 0 || tp_x > 960 || tp_x % 64 || (tp_y != 0 && tp_y != 256)) broken("texture page", tp_x);
  if ((V_Count < 0 || V_Count > 0x7ffff) && V_Count != 0x200000)
    broken("vblank counter outside RAM", V_Count);
  if ((pad_buf < 0 || pad_buf > 0x1fffff) && pad_buf != 0x200000) broken("pad buffer outside RAM", pad_buf);
}

void run_frames(int frames, int32_t instructions_per_frame) {
  ncyc = instructions_per_frame;
  for (int f = 0; f < frames; f++) run_frame();
}

bool boot_bounded() {
  pc0 = 0xbfc00000;
  stop_requested =
      1;  // seen by the boot run every STOP_CHECK_INTERVAL instructions (and after a GPU packet or DMA)
  bool reached = until_quit([] { bootrom(); });
  stop_reset();
  return reached;
}

const std::vector<uint8_t> &firmware_image() {
  static std::vector<uint8_t> image = [] {
    const char *path = getenv("TIXA_FUZZ_BIOS");
    if (!path) path = TIXA_FIRMWARE_IMAGE;
    FILE *f = fopen(path, "rb");
    if (!f) {
      fprintf(stderr, "fuzz: firmware image %s not found (set TIXA_FUZZ_BIOS)\n", path);
      abort();
    }
    std::vector<uint8_t> v(ROM_SIZE);
    v.resize(fread(v.data(), 1, v.size(), f));
    fclose(f);
    return v;
  }();
  return image;
}
