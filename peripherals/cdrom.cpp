// CD-ROM controller stub: no drive, only the answers a program waits for.
#include "peripherals/cdrom.h"

#include <cstdio>

#include "driver/machine.h"

enum : uint32_t {
  CDL_NOP = 0x01,    // status request: answered with an interrupt
  CDL_RESET = 0x0a,  // controller reset
};

constexpr uint32_t I_STAT = 0x1070;     // interrupt status register
constexpr uint32_t CAUSE_IRQ = 0x400;   // cause: hardware interrupt 0 pending
constexpr uint32_t IRQ_PENDING = 0x85;  // vblank, CD-ROM and controller interrupts
constexpr uint32_t EXC_VECTOR = 0x80;   // exception vector in RAM

void cdrom_command(uint32_t command) {
  switch (command) {
    case CDL_NOP:
      if (debug_flag & DBG_BYTE) printf("# Tixa # %8.8x: CDlNop\n", pc0);
      cacamode = 1;       // the vblank counter now also advances as it is read
      cp0[14] = pc0 + 4;  // EPC: the instruction after the store
      cp0[13] = CAUSE_IRQ;
      pc0 = EXC_VECTOR - 4;              // the interpreter adds 4 after the store
      HRM16[I_STAT >> 1] = IRQ_PENDING;  // low half only
      break;
    case CDL_RESET:
      if (debug_flag & DBG_BYTE) printf("# Tixa # %8.8x: CDlReset\n", pc0);
      break;
    default:
      if (debug_flag & DBG_BYTE) printf("%8.8x: %u Cdrom command not implemented\n", pc0, command);
      break;
  }
}
