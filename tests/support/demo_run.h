// Runs a console program in this process as tixa does, without a window:
// for tests and benchmarks that look inside the machine while it runs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cpu/cpu.h"
#include "driver/fileio.h"
#include "driver/frame.h"
#include "driver/init.h"
#include "driver/machine.h"

// From the start-up state (initall or machine_reset): the firmware at bios
// booted to its shell, then the program exe loaded. False, said on standard
// error, when a file cannot be loaded or the boot does not reach the shell.
inline bool demo_start(const char *bios, const char *exe) {
  if (!loadbios(bios)) {
    fprintf(stderr, "demo_start: %s\n", load_error());
    return false;
  }
  pc0 = 0xbfc00000;
  if (!bootrom(500000000)) {
    fprintf(stderr, "demo_start: the firmware %s does not reach its shell\n", bios);
    return false;
  }
  if (!loadanyfile(exe)) {
    fprintf(stderr, "demo_start: %s\n", load_error());
    return false;
  }
  return true;
}

// n frames of the default length (180000 instructions).
inline void demo_frames(int n) {
  ncyc = 180000;
  for (int f = 0; f < n; f++) run_frame();
}
