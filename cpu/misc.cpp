// What every CPU backend shares: the out-of-line half of the rules, the list
// of backends, the CPU's reset, the exact 64-bit multiplies and the firmware
// boot run.
#include <cstring>

#include "bios/syscall.h"
#include "cpu/cpu.h"
#include "driver/quit.h"

void firmware_call(uint32_t target) {
  if (!appelle(target)) pc0 = target;  // answered: appelle has set the return address
}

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
  na = nb = nc = ne = 0;
  nstp = 0;
}

void r3k_mult(int32_t a, int32_t b) {
  uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(a) * b);
  HI = static_cast<uint32_t>(p >> 32);
  LO = static_cast<uint32_t>(p);
}

void r3k_multu(uint32_t a, uint32_t b) {
  uint64_t p = static_cast<uint64_t>(a) * b;
  HI = static_cast<uint32_t>(p >> 32);
  LO = static_cast<uint32_t>(p);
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
