// Firmware calls: function number in r9, arguments r4-r6, result r2, return r31.
// A few are answered here; the rest run in the firmware's own code.
#include "bios/syscall.h"

#include <cstdio>

#include "driver/machine.h"
#include "driver/quit.h"
#include "driver/state.h"
#include "peripherals/pad.h"

static void trace_call(const char *table) {
  if (debug_flag & DBG_BIOS)
    printf("%u - %8.8x syscall %s_%2.2x %8.8x %8.8x %8.8x\n", nstp, pc0 - 8, table, gpr[9], gpr[4], gpr[5],
           gpr[6]);
}

static void answer(uint32_t result) {  // return to the caller with r2 = result
  gpr[2] = result;
  pc0 = gpr[31];
  saute = 1;
}

void sys_a0(uint32_t function) {
  if (function == 0x3a) {
    printf("Exit System Call received...Bye!\n");
    quit(QUIT_DONE);
  }
  trace_call("a0");
  saute = 0;
}

void sys_c0() {
  trace_call("c0");
  saute = 0;
}

static void pad_initialised(uint32_t buffer, uint32_t layout) {
  pad_buf = static_cast<int32_t>(buffer & 0x1fffff);
  pad_init = layout;
  if (debug_flag & DBG_BIOS) printf("PAD initialized at %8.8x\n", pad_buf);
  saute = 0;  // the firmware's own code runs too
}

void sys_b0(uint32_t function) {
  switch (function) {
    case 0x0b:  // TestEvent
      if (debug_flag & DBG_BIOS) printf("%8.8x: TestEvent\n", pc0);
      answer(1);
      break;
    case 0x0c:  // WaitEvent
      if (debug_flag & DBG_BIOS) printf("%8.8x: WaitEvent\n", pc0);
      answer(1);
      break;
    case 0x12: pad_initialised(gpr[4], 2); break;  // pad initialisation, buffer in r4
    case 0x15: pad_initialised(gpr[5], 1); break;  // older pad initialisation, buffer in r5
    case 0x38: printf("Exit System Call received...Emulation stopped\n"); quit(QUIT_DONE);
    case 0x3d:  // putchar
      putchar(static_cast<unsigned char>(gpr[4]));
      pc0 = gpr[31];
      saute = 1;
      break;
    case 0x4f:  // card read
      if (debug_flag & DBG_BIOS) printf("Card read intercepted (Temporary) \n");
      answer(0);
      break;
    default: trace_call("b0"); saute = 0;
  }
}

uint32_t appelle(uint32_t target) {
  switch (target) {
    case 0xa0: sys_a0(gpr[9]); break;
    case 0xb0: sys_b0(gpr[9]); break;
    case 0xc0: sys_c0(); break;
    default: saute = 0;
  }
  return saute;
}

void syscall_reset() { saute = 0; }

void syscall_state(StateIO &s) { s.value(saute, "saute", 0, 1); }
