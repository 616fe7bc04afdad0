// Helpers shared by the GPU port and DMA tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "drawing/pixel.h"
#include "gpu/gpu.h"
#include "testing.h"

// The start-up state (machine_reset also clears GL's image and keeps it in step).
inline void reset() { machine_reset(); }

using GpuMachine = Machine;

inline void commands_next() { gpufunc(0x04000000); }  // GP1 0x04, parameter 0: GP0 takes a command

inline void send(std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) gp0write(w);
}

inline uint32_t &at(uint32_t x, uint32_t y) { return glbuf[(y & 511) * 1024 + (x & 1023)]; }

// A console pixel that tells VRAM positions apart (unique within 64 rows).
inline uint32_t pattern(uint32_t x, uint32_t y) { return (y * 1024 + x) & 0xffff; }
inline void fill_pattern() {
  for (uint32_t y = 0; y < 512; y++)
    for (uint32_t x = 0; x < 1024; x++) at(x, y) = hitt(pattern(x, y));
}

inline std::vector<uint32_t> vram_copy() { return std::vector<uint32_t>(glbuf, glbuf + 1024 * 512); }

// Every pixel of glbuf that differs from want, as "(x,y) expected .. got .." (the first 8).
inline std::string vram_difference(const std::vector<uint32_t> &want) {
  std::string out;
  int shown = 0;
  for (uint32_t i = 0; i < 1024 * 512; i++)
    if (glbuf[i] != want[i] && shown++ < 8)
      out += "(" + std::to_string(i % 1024) + "," + std::to_string(i / 1024) + ") expected " + hex(want[i]) +
             " got " + hex(glbuf[i]) + "; ";
  return out;
}
