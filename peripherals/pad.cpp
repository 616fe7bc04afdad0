// Controller pad: the button state, active low, written to the guest's
// buffer whenever the guest reads it, after at most one key of the window;
// the playing game controller's buttons are pressed too.
#include "peripherals/pad.h"

#include "drawing/window.h"
#include "driver/machine.h"
#include "peripherals/controller.h"

static uint32_t JoyState = 0xffffffff;  // the keyboard's bits, byte 0 first in guest memory; 0 = pressed
static uint8_t key_holds[32];           // per bit: the keys down on it (several keys may play one button)
static KeyMap bindings = default_keymap();

static void take_key() {
  uint32_t sym = 0;
  int event = window_key(&sym);
  if (!event) return;
  for (const Binding &k : bindings.keys) {
    if (k.input != sym) continue;
    int bit = pad_button_bit(k.button, static_cast<int>(pad_init));
    if (event == 1) {
      if (key_holds[bit] < 255) key_holds[bit]++;
      JoyState &= ~(1u << bit);
    } else {
      if (key_holds[bit] > 0) key_holds[bit]--;
      if (key_holds[bit] == 0) JoyState |= 1u << bit;
    }
  }
}

// The bits of the buttons the controller holds, in the current layout.
static uint32_t controller_bits() {
  uint64_t down = controller_inputs();
  if (!down || (pad_init != 1 && pad_init != 2)) return 0;
  uint32_t bits = 0;
  for (const Binding &c : bindings.controls)
    if (down >> c.input & 1) bits |= 1u << pad_button_bit(c.button, static_cast<int>(pad_init));
  return bits;
}

void get_pad_buf() {
  if (screen_mode == 0xff) return;  // no window: nothing is written
  if (pad_init == 1 || pad_init == 2) take_key();
  uint32_t offset = static_cast<uint32_t>(pad_buf) & 0x1ffffc;
  RAM32[offset >> 2] = JoyState & ~controller_bits();
  ram_written(offset, 4);
}

void set_pad_bindings(const KeyMap &map) { bindings = map; }

const KeyMap &pad_bindings() { return bindings; }

void pad_reset() {
  JoyState = 0xffffffff;
  for (uint8_t &h : key_holds) h = 0;
  pad_init = 0;
  pad_buf = 0x200000;
  bindings = default_keymap();
}
