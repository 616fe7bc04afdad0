// The controller pad, played on the window's keyboard.
#pragma once

// Refreshes the guest's pad buffer at pad_buf from the keyboard state.
void get_pad_buf();

// Releases every button (tests only).
void pad_reset();
