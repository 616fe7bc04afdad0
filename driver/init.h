// Start-up of the machine and its reset.
#pragma once

#include "driver/quit.h"

// Creates the GL context and puts the machine state at its start values.
void initall();

// Puts every piece of machine state back to its start value: memory, CPU,
// register page, GTE, GPU and VRAM (with GL's image of it and the GL start
// state), pad, CD-ROM, firmware call layer, window, options and traces, and
// forgets a stop request. Each unit resets what it owns; the GL context stays.
void machine_reset();

struct StateIO;
// Saves or loads what the driver owns: the options that change the machine's
// behaviour (-v, -p, -n, -b, --no-wait-skip), the frame length, the vblank
// counter's location and the traces (driver/state.h). -X, the window
// image's format, belongs to the screen the program runs on and is kept.
void driver_state(StateIO &s);
