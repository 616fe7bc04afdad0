// The R3000A interpreter, the firmware boot run and the multiply helpers.
#pragma once

#include <cstdint>
#include <cstring>

#include "driver/machine.h"

// Executes one instruction; word must be the one fetched at pc0.
void opcode(uint32_t word);

// HI:LO = the exact 64-bit product, signed and unsigned.
void r3k_mult(int32_t a, int32_t b);
void r3k_multu(uint32_t a, uint32_t b);

// Runs the firmware from pc0 until pc0 reaches 0x80030000, then resets nstp and
// sets the default vblank counter location.
void bootrom();

// The instruction fetch of the run loops: ROM above 0xafffffff, else RAM,
// with no hooks and no failure.
inline uint32_t fetch(uint32_t pc) {
  if (pc > 0xafffffff) [[unlikely]]
    return ROM32[(pc & 0x7ffff) >> 2];  // the firmware, at boot
  uint32_t w;
  memcpy(&w, RAM + (pc & 0x1ffffc), 4);  // RAM32[(pc & 0x1fffff) >> 2], one instruction shorter
  return w;
}

// Fetches and executes n instructions (none when n <= 0).
void run_instructions(int32_t n);
