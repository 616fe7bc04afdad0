// Game controllers: the first one connected plays the pad alongside the
// keyboard. Provided by controller.cpp (SDL's game-controller interface) or,
// for targets without a window, by no_controller.cpp.
#pragma once

#include <cstdint>

// Starts reading controllers; called when a window opens (without one the
// pad reads nothing). Once: later calls do nothing. When the controller
// library cannot start, says so in one line and the keyboard plays alone.
void controller_open();

// Takes the controllers' pending events (one connected, one removed) and
// reads the playing controller's inputs; once per frame.
void controller_poll();

// The inputs of the playing controller that are down at the last poll, one
// bit per input as numbered in peripherals/keymap.h (a stick or trigger half
// past its dead zone); 0 with no controller.
uint64_t controller_inputs();

// A controller input by its game-controller name ("a", "dpup", "-leftx",
// "+lefty", "lefttrigger"); -1 for a name that is none.
int32_t controller_input_named(const char *name);

// Forgets the inputs read (the next poll reads them again).
void controller_reset();
