// Helpers shared by the GPU port, DMA and drawing tests.
#pragma once

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/pixel.h"
#include "drawing/prims.h"
#include "drawing/vram.h"
#include "gpu/gpu.h"
#include "testing.h"
#include "tests/support/gpu_packets.h"

// The start-up state (machine_reset also clears GL's image and keeps it in step).
inline void reset() { machine_reset(); }

using GpuMachine = Machine;

// The start-up state with the OSMesa context (both images zero, no blending,
// the scissor box all of VRAM), nothing pending, GP0 taking a command.
class GpuGlMachine : public GlMachine {
 protected:
  void SetUp() override {
    GlMachine::SetUp();
    vram_before_gl();
    commands_next();
  }
};

// Sets the image-transfer rectangle as GP0 0xa0 does; GP0 then takes image data.
inline void rectangle(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  commands_next();
  send({0xa0000000, xy(static_cast<int>(x), static_cast<int>(y)),
        xy(static_cast<int>(w), static_cast<int>(h))});
}

// The glbuf pixel at (x, y), wrapping round VRAM's edges.
inline uint32_t &at(uint32_t x, uint32_t y) { return glbuf[(y & 511) * 1024 + (x & 1023)]; }

// The glbuf pixel at (x, y) after a read-back of it.
inline uint32_t read_px(int x, int y) {
  vram_cpu_read(x, y, 1, 1);
  return at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// Console pixel of a buffer pixel: top five bits of each channel, mask bit for alpha 0xff.
inline uint32_t console(uint32_t p) {
  return (p & 0xff) >> 3 | (p >> 11 & 0x1f) << 5 | (p >> 19 & 0x1f) << 10 | ((p >> 24) == 0xff) << 15;
}

// Compares every pixel of the window [x0, x1) x [y0, y1) (after a read-back)
// with want(x, y), and with console_too also its console form (tthi of the
// pixel against console of want); reports the first four wrong pixels and
// returns the wrong count.
inline int check_pixels(int x0, int y0, int x1, int y1, const std::function<uint32_t(int, int)> &want,
                        bool console_too) {
  vram_cpu_read(x0, y0, x1 - x0, y1 - y0);
  int wrong = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      uint32_t w = want(x, y), got = at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      if (!console_too) {
        if (got != w && wrong++ < 4)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << hex(w) << ", got " << hex(got);
      } else if ((got != w || tthi(got) != console(w)) && wrong++ < 4) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << hex(w) << " (console "
                      << hex(console(w)) << "), got " << hex(got) << " (console " << hex(tthi(got)) << ")";
      }
    }
  return wrong;
}
// The window's buffer pixels.
inline int check_window(int x0, int y0, int x1, int y1, const std::function<uint32_t(int, int)> &want) {
  return check_pixels(x0, y0, x1, y1, want, false);
}
// The window's buffer pixels and their console form.
inline int check_both_forms(int x0, int y0, int x1, int y1, const std::function<uint32_t(int, int)> &want) {
  return check_pixels(x0, y0, x1, y1, want, true);
}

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
