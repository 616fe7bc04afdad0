// GP0 words and packets for the tests and benchmarks that drive the GPU port.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "gpu/gpu.h"

// A buffer pixel (as glbuf holds it) from its four bytes.
inline uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | g << 8 | b << 16 | a << 24;
}

// A vertex or size word: y in the high half, x in the low half.
inline uint32_t xy(int x, int y) {
  return static_cast<uint32_t>(y & 0xffff) << 16 | static_cast<uint32_t>(x & 0xffff);
}

// A command word: command c in the high byte, the colour below it.
inline uint32_t cmd(uint32_t c, uint32_t r, uint32_t g, uint32_t b) { return c << 24 | b << 16 | g << 8 | r; }
// A vertex colour word.
inline uint32_t colour(uint32_t r, uint32_t g, uint32_t b) { return cmd(0, r, g, b); }

inline void send(std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) gp0write(w);
}

inline void commands_next() { gpufunc(0x04000000); }  // GP1 0x04, parameter 0: GP0 takes a command

// The drawing area (GP0 0xe3, 0xe4), corners inclusive.
inline void clip(int x0, int y0, int x1, int y1) {
  send({0xe3000000 | static_cast<uint32_t>(y0) << 10 | static_cast<uint32_t>(x0),
        0xe4000000 | static_cast<uint32_t>(y1) << 10 | static_cast<uint32_t>(x1)});
}
// The drawing offset (GP0 0xe5).
inline void offset(int x, int y) {
  send({0xe5000000 | static_cast<uint32_t>(y) << 11 | static_cast<uint32_t>(x)});
}
