// Around the backends: their list, the CPU's reset and the firmware boot run.
#include <cstring>

#include "cpu/cpu.h"
#include "driver/quit.h"

const cpu_backend *const cpu_backends[] = {&interpreter, nullptr};

bool select_cpu(const char *name) {
  for (const cpu_backend *const *b = cpu_backends; *b; b++)
    if (!strcmp((*b)->name, name)) {
      cpu = *b;
      return true;
    }
  return false;
}

void cpu_reset() {
  memset(gpr, 0, sizeof gpr);
  memset(cp0, 0, sizeof cp0);
  HI = LO = pc0 = oc = 0;
  na = nb = nc = npc = 0;
  nstp = 0;
}

void bootrom() {
  for (uint32_t n = 1;; n++) {
    run_instructions(1);
    if (pc0 == SHELL_ENTRY) break;
    if (n % STOP_CHECK_INTERVAL == 0) stop_point();  // a firmware that never gets there
  }
  oc = fetch(pc0);  // fetched, not executed
  nstp = 0;
  V_Count = 0x1e767;  // RAM offset 0x79d9c
}
