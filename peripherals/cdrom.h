// CD-ROM controller stub.
#pragma once

#include <cstdint>

// A command byte stored at register 0x1801.
void cdrom_command(uint32_t command);

// Clears the flag that the no-operation command sets (cacamode).
void cdrom_reset();

struct StateIO;
// Saves or loads that flag (driver/state.h).
void cdrom_state(StateIO &s);
