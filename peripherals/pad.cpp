// Controller pad: the button state, active low, written to the guest's
// buffer whenever the guest reads it, after at most one key of the window;
// the playing game controller's buttons are pressed too.
#include "peripherals/pad.h"

#include "drawing/window.h"
#include "driver/machine.h"
#include "driver/state.h"
#include "peripherals/controller.h"

static uint32_t JoyState = 0xffffffff;  // the keyboard's bits, byte 0 first in guest memory; 0 = pressed
static uint32_t keys_down[256];         // the keysyms pressed and not released, each once
static int keys_down_count;
static KeyMap bindings = default_keymap();

static bool key_is_down(uint32_t sym) {
  for (int i = 0; i < keys_down_count; i++)
    if (keys_down[i] == sym) return true;
  return false;
}

// Whether a key that is down other than sym plays this bit in this layout.
static bool other_key_holds(uint32_t sym, int bit) {
  for (const Binding &k : bindings.keys)
    if (k.input != sym && key_is_down(k.input) && pad_button_bit(k.button, static_cast<int>(pad_init)) == bit)
      return true;
  return false;
}

// A press clears the bits of the key's buttons, a release sets them unless
// another key held down plays the same button. Events come as each key's
// presses and releases in turn, except that a flood keeps only each key's
// last one (drawing/window.h): a press of a key that is down changes nothing.
static void take_key() {
  uint32_t sym = 0;
  int event = window_key(&sym);
  if (!event) return;
  if (event == 1) {
    if (key_is_down(sym)) return;
    if (keys_down_count < 256) keys_down[keys_down_count++] = sym;
  } else {
    for (int i = 0; i < keys_down_count; i++)
      if (keys_down[i] == sym) keys_down[i--] = keys_down[--keys_down_count];
  }
  for (const Binding &k : bindings.keys) {
    if (k.input != sym) continue;
    int bit = pad_button_bit(k.button, static_cast<int>(pad_init));
    if (event == 1)
      JoyState &= ~(1u << bit);
    else if (!other_key_holds(sym, bit))
      JoyState |= 1u << bit;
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
  keys_down_count = 0;
  pad_init = 0;
  pad_buf = 0x200000;
  bindings = default_keymap();
}

void pad_state(StateIO &s) {
  s.value(JoyState);
  s.value(pad_init, "pad_init", 0, 2);
  s.value(pad_buf, "pad_buf", 0, RAM_SIZE - 1, 0x200000);
}
