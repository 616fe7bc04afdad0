// Drawing operations, one per GP0 primitive.
//   untextured lines, triangles and quadrangles: GL immediate mode
//   tile, blockfill and the flat-rectangle shortcut: software fills of glbuf
//   textured polygons: GL, with a texture image built per primitive
//   sprites: software, straight into glbuf
#include "drawing/prims.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "drawing/pixel.h"
#include "drawing/stages.h"
#include "drawing/vram.h"
#include "driver/machine.h"
#include "gpu/gpu.h"

namespace {

constexpr int64_t NPIX = VRAM_PIXELS;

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
  STAGE(STAGE_SOFTWARE);
  // |c| stays below 64 lines' worth: rows outside [-65, 545) cannot reach glbuf
  rows.lo = std::max<int64_t>(rows.lo, -65);
  rows.hi = std::min<int64_t>(rows.hi, VRAM_H + 33);
  if (rows.lo >= rows.hi) return;
  auto span = [value](int64_t a, int64_t b) {  // indices [a, b) clipped to glbuf
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, NPIX);
    if (a < b) std::fill(glbuf + a, glbuf + b, value);
  };
  auto wrote = [](int64_t x0, int64_t x1, int64_t y0, int64_t y1) {  // clipped to VRAM
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, VRAM_H);
    if (x0 < x1 && y0 < y1)
      vram_cpu_wrote(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                     static_cast<int>(y1 - y0));
  };
  if (cols.hi - cols.lo >= VRAM_W) {  // consecutive rows overlap: one run of indices
    int64_t a = std::max<int64_t>(rows.lo * VRAM_W + cols.lo, 0);
    int64_t b = std::min<int64_t>((rows.hi - 1) * VRAM_W + cols.hi, NPIX);
    if (a >= b) return;
    span(a, b);
    int64_t ya = a / VRAM_W, yb = (b - 1) / VRAM_W;  // first and last line touched
    if (ya == yb) return wrote(a % VRAM_W, (b - 1) % VRAM_W + 1, ya, ya + 1);
    wrote(a % VRAM_W, VRAM_W, ya, ya + 1);
    wrote(0, VRAM_W, ya + 1, yb);
    wrote(0, (b - 1) % VRAM_W + 1, yb, yb + 1);
    return;
  }
  for (int64_t r = rows.lo; r < rows.hi; r++) span(r * VRAM_W + cols.lo, r * VRAM_W + cols.hi);
  // the columns fall on at most two line offsets k (c / 1024, rounded down)
  auto floor_div = [](int64_t a) { return a >= 0 ? a / VRAM_W : -((-a + VRAM_W - 1) / VRAM_W); };
  for (int64_t k = floor_div(cols.lo); k <= floor_div(cols.hi - 1); k++) {
    int64_t c0 = std::max(cols.lo, k * VRAM_W) - k * VRAM_W,
            c1 = std::min(cols.hi, (k + 1) * VRAM_W) - k * VRAM_W;
    wrote(c0, c1, rows.lo + k, rows.hi + k);
  }
}

// The rectangle shortcut and blockfill: unsigned comparisons, alpha 0.
void fill_unsigned(int32_t x, int32_t y, int32_t w, int32_t h) {
  fill(unsigned_range(y, h, VRAM_H), unsigned_range(x, w, VRAM_W), pak[0] & 0xffffff);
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
  {
    STAGE(STAGE_GL_PRIMS);
    draw();
  }
  glDisable(GL_SCISSOR_TEST);
  if (semi == 1) glDisable(GL_BLEND);
  int x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 1; i < n; i++) {
    x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
    y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
  }
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  x0 = std::max({x0 - 1, box[0], 0}), x1 = std::min({x1 + 1, box[0] + box[2] - 1, VRAM_W - 1});
  y0 = std::max({y0 - 1, box[1], 0}), y1 = std::min({y1 + 1, box[1] + box[3] - 1, VRAM_H - 1});
  if (x0 <= x1 && y0 <= y1) vram_gl_drew(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Trace positions are sign-extended: %u shows a negative one as a large number.
unsigned u(int32_t v) { return static_cast<unsigned>(v); }
bool tracing() { return debug_flag & DBG_PRIM; }

// ---- texel fetch ----------------------------------------------------------------

// Buffer pixel at a linear index, wrapped within glbuf.
uint32_t pixel_at(int64_t i) { return glbuf[((i % NPIX) + NPIX) % NPIX]; }

// Reads back the pixels [x0, x1) of rows [y0, y1), linear: columns past 1023
// continue on the following lines.
void read_linear(int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
  if (x0 >= x1 || y0 >= y1) return;
  y1 = std::min(y1, y0 + VRAM_H);
  for (int64_t k = x0 / VRAM_W; k <= (x1 - 1) / VRAM_W; k++) {
    int64_t c0 = std::max(x0, k * VRAM_W) - k * VRAM_W, c1 = std::min(x1, (k + 1) * VRAM_W) - k * VRAM_W;
    vram_cpu_read(static_cast<int>(c0), static_cast<int>((y0 + k) % VRAM_H), static_cast<int>(c1 - c0),
                  static_cast<int>(y1 - y0));
  }
}

struct Palette {
  uint32_t x, y;  // VRAM position of entry 0
};
Palette palette_of(uint32_t w) { return Palette{(w >> 12) & 0x3f0, w >> 22}; }

// Palette entry j, a buffer pixel.
uint32_t palette_entry(Palette p, int j) { return pixel_at(int64_t{p.y} * VRAM_W + p.x + j); }

// Pixel columns [x0, x1) holding texels u0 ... u1 - 1 of a page at px in mode code m.
void texel_columns(int32_t m, int64_t px, int64_t u0, int64_t u1, int64_t *x0, int64_t *x1) {
  int shift = m == 1 ? 2 : m == 2 ? 1 : 0;
  *x0 = px + (u0 >> shift);
  *x1 = px + ((u1 - 1) >> shift) + 1;
}

// ---- textured polygons ----------------------------------------------------------

uint32_t tex_image[256 * 256];  // scratch texture image, rows of tw texels
uint32_t tex_table[256];        // the palette after the texel rule

enum class Variant { fst, gst_quad, gst_tri };

// Where a variant's words stand in its packet.
struct Layout {
  int n;                        // vertices
  int vertex, texture, colour;  // words of vertex 0; colour -1: none (fst's is word 0)
  int stride;                   // words from one vertex to the next
};
constexpr Layout layout_of(Variant k) {
  return k == Variant::fst ? Layout{4, 1, 2, -1, 2} : Layout{k == Variant::gst_quad ? 4 : 3, 1, 2, 0, 3};
}

// Smallest of 16, 32, 64, 128, 256 that holds n texels.
int pow2_size(uint32_t n) {
  int s = 16;
  while (static_cast<uint32_t>(s) < n) s *= 2;
  return s;
}

// The shared procedure of fst_quadrangle (semi, raw), gst_quadrangle and gst_triangle.
void textured(Variant k, int semi, int raw) {
  const Layout l = layout_of(k);
  Pos v[4];
  uint32_t tu[4], tv[4], col[4] = {};
  uint32_t umin = 1000000, umax = 0, vmin = 1000000, vmax = 0;
  for (int i = 0; i < l.n; i++) {
    v[i] = screen(l.vertex + l.stride * i);
    uint32_t t = pak[l.texture + l.stride * i];
    tu[i] = t & 0xff, tv[i] = (t >> 8) & 0xff;
    if (l.colour >= 0) col[i] = pak[l.colour + l.stride * i];
    umin = std::min(umin, tu[i]), umax = std::max(umax, tu[i]);
    vmin = std::min(vmin, tv[i]), vmax = std::max(vmax, tv[i]);
  }
  const Palette pal = palette_of(pak[l.texture]);
  const uint32_t attr = pak[l.texture + l.stride] >> 16;
  const uint32_t px = (attr & 0xf) * 64, py = (attr & 0x10) ? 256 : 0;
  tx_pal = static_cast<int32_t>(setts(attr));  // mode 3 ends the program here
  const uint32_t w = umax - umin + 1, h = vmax - vmin + 1;
  const int tw = pow2_size(w), th = pow2_size(h);
  float s[4], t[4];
  for (int i = 0; i < l.n; i++) {
    s[i] = static_cast<float>(tu[i] - umin) / static_cast<float>(tw - 1);
    t[i] = static_cast<float>(tv[i] - vmin) / static_cast<float>(th - 1);
  }

  if (tracing()) {
    if (k == Variant::fst) {
      printf("FST quadrangle %d,%d %d,%d %d,%d %d,%d \n", v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y,
             v[3].x, v[3].y);
    } else if (k == Variant::gst_quad) {
      printf("GST quadrangle %d,%d %d,%d %d,%d %d,%d \n", v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y,
             v[3].x, v[3].y);
      printf("4 colors %u,%u,%u %u,%u,%u %u,%u,%u %u,%u,%u \n", byte_of(col[0], 0), byte_of(col[0], 1),
             byte_of(col[0], 2), byte_of(col[1], 0), byte_of(col[1], 1), byte_of(col[1], 2),
             byte_of(col[2], 0), byte_of(col[2], 1), byte_of(col[2], 2), byte_of(col[3], 0),
             byte_of(col[3], 1), byte_of(col[3], 2));
    } else {
      printf("GST triangle %d,%d %d,%d %d,%d \n", v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
      printf("3 colors %u,%u,%u %u,%u,%u %u,%u,%u\n", byte_of(col[0], 0), byte_of(col[0], 1),
             byte_of(col[0], 2), byte_of(col[1], 0), byte_of(col[1], 1), byte_of(col[1], 2),
             byte_of(col[2], 0), byte_of(col[2], 1), byte_of(col[2], 2));
    }
    if (l.n == 4)
      printf("Texture: %u,%u %u,%u %u,%u %u,%u \n", tu[0], tv[0], tu[1], tv[1], tu[2], tv[2], tu[3], tv[3]);
    else
      printf("Texture: %u,%u %u,%u %u,%u \n", tu[0], tv[0], tu[1], tv[1], tu[2], tv[2]);
    printf("Palette  %u,%u ,Texture Page %4.4x --> %u,%u\n", pal.x, pal.y, attr, px, py);
  }
  if (!OSMesaGetCurrentContext()) return;

  const bool textures = !notextures;
  if (textures) {
    STAGE(STAGE_TEX_BUILD);
    // fst: modulated, alpha 0x7f, black transparent; gst: alpha 0xff, stored black transparent
    uint32_t R = 128, G = 128, B = 128;
    if (k == Variant::fst && !raw) R = byte_of(pak[0], 0), G = byte_of(pak[0], 1), B = byte_of(pak[0], 2);
    auto rule = [&](uint32_t c) {
      if (k == Variant::fst) return moco(c, R, G, B);
      return (c & 0xffffff) ? (c | 0xff000000) : 0u;
    };
    int64_t x0, x1;
    texel_columns(tx_pal, px, umin, int64_t{umax} + 1, &x0, &x1);
    read_linear(x0, x1, int64_t{py} + vmin, int64_t{py} + vmax + 1);
    int entries = tx_pal == 1 ? 16 : tx_pal == 2 ? 256 : 0;
    if (entries) {
      read_linear(pal.x, int64_t{pal.x} + entries, pal.y, int64_t{pal.y} + 1);
      for (int j = 0; j < entries; j++) tex_table[j] = rule(palette_entry(pal, j));
    }
    for (uint32_t r = 0; r < h; r++) {
      uint32_t *row = tex_image + r * static_cast<uint32_t>(tw);
      const uint32_t ty = py + vmin + r;
      for (uint32_t c = 0; c < w; c++) {
        const uint32_t u = umin + c;
        if (tx_pal == 0)
          row[c] = rule(pixel_at(int64_t{ty} * VRAM_W + px + u));
        else if (tx_pal == 1)
          row[c] = tex_table[vram4(ty * 4096 + px * 4 + u)];
        else
          row[c] = tex_table[vram8(ty * 2048 + px * 2 + u)];
      }
      std::fill(row + w, row + tw, 0u);  // linear filtering may sample past the block
    }
    std::fill(tex_image + h * static_cast<uint32_t>(tw), tex_image + th * tw, 0u);
  }

  gl_draw(k == Variant::fst ? semi : 0, v, l.n, [&] {
    glEnable(GL_ALPHA_TEST);
    if (textures) {
      {
        STAGE(STAGE_TEX_UPLOAD);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex_image);
      }
      const float filter = anti_alias == 1 ? static_cast<float>(GL_LINEAR) : static_cast<float>(GL_NEAREST);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glEnable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, k == Variant::fst ? GL_REPLACE : GL_MODULATE);
      glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    }
    glShadeModel(k == Variant::fst ? GL_FLAT : GL_SMOOTH);
    if (k == Variant::fst && !textures) colour3(pak[0]);  // no texture: the packet colour
    auto put = [&](int i) {
      if (k != Variant::fst)
        glColor3f(byte_of(col[i], 0) * 0.0078125f, byte_of(col[i], 1) * 0.0078125f,
                  byte_of(col[i], 2) * 0.0078125f);
      glTexCoord2f(s[i], t[i]);
      vertex(v[i]);
    };
    if (l.n == 4) {
      glBegin(GL_POLYGON);
      for (int i : {0, 1, 3, 2}) put(i);
    } else {
      glBegin(GL_TRIANGLE_STRIP);
      for (int i : {0, 1, 2}) put(i);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
  });
}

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

void fst_quadrangle(int semi, int raw) { textured(Variant::fst, semi, raw); }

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

void gst_triangle() { textured(Variant::gst_tri, 0, 0); }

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

void gst_quadrangle() { textured(Variant::gst_quad, 0, 0); }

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

void sprite(int fixed_w, int fixed_h, int semi, int raw) {
  STAGE(STAGE_SOFTWARE);
  uint32_t R = 128, G = 128, B = 128;
  if (!raw) R = byte_of(pak[0], 0), G = byte_of(pak[0], 1), B = byte_of(pak[0], 2);
  const Pos p = screen(1);
  const uint32_t u = pak[2] & 0xff, v = (pak[2] >> 8) & 0xff;
  const Palette pal = palette_of(pak[2]);
  int32_t w = (fixed_w & 0xffff) ? fixed_w : s16(static_cast<int32_t>(pak[3] & 0xffff));
  int32_t h = (fixed_h & 0xffff) ? fixed_h : s16(static_cast<int32_t>(pak[3] >> 16));
  const int32_t x = p.x, y = p.y;
  if (y + h - 1 < oyi || x + w - 1 < oxi || y > oyf - 1 || x > oxf - 1) return;
  // rows and columns inside the clip rectangle; a negative size leaves none
  int64_t r0 = y < oyi ? oyi - y : 0, r1 = y > oyf - h ? oyf - y : h;
  int64_t c0 = x < oxi ? oxi - x : 0, c1 = x > oxf - w ? oxf - x : w;
  if (tracing()) printf("Sprite %dx%d %d,%d  %u,%u; Palette  %u,%u\n", w, h, x, y, u, v, pal.x, pal.y);
  r1 = std::min<int64_t>(r1, VRAM_H - int64_t{y});  // lines past 511 are not drawn
  if (r0 >= r1 || c0 >= c1) return;

  // texels, palette and the destination are read as GL left them
  int64_t tx0, tx1;
  texel_columns(tp_pal, tp_x, u + c0, u + c1, &tx0, &tx1);
  read_linear(tx0, tx1, int64_t{tp_y} + v + r0, int64_t{tp_y} + v + r1);
  uint32_t table[256];
  int entries = tp_pal == 1 ? 16 : tp_pal == 2 ? 256 : 0;
  if (entries) {
    read_linear(pal.x, int64_t{pal.x} + entries, pal.y, int64_t{pal.y} + 1);
    for (int j = 0; j < entries; j++) table[j] = moco(palette_entry(pal, j), R, G, B);
  }
  read_linear(x + c0, x + c1, y + r0, y + r1);  // pixels left unwritten must stay current

  for (int64_t r = r0; r < r1; r++) {
    uint32_t *row = glbuf + (y + r) * VRAM_W;  // x + c lies in [oxi, oxf), inside the line
    int64_t ty = int64_t{tp_y} + v + r;
    for (int64_t c = c0; c < c1; c++) {
      int64_t tu = int64_t{u} + c;
      uint32_t s;
      if (tp_pal == 0) {
        s = moco(pixel_at(ty * VRAM_W + tp_x + tu), R, G, B);
        if (!s) continue;
      } else {
        uint32_t i = tp_pal == 1 ? vram4(static_cast<uint32_t>(ty * 4096 + int64_t{tp_x} * 4 + tu))
                                 : vram8(static_cast<uint32_t>(ty * 2048 + int64_t{tp_x} * 2 + tu));
        if (!i) continue;
        s = table[i];
      }
      uint32_t &d = row[x + c];
      d = semi ? sumcol(d, s) : s;
    }
  }
  vram_cpu_wrote(static_cast<int>(x + c0), static_cast<int>(y + r0), static_cast<int>(c1 - c0),
                 static_cast<int>(r1 - r0));
}
