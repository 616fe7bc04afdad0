/* The interrupt path of the handler at 0x80, entered by the machine for the
   CD-ROM's no-operation command: cause 0x400, EPC = where to resume,
   interrupt status 0x85 pending. The handler acknowledges the pending bits
   and goes back to EPC itself (not past it) with every register intact. */
#include <hw.h>

#include "regs.h"

int main(void) {
  uint32_t after[34];
  interrupt_check(after);
  check_registers("registers changed (bit n = rn, then HI 1 LO 2)", after, 0);
  CHECK("at: the instruction at EPC ran once", after[AT], pattern(AT) + 1);
  CHECK("pending bits 0x85 acknowledged", I_STAT & 0x85, 0);
  interrupt_check(after);
  CHECK("a second interrupt: at", after[AT], pattern(AT) + 1);
  CHECK("a second interrupt: acknowledged", I_STAT & 0x85, 0);
  return done("interrupt");
}
