// GPU command layer: the GP0/GP1 ports, packet assembly, the drawing state,
// image transfers and the two DMA channels.
//
// Image transfers (GP0 0xa0/0xc0, block DMA) and VRAM copies (GP0 0x80) wrap
// at the edges of VRAM: x modulo 1024, y modulo 512. An empty transfer
// rectangle (width or height 0) is complete at once.
#pragma once

#include <cstdint>

// Per command byte: index of the last word of its packet; CPMAX_NONE: not implemented.
constexpr uint8_t CPMAX_NONE = 9;
extern const uint8_t cpmax[256];

void gp0write(uint32_t word);     // a word arrives at GP0 (0x1f801810)
void primitive(uint32_t word);    // starts a packet with its command word
void execprim(uint32_t command);  // executes the packet in pak
void gpufunc(uint32_t word);      // a word arrives at GP1 (0x1f801814)
uint32_t gp0read();               // a 32-bit load from GP0
uint32_t setts(uint32_t word);    // colour mode of a texture-page attribute: 1 4-bit, 2 8-bit, 0 direct

void gpudma(uint32_t madr, uint32_t bcr, uint32_t chcr);  // GPU channel (DMA2)
void otcdma(uint32_t madr, uint32_t bcr, uint32_t chcr);  // ordering-table clear (DMA6)

// VRAM-to-VRAM copy of the packet in pak (GP0 0x80).
void moveimage();
