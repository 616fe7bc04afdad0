// The life of the program: start-up, boot run, command line, frame loop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu/cpu.h"
#include "drawing/drawing.h"
#include "driver/fileio.h"
#include "driver/init.h"
#include "driver/machine.h"

// Options are recognised by their first two characters; -X and -v take a value.
static bool takes_value(const char *a) { return !strncmp(a, "-X", 2) || !strncmp(a, "-v", 2); }

// A value that does not read as a decimal integer leaves the option unchanged.
static void read_decimal(const char *s, int32_t *value) {
  char *end;
  long v = strtol(s, &end, 10);
  if (end == s) return;
  *value = static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

static void options(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (a[0] != '-') {
      if (!loadanyfile(a)) {
        printf("File invalid\n");
        quit();
      }
      continue;
    }
    if (!strncmp(a, "-p", 2)) force_pal = 1;
    else if (!strncmp(a, "-n", 2)) notextures = 1;
    else if (!strncmp(a, "-b", 2)) anti_alias = 1;
    else if (takes_value(a)) {
      if (i + 1 >= argc) break;  // no value: ignored
      read_decimal(argv[++i], a[1] == 'X' ? &colordepth : &ncyc_user);
    }
  }
}

// --bios=FILE reads the firmware from FILE instead of "bios" in the working
// directory. Other options take effect only after the boot run.
static const char *bios_path(int argc, char **argv) {
  const char *path = "bios";
  for (int i = 1; i < argc; i++) {
    if (!strncmp(argv[i], "--bios=", 7)) path = argv[i] + 7;
    else if (takes_value(argv[i])) i++;
  }
  return path;
}

int main(int argc, char **argv) {
  initall();
  catch_signals();
  printf("# Tixa # Loading Bios in memory...");
  if (!loadbios(bios_path(argc, argv))) {
    printf("bios not found!\n");
    quit();
  }
  printf("OK\n");
  pc0 = 0xbfc00000;
  bootrom();
  options(argc, argv);
  ncyc = static_cast<int32_t>(static_cast<uint32_t>(ncyc_user) * 1000u);
  for (;;) {
    // run the frame in slices so that a signal is seen even with a huge budget
    for (int32_t left = ncyc; left > 0 && !stop_requested; left -= 0x100000)
      run_instructions(left < 0x100000 ? left : 0x100000);
    if (stop_requested) quit();
    if (V_Count >= 0 && V_Count <= 0x7ffff) RAM32[V_Count]++;  // the guest's vblank counter
    redrawframe();
    if (debug_flag & DBG_GPU) printf("New frame\n");
    fflush(stdout);  // no system call when nothing is pending
  }
}
