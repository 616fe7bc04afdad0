// The firmware boot run and the exact 64-bit multiplies.
#include "cpu/cpu.h"
#include "driver/init.h"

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

// As often as the frame loop looks at a stop request: every 16384 instructions.
constexpr uint32_t STOP_CHECK_MASK = 0x3fff;

void bootrom() {
  oc = fetch(pc0);
  for (uint32_t n = 1;; n++) {
    opcode(oc);
    oc = fetch(pc0);
    if (pc0 == 0x80030000) break;
    if ((n & STOP_CHECK_MASK) == 0 && stop_requested) quit();  // a firmware that never gets there
  }
  nstp = 0;
  V_Count = 0x1e767;  // RAM offset 0x79d9c
}
