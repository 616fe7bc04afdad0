// What the three libFuzzer harnesses share: one machine, made once, reset
// before every input, run for a bounded number of instructions, its end by
// quit() caught so that the next input can follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/init.h"
#include "driver/quit.h"

// Once per process: standard output to /dev/null (every print still runs;
// TIXA_FUZZ_VERBOSE=1 keeps it), standard input from /dev/null, no X display,
// the GL context and the start values (initall).
void fuzz_init();

// Before every input: machine_reset() (the GL start state with it), a known
// value in the spare word after RAM, and a timer of CPU time that requests a
// stop (stop_requested, as SIGINT does) when the input runs for long.
// timed false: no timer (a recording run that may take as long as it needs).
void fuzz_reset(bool timed = true);

// After every input the stop timer is cleared (inputs it stopped are counted
// and their number printed at exit), then what the sanitizers cannot see: the spare word after RAM
// (inside the array, outside every mapping) must be untouched, and the state
// that later indexes arrays or selects table rows must hold values it can
// hold. A broken rule is reported and the process aborts, a finding.
void fuzz_check();

// Runs f; a quit() inside it (a fatal message, an exit call) ends it there.
// Returns false when the run ended through quit().
template <class F>
bool until_quit(F f) {
  try {
    f();
    return true;
  } catch (const machine_quit &) {
    return false;
  }
}

// frames frames of main's frame loop (run_frame), ncyc set here for the run.
void run_frames(int frames, int32_t instructions_per_frame);

// The boot run from 0xbfc00000 over what ROM holds, cut off by a stop
// request (as from SIGTERM) after at most STOP_CHECK_INTERVAL instructions: a firmware that
// never reaches the shell ends in quit(), as does one that sends a GPU packet
// or starts a DMA during its boot. Returns false when it did.
bool boot_bounded();

// Our own firmware image (build/bios, or the file named by TIXA_FUZZ_BIOS),
// read once.
const std::vector<uint8_t> &firmware_image();

// Little-endian word at p.
inline uint32_t le32(const uint8_t *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads the input front to back; past its end every read gives 0.
struct Bytes {
  const uint8_t *p;
  size_t n;
  bool empty() const { return n == 0; }
  uint8_t byte() {
    if (!n) return 0;
    n--;
    return *p++;
  }
  uint32_t word() {
    uint8_t b[4] = {};
    for (uint8_t &x : b) x = byte();
    return le32(b);
  }
};
