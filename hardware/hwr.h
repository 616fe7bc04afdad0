// The 64 KiB register page at 0x1f800000 (scratchpad and I/O registers).
#pragma once

#include <cstdint>

// Offsets within the page that reach hardware.
enum : uint32_t {
  I_STAT = 0x1070,        // interrupt status: stores AND (acknowledge)
  JOY_STAT = 0x1044,      // pad status: reads all ones
  DMA_GPU_MADR = 0x10a0,  // DMA2 address
  DMA_GPU_BCR = 0x10a4,   // DMA2 block control
  DMA_GPU_CHCR = 0x10a8,  // DMA2 channel control: starts the transfer
  DMA_OTC_MADR = 0x10e0,  // DMA6 address
  DMA_OTC_BCR = 0x10e4,   // DMA6 block control
  DMA_OTC_CHCR = 0x10e8,  // DMA6 channel control: starts the clear
  TIMER1_COUNT = 0x1110,  // root counter 1: the current line
  TIMER1_MODE = 0x1114,   // 0x107 here: the program is setting up its vblank wait
  CD_INDEX = 0x1800,      // CD-ROM index/status: bit 5 response ready
  CD_CMD = 0x1801,        // CD-ROM command (write) / response (read)
  CD_PARAM = 0x1802,      // CD-ROM parameter; reads 0
  CD_REQ = 0x1803,        // CD-ROM request / interrupt flag; reads 0, 2, 0...
  GP0 = 0x1810,           // GPU command/data port
  GP1 = 0x1814,           // GPU control port / status
  WRITE_LIMIT = 0x1900,   // wider stores above are dropped, byte stores only stored
  TRACE_LIMIT = 0x18ff,   // loads above are not traced
};

inline uint32_t dma1, dma2;  // latched DMA address and block words (one latch for both channels)
inline uint32_t r3r;         // CD-ROM register 0x1803, alternates 0/2

void hwrite(uint32_t value, uint32_t offset);       // 32-bit store
void hwrite_word(uint32_t value, uint32_t offset);  // 16-bit store
void hwrite_byte(uint32_t value, uint32_t offset);  // 8-bit store
uint32_t hread(uint32_t offset);                    // 32-bit load
uint32_t hread_word(uint32_t offset);               // 16-bit load
uint32_t hread_byte(uint32_t offset);               // 8-bit load

// Clears the page (scratchpad and registers) and the DMA and CD-ROM latches.
void hwr_reset();

struct StateIO;
// Saves or loads the page and the DMA and CD-ROM latches (driver/state.h).
void hwr_state(StateIO &s);
