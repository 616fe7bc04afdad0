// A GL drawing over glbuf for the tests and benchmarks that work on the GL
// context directly (the OSMesa context must be made first: initglstuff).
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "drawing/vram.h"

// GL fills pixels [x, x + w) x [y, y + h) (no wrapping) with buffer pixel c,
// as a drawing operation would: glbuf's newer pixels uploaded first, the
// rectangle marked as GL's afterwards.
inline void gl_fill(int x, int y, int w, int h, uint32_t c) {
  vram_before_gl();
  glColor4ub(c & 0xff, c >> 8 & 0xff, c >> 16 & 0xff, c >> 24);
  auto nx = [](int v) { return 2.0f * v / VRAM_W - 1; };  // GL's -1..1 over VRAM
  auto ny = [](int v) { return 2.0f * v / VRAM_H - 1; };
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(nx(x), ny(y));
  glVertex2f(nx(x + w), ny(y));
  glVertex2f(nx(x + w), ny(y + h));
  glVertex2f(nx(x), ny(y + h));
  glEnd();
  vram_gl_drew(x, y, w, h);
}
