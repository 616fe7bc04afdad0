// Guest loads and stores over the console's memory map.
//
//   0x00/0x80/0xa0 top byte  RAM, mirrored every 2 MiB
//   0xbf top byte            ROM, mirrored every 512 KiB (writable)
//   0x1f00xxxx               PAR (plain memory)
//   0x1f80xxxx               hardware page, through the register handlers
// Anything else: reads end the program, writes are dropped.
#pragma once

#include <cstdint>

uint32_t rm_8u(uint32_t addr);  // pad hook on the four buffer bytes
uint32_t rm_8s(uint32_t addr);
uint32_t rm_16u(uint32_t addr);  // pad hook on the two buffer halfwords
uint32_t rm_16s(uint32_t addr);
uint32_t rm_32u(uint32_t addr);  // pad hook on the buffer word; vblank counter hook
void wm_8(uint32_t value, uint32_t addr);
void wm_16(uint32_t value, uint32_t addr);
void wm_32(uint32_t value, uint32_t addr);

// Clears RAM (with its spare word), the firmware image and the expansion region.
void memory_reset();

struct StateIO;
// Saves or loads RAM (not its spare word), the firmware image and the
// expansion region (driver/state.h).
void memory_state(StateIO &s);

// Side-effect-free look at guest memory for tests and tools: the word the CPU
// would see at addr, or 0 where nothing is mapped. Never calls a hook or handler.
uint32_t peek_32(uint32_t addr);

// Whether addr is in RAM through one of its mirrors (KUSEG, KSEG0, KSEG1);
// the byte is then RAM[addr & 0x1fffff].
inline bool in_ram(uint32_t addr) {
  uint32_t top = addr >> 24;
  return top == 0x00 || top == 0x80 || top == 0xa0;
}

// The debugger's view of guest memory: one byte at addr through the memory
// map, without hooks or handlers. peek_8 reads RAM, the firmware image, the
// expansion region and the hardware page as stored; poke_8 writes RAM
// (whatever the cache isolation), the firmware image, the expansion region
// and the scratchpad (0x1f800000-0x1f8003ff), never a hardware register.
// Both return false, and change nothing, where that is not possible.
bool peek_8(uint32_t addr, uint8_t *value);
bool poke_8(uint32_t addr, uint8_t value);
