// Pixel formats: buffer pixel <-> console pixel, texel fetch, colour arithmetic.
#include "drawing/pixel.h"

#include "drawing/vram.h"

uint32_t tthi(uint32_t p) {
  uint32_t r = (p & 0xff) >> 3, g = (p >> 11) & 0x1f, b = (p >> 19) & 0x1f;
  uint32_t mask = (p >> 24) / 255;  // only alpha 0xff is the mask bit
  return r | g << 5 | b << 10 | mask << 15;
}

uint32_t hitt(uint32_t q) {
  uint32_t r = (q & 0x1f) << 3, g = ((q >> 5) & 0x1f) << 3, b = ((q >> 10) & 0x1f) << 3;
  uint32_t alpha = (q & 0x8000) ? 0xff : 0x00;
  return r | g << 8 | b << 16 | alpha << 24;
}

uint32_t vram32(uint32_t w) {
  uint32_t i = (2 * w) & (VRAM_PIXELS - 1);  // even, so i + 1 stays inside
  return tthi(glbuf[i]) | tthi(glbuf[i + 1]) << 16;
}

uint32_t vram8(uint32_t b) { return (tthi(glbuf[(b >> 1) & (VRAM_PIXELS - 1)]) >> (8 * (b & 1))) & 0xff; }

uint32_t vram4(uint32_t n) { return (tthi(glbuf[(n >> 2) & (VRAM_PIXELS - 1)]) >> (4 * (n & 3))) & 0xf; }

static inline uint32_t modulate(uint32_t channel, uint32_t k) {
  uint32_t out = (channel & 0xff) * (k & 0xff) >> 7;
  return out > 255 ? 255 : out;
}

uint32_t moco(uint32_t c, uint32_t r, uint32_t g, uint32_t b) {
  uint32_t m = modulate(c, r) | modulate(c >> 8, g) << 8 | modulate(c >> 16, b) << 16;
  return m ? m + 0x7f000000 : 0;  // black is the transparent colour
}

static inline uint32_t add_sat(uint32_t a, uint32_t b) {
  uint32_t s = (a & 0xff) + (b & 0xff);
  return s > 255 ? 255 : s;
}

uint32_t sumcol(uint32_t a, uint32_t b) {
  return add_sat(a, b) | add_sat(a >> 8, b >> 8) << 8 | add_sat(a >> 16, b >> 16) << 16;
}
