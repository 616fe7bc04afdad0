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
  for (int32_t left = ncyc; left > 0; left -= STOP_CHECK_INTERVAL) {
    stop_point();
    run_instructions(left < STOP_CHECK_INTERVAL ? left : STOP_CHECK_INTERVAL);
  }
  end_frame();
}

void end_frame() {
  stop_point();
  advance_vblank_counter();
  redrawframe();
  if (debug_flag & DBG_GPU) printf("New frame\n");
}
