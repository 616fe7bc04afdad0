// The 64 KiB register page at 0x1f800000 (scratchpad and I/O registers).
#pragma once

#include <cstdint>

void hwrite(uint32_t value, uint32_t offset);       // 32-bit store
void hwrite_word(uint32_t value, uint32_t offset);  // 16-bit store
void hwrite_byte(uint32_t value, uint32_t offset);  // 8-bit store
uint32_t hread(uint32_t offset);                    // 32-bit load
uint32_t hread_word(uint32_t offset);               // 16-bit load
uint32_t hread_byte(uint32_t offset);               // 8-bit load
