// Controller pad: the button state, active low, written to the guest's buffer.
#include "peripherals/pad.h"

#include "driver/machine.h"

static uint32_t JoyState = 0xffffffff;  // byte 0 first in guest memory; 0 = pressed

void get_pad_buf() {
  if (screen_mode == 0xff) return;  // no window: nothing is written
  RAM32[(static_cast<uint32_t>(pad_buf) & 0x1fffff) >> 2] = JoyState;
}

void pad_reset() { JoyState = 0xffffffff; }
