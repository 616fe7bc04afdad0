// glbuf / GL framebuffer consistency.
//
// Two kinds of pending difference:
// - rectangles the CPU wrote into glbuf that GL has not seen: an exact list,
//   merged only where the union is itself a rectangle, uploaded with
//   glDrawPixels before GL draws (and all at once when the list is full);
// - areas GL drew that glbuf has not seen: a bitmap of 16 x 16 tiles, read
//   back with glReadPixels where the CPU is about to read (all of them at
//   once, with vram_read_all).
// Outside both, glbuf equals GL's image. Reading back more than GL drew is
// harmless once the CPU's rectangles are uploaded, so the tiles may be coarse.
#include "drawing/vram.h"

#define GL_GLEXT_PROTOTYPES  // glWindowPos2i (GL 1.4)
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "drawing/stages.h"
#include "driver/state.h"

namespace {

constexpr int TILE = 16;  // one bit of gl_tiles per 16 x 16 pixels
constexpr int TILE_ROWS = VRAM_H / TILE;
static_assert(VRAM_W / TILE == 64, "one 64-bit word per tile row");

struct Rect {
  int x, y, w, h;  // inside VRAM, w and h > 0
};

constexpr int MAX_CPU = 32;
Rect cpu_rects[MAX_CPU];  // written by the CPU, not yet in GL
int ncpu;
uint64_t gl_tiles[TILE_ROWS];  // bit tx of word ty: GL drew in that tile since it was read back
bool attached;                 // a GL context over glbuf is current
bool read_all = true;          // a read-back brings all that GL drew

// Calls f on the up to four pieces of a wrapping rectangle that lie inside VRAM.
template <class F>
void pieces(int x, int y, int w, int h, F f) {
  if (w <= 0 || h <= 0) return;
  w = std::min(w, VRAM_W);
  h = std::min(h, VRAM_H);
  x = ((x % VRAM_W) + VRAM_W) % VRAM_W;
  y = ((y % VRAM_H) + VRAM_H) % VRAM_H;
  int w0 = std::min(w, VRAM_W - x), h0 = std::min(h, VRAM_H - y);
  f(Rect{x, y, w0, h0});
  if (w0 < w) f(Rect{0, y, w - w0, h0});
  if (h0 < h) {
    f(Rect{x, 0, w0, h - h0});
    if (w0 < w) f(Rect{0, 0, w - w0, h - h0});
  }
}

bool contains(const Rect &a, const Rect &b) {
  return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

bool overlaps(const Rect &a, const Rect &b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Their union, when it is exactly a rectangle.
bool union_rect(const Rect &a, const Rect &b, Rect *u) {
  if (contains(a, b)) return *u = a, true;
  if (contains(b, a)) return *u = b, true;
  if (a.x == b.x && a.w == b.w && a.y <= b.y + b.h && b.y <= a.y + a.h) {
    int y0 = std::min(a.y, b.y), y1 = std::max(a.y + a.h, b.y + b.h);
    return *u = Rect{a.x, y0, a.w, y1 - y0}, true;
  }
  if (a.y == b.y && a.h == b.h && a.x <= b.x + b.w && b.x <= a.x + a.w) {
    int x0 = std::min(a.x, b.x), x1 = std::max(a.x + a.w, b.x + b.w);
    return *u = Rect{x0, a.y, x1 - x0, a.h}, true;
  }
  return false;
}

// Writes every pending CPU rectangle into GL, with the fragment operations
// that would change the pixels switched off, and forgets them.
void upload_cpu() {
  if (ncpu == 0) return;
  STAGE(STAGE_UPLOAD);
  glPushAttrib(GL_ENABLE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_STENCIL_TEST,
                     GL_COLOR_LOGIC_OP, GL_FOG, GL_DITHER})
    glDisable(cap);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, VRAM_W);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (int i = 0; i < ncpu; i++) {
    const Rect &r = cpu_rects[i];
    glWindowPos2i(r.x, r.y);  // buffer row y is GL window row y
    glDrawPixels(r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, &glbuf[r.y * VRAM_W + r.x]);
  }
  glPopClientAttrib();
  glPopAttrib();
  ncpu = 0;
}

void remove_cpu(int i) { cpu_rects[i] = cpu_rects[--ncpu]; }

// Entry i grew: fold into it every other entry that now merges with it.
void absorb(int i) {
  for (int j = 0; j < ncpu;) {
    Rect u;
    if (j != i && union_rect(cpu_rects[i], cpu_rects[j], &u)) {
      cpu_rects[i] = u;
      if (i == ncpu - 1) i = j;  // the last entry moves into slot j
      remove_cpu(j);
      j = 0;
    } else {
      j++;
    }
  }
}

void add_cpu(const Rect &r) {
  for (int i = ncpu - 1; i >= 0; i--) {
    Rect u;
    if (union_rect(cpu_rects[i], r, &u)) {
      cpu_rects[i] = u;
      absorb(i);
      return;
    }
  }
  if (ncpu == MAX_CPU) upload_cpu();
  cpu_rects[ncpu++] = r;
}

uint64_t tile_bits(int tx0, int tx1) {  // bits tx0..tx1 inclusive
  uint64_t hi = tx1 == 63 ? ~0ull : (1ull << (tx1 + 1)) - 1;
  return hi & ~((1ull << tx0) - 1);
}

void mark_gl(const Rect &r) {
  uint64_t m = tile_bits(r.x / TILE, (r.x + r.w - 1) / TILE);
  for (int ty = r.y / TILE; ty <= (r.y + r.h - 1) / TILE; ty++) gl_tiles[ty] |= m;
}

// Copies GL's pixels [x0, x1) x [y0, y1) into glbuf.
void read_gl(int x0, int y0, int x1, int y1) {
  STAGE(STAGE_READ_BACK);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ROW_LENGTH, VRAM_W);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, &glbuf[y0 * VRAM_W + x0]);
  glPopClientAttrib();
}

// The bounding box, in pixels, of the dirty tiles among the columns cols of
// tile rows ty0..ty1; empty (x0 == x1) when there are none.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Box dirty_box(uint64_t cols, int ty0, int ty1) {
  uint64_t any = 0;
  int dy0 = -1, dy1 = -1;
  for (int ty = ty0; ty <= ty1; ty++) {
    if (!(gl_tiles[ty] & cols)) continue;
    any |= gl_tiles[ty] & cols;
    if (dy0 < 0) dy0 = ty;
    dy1 = ty;
  }
  if (!any) return {};
  return {__builtin_ctzll(any) * TILE, dy0 * TILE, (64 - __builtin_clzll(any)) * TILE, (dy1 + 1) * TILE};
}

// Brings all that GL drew into glbuf, in one read of the dirty tiles'
// bounding box: each read waits for GL to draw what it has been given, and
// what is drawn since the last read-back is what the next one needs.
void read_back_all() {
  Box b = dirty_box(~0ull, 0, TILE_ROWS - 1);
  upload_cpu();  // the CPU's newer pixels go to GL first, or the read-back would undo them
  read_gl(b.x0, b.y0, b.x1, b.y1);
  memset(gl_tiles, 0, sizeof gl_tiles);
}

// Brings the part of r that GL drew into glbuf (with read_all, all that GL drew).
void read_back(const Rect &r) {
  Box b = dirty_box(tile_bits(r.x / TILE, (r.x + r.w - 1) / TILE), r.y / TILE, (r.y + r.h - 1) / TILE);
  if (b.x0 == b.x1) return;
  if (read_all) return read_back_all();
  // the CPU's newer pixels go to GL first, or the read-back would undo them
  for (int i = 0; i < ncpu; i++)
    if (overlaps(cpu_rects[i], r)) {
      upload_cpu();
      break;
    }
  // read the bounding box of the dirty tiles, within r
  read_gl(std::max(r.x, b.x0), std::max(r.y, b.y0), std::min(r.x + r.w, b.x1), std::min(r.y + r.h, b.y1));
  // tiles wholly inside r are now in step; partly covered ones stay marked
  int fx0 = (r.x + TILE - 1) / TILE, fx1 = (r.x + r.w) / TILE - 1;
  int fy0 = (r.y + TILE - 1) / TILE, fy1 = (r.y + r.h) / TILE - 1;
  if (fx0 > fx1) return;
  uint64_t full = tile_bits(fx0, fx1);
  for (int ty = fy0; ty <= fy1; ty++) gl_tiles[ty] &= ~full;
}

}  // namespace

void vram_cpu_read(int x, int y, int w, int h) {
  if (attached) pieces(x, y, w, h, read_back);
}

void vram_cpu_wrote(int x, int y, int w, int h) {
  if (attached) pieces(x, y, w, h, add_cpu);
}

void vram_read_all(bool on) { read_all = on; }

void vram_before_gl() { upload_cpu(); }

void vram_gl_drew(int x, int y, int w, int h) {
  if (attached) pieces(x, y, w, h, mark_gl);
}

void vram_reset() {
  memset(glbuf, 0, sizeof glbuf);
  memset(gl_tiles, 0, sizeof gl_tiles);
  ncpu = 0;
  if (attached) cpu_rects[ncpu++] = Rect{0, 0, VRAM_W, VRAM_H};  // GL gets the zeros before it next draws
}

void vram_attach() {
  attached = true;
  memset(gl_tiles, 0, sizeof gl_tiles);
  ncpu = 0;
  cpu_rects[ncpu++] = Rect{0, 0, VRAM_W, VRAM_H};  // GL's buffer starts as its own; give it glbuf's content
}

void vram_state(StateIO &s) {
  if (s.mode == StateIO::save) vram_cpu_read(0, 0, VRAM_W, VRAM_H);
  s.array(glbuf, sizeof glbuf, "glbuf");
  if (!s.loading() || !attached) return;
  memset(gl_tiles, 0, sizeof gl_tiles);  // nothing GL drew is to be read back over it
  ncpu = 0;
  cpu_rects[ncpu++] = Rect{0, 0, VRAM_W, VRAM_H};
}
