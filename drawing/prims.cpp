// Drawing operations, one per GP0 primitive.
//   untextured lines, triangles and quadrangles: GL immediate mode
//   tile, blockfill and the flat-rectangle shortcut: software fills of glbuf
#include "drawing/prims.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "drawing/vram.h"
#include "driver/machine.h"

namespace {

constexpr int VW = 1024, VH = 512;  // VRAM in pixels
constexpr int64_t NPIX = int64_t{VW} * VH;

struct Pos {
  int32_t x, y;  // screen position, signed 16-bit
};

int32_t s16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Vertex of word i: packet position plus the drawing offset, wrapped to 16 bits.
Pos screen(int i) { return Pos{s16(ofs_x + sspak[2 * i]), s16(ofs_y + sspak[2 * i + 1])}; }

uint8_t byte_of(uint32_t w, int k) { return static_cast<uint8_t>(w >> (8 * k)); }

// ---- software fills -------------------------------------------------------------

// A range of rows or columns [lo, hi); empty when lo >= hi.
struct Range {
  int64_t lo, hi;
};

// Signed comparison: start, start + 1, ... while below start + n.
Range signed_range(int32_t start, int32_t n) { return Range{start, int64_t{start} + n}; }

// Unsigned comparison: empty when a negative start meets a non-negative end; a
// non-negative start with a negative end would count through most of the
// 32-bit range: it is cut at the buffer's edge (limit).
Range unsigned_range(int32_t start, int32_t n, int64_t limit) {
  uint32_t s = static_cast<uint32_t>(start), e = static_cast<uint32_t>(start + n);
  if (s >= e) return Range{0, 0};
  if (start >= 0 && start + n < 0) return Range{start, limit};
  return Range{start, int64_t{start} + n};
}

// glbuf[r * 1024 + c] = value for every r in rows and c in cols; columns past
// 1023 go on at the start of the next line, negative ones at the end of the
// line before; pixels whose index falls outside glbuf are dropped.
void fill(Range rows, Range cols, uint32_t value) {
  if (rows.lo >= rows.hi || cols.lo >= cols.hi) return;
  // |c| stays below 64 lines' worth: rows outside [-65, 545) cannot reach glbuf
  rows.lo = std::max<int64_t>(rows.lo, -65);
  rows.hi = std::min<int64_t>(rows.hi, VH + 33);
  if (rows.lo >= rows.hi) return;
  auto span = [value](int64_t a, int64_t b) {  // indices [a, b) clipped to glbuf
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, NPIX);
    if (a < b) std::fill(glbuf + a, glbuf + b, value);
  };
  auto wrote = [](int64_t x0, int64_t x1, int64_t y0, int64_t y1) {  // clipped to VRAM
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, VH);
    if (x0 < x1 && y0 < y1)
      vram_cpu_wrote(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                     static_cast<int>(y1 - y0));
  };
  if (cols.hi - cols.lo >= VW) {  // consecutive rows overlap: one run of indices
    int64_t a = std::max<int64_t>(rows.lo * VW + cols.lo, 0);
    int64_t b = std::min<int64_t>((rows.hi - 1) * VW + cols.hi, NPIX);
    if (a >= b) return;
    span(a, b);
    int64_t ya = a / VW, yb = (b - 1) / VW;  // first and last line touched
    if (ya == yb) return wrote(a % VW, (b - 1) % VW + 1, ya, ya + 1);
    wrote(a % VW, VW, ya, ya + 1);
    wrote(0, VW, ya + 1, yb);
    wrote(0, (b - 1) % VW + 1, yb, yb + 1);
    return;
  }
  for (int64_t r = rows.lo; r < rows.hi; r++) span(r * VW + cols.lo, r * VW + cols.hi);
  // the columns fall on at most two line offsets k (c / 1024, rounded down)
  auto floor_div = [](int64_t a) { return a >= 0 ? a / VW : -((-a + VW - 1) / VW); };
  for (int64_t k = floor_div(cols.lo); k <= floor_div(cols.hi - 1); k++) {
    int64_t c0 = std::max(cols.lo, k * VW) - k * VW, c1 = std::min(cols.hi, (k + 1) * VW) - k * VW;
    wrote(c0, c1, rows.lo + k, rows.hi + k);
  }
}

// The rectangle shortcut and blockfill: unsigned comparisons, alpha 0.
void fill_unsigned(int32_t x, int32_t y, int32_t w, int32_t h) {
  fill(unsigned_range(y, h, VH), unsigned_range(x, w, VW), pak[0] & 0xffffff);
}

// ---- GL -------------------------------------------------------------------------

// The single-precision GL vertex of a screen position: (x / 512 - 1, y / 256 - 1).
void vertex(Pos p) {
  glVertex2f(static_cast<float>(2 * p.x) * 0.0009765625f - 1.0f,
             static_cast<float>(2 * p.y) * 0.001953125f - 1.0f);
}

void colour3(uint32_t w) { glColor3ub(byte_of(w, 0), byte_of(w, 1), byte_of(w, 2)); }
void colour4(uint32_t w, uint8_t a) { glColor4ub(byte_of(w, 0), byte_of(w, 1), byte_of(w, 2), a); }

// Brackets GL drawing: pending direct writes go to GL first, blending (semi
// 1) and the scissor test are on while drawing, and the pixels GL may have
// touched (the vertices' bounding box, one pixel wider for lines and points,
// within the scissor box) are marked for read-back. Without a GL context
// (headless tests) nothing is drawn.
template <class Draw>
void gl_draw(int semi, const Pos *v, int n, Draw draw) {
  if (!OSMesaGetCurrentContext()) return;
  vram_before_gl();
  if (semi == 1) glEnable(GL_BLEND);
  glEnable(GL_SCISSOR_TEST);
  draw();
  glDisable(GL_SCISSOR_TEST);
  if (semi == 1) glDisable(GL_BLEND);
  int x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 1; i < n; i++) {
    x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
    y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
  }
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  x0 = std::max({x0 - 1, box[0], 0}), x1 = std::min({x1 + 1, box[0] + box[2] - 1, VW - 1});
  y0 = std::max({y0 - 1, box[1], 0}), y1 = std::min({y1 + 1, box[1] + box[3] - 1, VH - 1});
  if (x0 <= x1 && y0 <= y1) vram_gl_drew(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Trace positions are sign-extended: %u shows a negative one as a large number.
unsigned u(int32_t v) { return static_cast<unsigned>(v); }
bool tracing() { return debug_flag & DBG_PRIM; }

}  // namespace

void blockfill() {
  int32_t x = sspak[2], y = sspak[3], w = sspak[4], h = sspak[5];  // no drawing offset
  if (tracing()) printf("block fill  x,y:%d,%d w,h:%d,%d \n", x, y, w, h);
  fill_unsigned(x, y, w, h);
}

void fs_triangle() {
  const Pos v[3] = {screen(1), screen(2), screen(3)};
  if (tracing()) printf("FS triangle %d,%d %d,%d %d,%d\n", v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
  gl_draw(0, v, 3, [&] {
    glShadeModel(GL_FLAT);
    colour3(pak[0]);
    glBegin(GL_TRIANGLE_STRIP);
    for (const Pos &p : v) vertex(p);
    glEnd();
  });
}

void fs_quadrangle() {
  const Pos v[4] = {screen(1), screen(2), screen(3), screen(4)};
  int32_t w = s16(v[1].x - v[0].x), h = s16(v[2].y - v[0].y);
  // an axis-aligned rectangle in packet order is filled directly; a mirrored
  // one (negative width or height) goes through GL like any other quadrangle
  if (v[0].x == v[2].x && v[1].x == v[3].x && v[0].y == v[1].y && v[2].y == v[3].y && w >= 0 && h >= 0) {
    if (tracing()) printf("block fill  x,y:%d,%d w,h:%d,%d \n", v[0].x, v[0].y, w, h);
    fill_unsigned(v[0].x, v[0].y, w, h);
    return;
  }
  if (tracing())
    printf("FS quadrangle %u,%u %u,%u %u,%u %u,%u (%u,%u,%u)\n", u(v[0].x), u(v[0].y), u(v[1].x), u(v[1].y),
           u(v[2].x), u(v[2].y), u(v[3].x), u(v[3].y), byte_of(pak[0], 0), byte_of(pak[0], 1),
           byte_of(pak[0], 2));
  gl_draw(0, v, 4, [&] {
    glShadeModel(GL_FLAT);
    colour3(pak[0]);
    glBegin(GL_QUAD_STRIP);  // outline through vertices 0, 1, 3, 2
    for (const Pos &p : v) vertex(p);
    glEnd();
  });
}

void fst_quadrangle(int, int) {}  // drawn by the rasteriser to come

void gs_triangle() {
  const Pos v[3] = {screen(1), screen(3), screen(5)};
  if (tracing()) printf("GS triangle %d,%d %d,%d %d,%d\n", v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
  gl_draw(0, v, 3, [&] {
    glShadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 3; i++) {
      colour3(pak[2 * i]);
      vertex(v[i]);
    }
    glEnd();
  });
}

void gst_triangle() {}  // drawn by the rasteriser to come

void gs_quadrangle(int semi) {
  const Pos v[4] = {screen(1), screen(3), screen(5), screen(7)};
  if (tracing())
    printf("GS quadrangle %d,%d %d,%d %d,%d %d,%d\n", v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, v[3].x,
           v[3].y);
  gl_draw(semi, v, 4, [&] {
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < 4; i++) {
      colour4(pak[2 * i], 127);  // mask bit 0
      vertex(v[i]);
    }
    glEnd();
  });
}

void gst_quadrangle() {}  // drawn by the rasteriser to come

void fs_line() {
  const Pos v[2] = {screen(1), screen(2)};
  if (tracing())
    printf("FS line %u,%u %u,%u (%u,%u,%u)\n", u(v[0].x), u(v[0].y), u(v[1].x), u(v[1].y), byte_of(pak[0], 0),
           byte_of(pak[0], 1), byte_of(pak[0], 2));
  gl_draw(0, v, 2, [&] {
    glShadeModel(GL_FLAT);
    colour3(pak[0]);
    glBegin(GL_LINE_STRIP);
    vertex(v[0]);
    vertex(v[1]);
    glEnd();
    glBegin(GL_POINTS);  // the end pixel is always drawn
    vertex(v[1]);
    glEnd();
  });
}

void gs_line(int semi) {
  const Pos v[2] = {screen(1), screen(3)};
  if (tracing())
    printf("GS line %d,%d %d,%d (%u,%u,%u) (%u,%u,%u)\n", v[0].x, v[0].y, v[1].x, v[1].y, byte_of(pak[0], 0),
           byte_of(pak[0], 1), byte_of(pak[0], 2), byte_of(pak[2], 0), byte_of(pak[2], 1),
           byte_of(pak[2], 2));
  gl_draw(semi, v, 2, [&] {
    glShadeModel(GL_SMOOTH);
    glBegin(GL_LINE_STRIP);
    colour3(pak[0]);
    vertex(v[0]);
    colour3(pak[2]);
    vertex(v[1]);
    glEnd();
    glBegin(GL_POINTS);  // the end pixel, alpha 127
    colour4(pak[2], 127);
    vertex(v[1]);
    glEnd();
  });
}

void tile() {
  const Pos p = screen(1);
  int32_t w = sspak[4], h = sspak[5];
  if (tracing()) printf("drawing Freesize Tile %d,%d  -- %d, %d\n", p.x, p.y, w, h);
  fill(signed_range(p.y, h), signed_range(p.x, w), pak[0] & 0xffffff);  // signed comparisons, alpha 0
}

void sprite(int, int, int, int) {}  // drawn by the rasteriser to come
