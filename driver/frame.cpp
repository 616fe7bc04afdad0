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
  for (int32_t left = ncyc; left > 0;) {
    stop_point();
    int32_t n = left < STOP_CHECK_INTERVAL ? left : STOP_CHECK_INTERVAL;
    run_instructions(n);
    left -= n;
    left -= wait_loop_skip(left);  // a loop that waits: its whole iterations up to the frame's end
  }
  end_frame();
}

void end_frame() {
  stop_point();
  advance_vblank_counter();
  redrawframe();
  if (debug_flag & DBG_GPU) printf("New frame\n");
}
