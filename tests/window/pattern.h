/* The VRAM picture the window tests upload and look for: a 16-bit console
   pixel of its own for every (x, y), shared by the guest program and the
   host-side checker. A shift of the display by any amount up to the VRAM's
   size changes the pixels: red moves with x and y modulo 32, green with each
   32-column block and 16-line band. Bit 15 (the mask bit) is set on a
   checkerboard; it must not change what is shown. */
#ifndef TIXA_WINDOW_PATTERN_H
#define TIXA_WINDOW_PATTERN_H

static inline unsigned pattern_pixel(unsigned x, unsigned y) {
  unsigned r = (x + 7 * y) & 31;
  unsigned g = ((x >> 5) + 11 * (y >> 4)) & 31;
  unsigned b = ((x >> 2) ^ (y * 3)) & 31;
  unsigned m = (x ^ y) >> 2 & 1;
  return r | g << 5 | b << 10 | m << 15;
}

#endif
