// CD-ROM controller stub: no drive, only the answers a program waits for.
#include "peripherals/cdrom.h"

#include <cstdio>

#include "cpu/cpu.h"
#include "driver/machine.h"
#include "driver/state.h"

enum : uint32_t {
  CDL_NOP = 0x01,    // status request: answered with an interrupt
  CDL_RESET = 0x0a,  // controller reset
};

constexpr uint32_t I_STAT = 0x1070;     // interrupt status register
constexpr uint32_t CAUSE_IRQ = 0x400;   // cause: hardware interrupt 0 pending
constexpr uint32_t IRQ_PENDING = 0x85;  // vblank, CD-ROM and controller interrupts

void cdrom_command(uint32_t command) {
  switch (command) {
    case CDL_NOP:
      if (debug_flag & DBG_BYTE) printf("# Tixa # %8.8x: CDlNop\n", pc0);
      cacamode = 1;                         // the vblank counter now also advances as it is read
      exception_entry(CAUSE_IRQ, pc0 + 4);  // returns to the instruction after the store
      HRM16[I_STAT >> 1] = IRQ_PENDING;     // low half only
      break;
    case CDL_RESET:
      if (debug_flag & DBG_BYTE) printf("# Tixa # %8.8x: CDlReset\n", pc0);
      break;
    default:
      if (debug_flag & DBG_BYTE) printf("%8.8x: %u Cdrom command not implemented\n", pc0, command);
      break;
  }
}

void cdrom_reset() { cacamode = 0; }

void cdrom_state(StateIO &s) { s.value(cacamode, "cacamode", 0, 1); }
