// The two pixel formats of VRAM and texel fetch by VRAM address.
//   buffer pixel (glbuf): bytes R, G, B, A; alpha 0xff carries the mask bit
//   console pixel: 5-bit R, G, B in bits 0-14, mask bit 15
// Addresses past the end of glbuf wrap within it.
//
// These are pure: vram32, vram8 and vram4 read glbuf as it stands and do not
// synchronise it with GL. A caller first calls vram_cpu_read (drawing/vram.h)
// on the rectangle it is about to fetch from.
#pragma once

#include <cstdint>

uint32_t tthi(uint32_t p);    // buffer pixel -> console pixel
uint32_t hitt(uint32_t q);    // console pixel (bits 0-15) -> buffer pixel
uint32_t vram32(uint32_t w);  // VRAM word address -> two console pixels, even x low
uint32_t vram8(uint32_t b);   // byte index -> 8-bit texel index
uint32_t vram4(uint32_t n);   // nibble index -> 4-bit texel index
// Modulates colour c by r, g, b (128 = 1.0), alpha 0x7f; black comes out 0 (transparent).
uint32_t moco(uint32_t c, uint32_t r, uint32_t g, uint32_t b);
uint32_t sumcol(uint32_t a, uint32_t b);  // per-channel saturating sum, alpha 0
