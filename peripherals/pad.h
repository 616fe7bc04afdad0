// The controller pad, played on the window's keyboard and a game controller.
#pragma once

#include <cstdint>

#include "peripherals/keymap.h"

inline uint32_t pad_init;  // 0 none, 1 after B0 0x15, 2 after B0 0x12 (the buffer's layout)

// Refreshes the guest's pad buffer at pad_buf from the keyboard's and the
// playing controller's state: a button is down while a key or the
// controller holds it.
void get_pad_buf();

// Which keys and controller inputs play which buttons (the defaults until set).
void set_pad_bindings(const KeyMap &map);
const KeyMap &pad_bindings();

// Releases every button, forgets the buffer and its layout, and goes back
// to the default bindings.
void pad_reset();

struct StateIO;
// Saves or loads the buttons, the buffer's place and its layout (driver/state.h).
void pad_state(StateIO &s);
