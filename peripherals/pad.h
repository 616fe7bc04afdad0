// The controller pad, played on the window's keyboard.
#pragma once

#include <cstdint>

inline uint32_t pad_init;  // 0 none, 1 after B0 0x15, 2 after B0 0x12 (the buffer's layout)

// Refreshes the guest's pad buffer at pad_buf from the keyboard state.
void get_pad_buf();

// Releases every button and forgets the buffer and its layout.
void pad_reset();

struct StateIO;
// Saves or loads the buttons, the buffer's place and its layout (driver/state.h).
void pad_state(StateIO &s);
