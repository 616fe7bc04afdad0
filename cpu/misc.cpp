// Around the backends: their list, the CPU's reset and the firmware boot run.
#include <cstdio>
#include <cstring>

#include "cpu/cpu.h"
#include "driver/quit.h"
#include "driver/state.h"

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
  wait_loop_reset();
}

// A firmware that never gets to its shell runs on: say so once, after this long.
constexpr uint64_t BOOT_NOTE_INSTRUCTIONS = 500000000;

bool bootrom(uint64_t limit) {
  for (uint64_t n = 1;; n++) {
    run_instructions(1);
    if (pc0 == SHELL_ENTRY) break;
    if (n % STOP_CHECK_INTERVAL) continue;
    stop_point();
    if (n == BOOT_NOTE_INSTRUCTIONS / STOP_CHECK_INTERVAL * STOP_CHECK_INTERVAL)
      fprintf(stderr,
              "# Tixa # The firmware has run %llu instructions without reaching its shell at 0x%8.8x; "
              "it runs until stopped (Ctrl-C, or --frames=N)\n",
              static_cast<unsigned long long>(n), SHELL_ENTRY);
    if (n >= limit) return false;
  }
  oc = fetch(pc0);  // fetched, not executed
  nstp = 0;
  V_Count = 0x1e767;  // RAM offset 0x79d9c
  return true;
}

void cpu_state(StateIO &s) {
  s.array(gpr, sizeof gpr, "gpr");
  s.array(cp0, sizeof cp0, "cp0");
  for (uint32_t *r : {&HI, &LO, &pc0, &oc, &nb, &npc, &nstp}) s.value(*r);
  s.value(na, "na", 0, 1);
  s.value(nc, "nc", 0, 1);
  if (s.loading()) wait_loop_reset();  // verdicts on code that may no longer be there
}
