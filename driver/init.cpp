// Start values of the machine state: one reset per unit, called here in turn.
#include "driver/init.h"

#include "bios/syscall.h"
#include "cpu/cpu.h"
#include "cpu/dasm.h"
#include "cpu/memio.h"
#include "drawing/drawing.h"
#include "drawing/window.h"
#include "driver/machine.h"
#include "driver/state.h"
#include "gpu/gpu.h"
#include "gte/gte.h"
#include "hardware/hwr.h"
#include "peripherals/cdrom.h"
#include "peripherals/controller.h"
#include "peripherals/pad.h"

// What the driver owns: the budget, the options and the traces, and the
// vblank counter's location until the boot run sets it.
static void driver_reset() {
  debug_flag = 0;
  anti_alias = notextures = force_pal = colordepth = 0;
  ncyc = 300;
  ncyc_user = 180;
  V_Count = 0x200000;
}

void initall() {
  initglstuff();
  machine_reset();
}

void machine_reset() {
  memory_reset();
  cpu_reset();
  dasm_reset();
  hwr_reset();
  syscall_reset();
  gte_reset();
  gpu_reset();      // VRAM too
  drawing_reset();  // then GL's image of it
  pad_reset();
  controller_reset();
  cdrom_reset();
  window_reset();
  driver_reset();
  stop_reset();
}

void driver_state(StateIO &s) {
  s.value(debug_flag, "debug_flag", 0, 0xff);
  s.value(force_pal, "force_pal", 0, 1);
  s.value(notextures, "notextures", 0, 1);
  s.value(anti_alias, "anti_alias", 0, 1);
  s.value(ncyc, "ncyc", 0, INT32_MAX);
  s.value(ncyc_user, "ncyc_user", 1, INT32_MAX / 1000);
  s.value(V_Count, "V_Count", 0, 0x7ffff, 0x200000);
  uint8_t skip = wait_skip;
  s.value(skip, "wait_skip", 0, 1);
  if (s.loading()) wait_skip = skip;
}
