// Controller pad: the button state, active low, written to the guest's
// buffer whenever the guest reads it, after at most one key of the window.
#include "peripherals/pad.h"

#include "drawing/window.h"
#include "driver/machine.h"
#include "driver/state.h"

static uint32_t JoyState = 0xffffffff;  // byte 0 first in guest memory; 0 = pressed

struct PadKey {
  uint16_t keysym;
  uint8_t bit[2];  // bit of JoyState after B0 0x15 (layout 1) and B0 0x12 (layout 2)
};

// byte * 8 + bit
static const PadKey keys[] = {
    {0x0030, {0, 0}},    // 0
    {0x0032, {1, 1}},    // 2
    {0x0039, {2, 2}},    // 9
    {0x0031, {3, 3}},    // 1
    {0x0073, {4, 28}},   // s
    {0x0065, {5, 29}},   // e
    {0x0078, {6, 30}},   // x
    {0x0064, {7, 31}},   // d
    {0xff0d, {8, 8}},    // Return
    {0x0020, {11, 11}},  // space
    {0xff52, {12, 20}},  // Up
    {0xff53, {13, 21}},  // Right
    {0xff54, {14, 22}},  // Down
    {0xff51, {15, 23}},  // Left
};

static void take_key() {
  uint32_t sym = 0;
  int event = window_key(&sym);
  if (!event) return;
  for (const PadKey &k : keys) {
    if (k.keysym != sym) continue;
    uint32_t mask = 1u << k.bit[pad_init - 1];
    if (event == 1)
      JoyState &= ~mask;  // pressed
    else
      JoyState |= mask;
    return;
  }
}

void get_pad_buf() {
  if (screen_mode == 0xff) return;  // no window: nothing is written
  if (pad_init == 1 || pad_init == 2) take_key();
  uint32_t offset = static_cast<uint32_t>(pad_buf) & 0x1ffffc;
  RAM32[offset >> 2] = JoyState;
  ram_written(offset, 4);
}

void pad_reset() {
  JoyState = 0xffffffff;
  pad_init = 0;
  pad_buf = 0x200000;
}

void pad_state(StateIO &s) {
  s.value(JoyState);
  s.value(pad_init, "pad_init", 0, 2);
  s.value(pad_buf, "pad_buf", 0, RAM_SIZE - 1, 0x200000);
}
