// The frame loop's body, shared by main and the fuzz harnesses.
#include "driver/frame.h"

#include <cstdio>

#include "cpu/cpu.h"
#include "drawing/window.h"
#include "driver/machine.h"
#include "driver/quit.h"

void advance_vblank_counter() {
  if (V_Count < 0 || V_Count > 0x7ffff) return;
  RAM32[V_Count]++;
  ram_written(static_cast<uint32_t>(V_Count) * 4, 4);
}

void run_frame() {
  const int32_t slice = wait_skip && waited_last_frame ? WAIT_SEARCH_SLICE : STOP_CHECK_INTERVAL;
  const uint64_t skipped = wait_skipped;
  for (int32_t left = ncyc; left > 0;) {
    stop_point();
    int32_t n = left < slice ? left : slice;
    run_instructions(n);
    left -= n;
    left -= wait_loop_skip(left);  // a loop that waits: its whole iterations up to the frame's end
  }
  waited_last_frame = wait_skipped != skipped;
  end_frame();
}

void end_frame() {
  stop_point();
  advance_vblank_counter();
  redrawframe();
  if (debug_flag & DBG_GPU) printf("New frame\n");
}
