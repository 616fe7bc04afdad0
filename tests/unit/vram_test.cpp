// glbuf and the GL framebuffer in step, with the real OSMesa context: direct
// writes reach GL before it draws, GL drawing reaches glbuf before the CPU
// reads, whatever the rectangles' shapes.
#include "drawing/vram.h"

#include <GL/gl.h>

#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "gpu_testing.h"
#include "tests/support/gl_fill.h"

namespace {

struct Px {
  int x, y;
};

// A value of its own for every pixel, small enough that adding 1, 2, 3, 4 never saturates.
uint32_t written(int x, int y) { return rgba(x & 0x7f, y & 0x7f, (x + y) & 0x7f, 0x40); }

constexpr uint32_t ADDED = 0x04030201;  // what the additive quad adds: red 1, green 2, blue 3, alpha 4

class Vram : public GlMachine {
 protected:
  void SetUp() override {
    GlMachine::SetUp();
    vram_before_gl();  // nothing pending
  }

  // Both images zero and nothing pending.
  static void fresh() {
    vram_reset();
    vram_before_gl();
  }

  // GL adds ADDED to every pixel of VRAM, by blending.
  static void gl_add_everywhere() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    gl_fill(0, 0, 1024, 512, ADDED);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  }
};

// Writes written() into every pixel of the wrapping rectangle and marks it in one call.
void write_rect(int x, int y, int w, int h, std::vector<Px> *px) {
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) {
      at(x + c, y + r) = written(x + c, y + r);
      px->push_back({((x + c) % 1024 + 1024) % 1024, ((y + r) % 512 + 512) % 512});
    }
  vram_cpu_wrote(x, y, w, h);
}

// The same pixels, each marked alone, in row order (as an image transfer stores them).
void write_pixels(int x, int y, int w, int h, std::vector<Px> *px) {
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) write_rect(x + c, y + r, 1, 1, px);
}

struct WriteCase {
  const char *name;
  void (*write)(std::vector<Px> *px);
};

const WriteCase write_cases[] = {
    {"one pixel", [](std::vector<Px> *p) { write_rect(100, 100, 1, 1, p); }},
    {"a rectangle at once", [](std::vector<Px> *p) { write_rect(300, 40, 16, 8, p); }},
    {"pixel by pixel, row by row", [](std::vector<Px> *p) { write_pixels(64, 200, 64, 4, p); }},
    {"wrapping past both edges", [](std::vector<Px> *p) { write_rect(1020, 508, 8, 8, p); }},
    {"negative origin", [](std::vector<Px> *p) { write_rect(-2, -1, 4, 2, p); }},
    {"more scattered pixels than the list holds",
     [](std::vector<Px> *p) {
       for (int i = 0; i < 100; i++) write_rect(i * 10, i * 5, 1, 1, p);
     }},
    {"overlapping rectangles",
     [](std::vector<Px> *p) {
       write_rect(500, 300, 10, 10, p);
       write_rect(505, 305, 10, 10, p);
       write_rect(500, 300, 3, 3, p);
     }},
};

TEST_F(Vram, GlBlendingSeesDirectWritesUnderIt) {
  for (const WriteCase &wc : write_cases) {
    SCOPED_TRACE(wc.name);
    fresh();
    std::vector<Px> px;
    wc.write(&px);
    gl_add_everywhere();
    int wrong = 0;
    for (const Px &p : px) {
      uint32_t got = read_px(p.x, p.y), want = written(p.x, p.y) + ADDED;
      if (got != want && wrong++ < 3)
        ADD_FAILURE() << "pixel (" << p.x << ", " << p.y << "): expected " << hex(want)
                      << " (the direct write "
                      << "plus the blend), got " << hex(got);
    }
    EXPECT_EQ(0, wrong) << "pixels wrong out of " << px.size();
    // a pixel nobody wrote: zero plus the blend
    EXPECT_EQ(hex(ADDED), hex(read_px(700, 450)));
  }
}

// Uploads carry exactly the pixels the CPU wrote: GL's own drawing around
// them, not yet read back into glbuf, must not be overwritten by stale pixels.
TEST_F(Vram, UploadCarriesOnlyTheWrittenPixels) {
  const uint32_t c = rgba(0x30, 0x30, 0x30, 0x30);
  gl_fill(64, 64, 64, 64, c);
  std::vector<Px> px;
  write_rect(70, 70, 10, 1, &px);  // a staircase: no two rows of the same width
  write_rect(70, 71, 5, 1, &px);
  write_rect(73, 69, 2, 1, &px);
  write_rect(66, 70, 4, 1, &px);
  write_rect(90, 80, 1, 3, &px);
  write_rect(91, 80, 2, 1, &px);   // beside a taller column
  write_rect(100, 90, 2, 1, &px);  // two with a gap of one pixel
  write_rect(103, 90, 2, 1, &px);
  gl_add_everywhere();
  vram_cpu_read(64, 64, 64, 64);
  int wrong = 0;
  for (int y = 64; y < 128; y++)
    for (int x = 64; x < 128; x++) {
      bool w = false;
      for (const Px &p : px) w |= p.x == x && p.y == y;
      uint32_t want = (w ? written(x, y) : c) + ADDED, got = at(x, y);
      if (got != want && wrong++ < 3)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "), " << (w ? "written" : "drawn by GL")
                      << ": expected " << hex(want) << ", got " << hex(got);
    }
  EXPECT_EQ(0, wrong);
}

TEST_F(Vram, DirectWriteSurvivesGlDrawingElsewhereAndAFlush) {
  const uint32_t p = rgba(0x12, 0x34, 0x56, 0xff), c = rgba(0xff, 0, 0, 0xff);
  at(100, 100) = p;
  vram_cpu_wrote(100, 100, 1, 1);
  gl_fill(500, 300, 64, 64, c);
  vram_before_gl();
  glFinish();  // Mesa copies its whole buffer over glbuf here
  EXPECT_EQ(hex(p), hex(at(100, 100))) << "the direct write did not reach GL before the flush";
  EXPECT_EQ(hex(c), hex(at(520, 320)));
}

struct ReadCase {
  const char *name;
  int dx, dy, dw, dh;  // drawn by GL (inside VRAM)
  int rx, ry, rw, rh;  // then read by the CPU (may wrap)
};

const ReadCase read_cases[] = {
    {"exactly the drawn rectangle", 200, 50, 16, 16, 200, 50, 16, 16},
    {"larger than the drawn one", 200, 50, 16, 16, 190, 40, 40, 40},
    {"one pixel inside", 200, 50, 16, 16, 207, 58, 1, 1},
    {"off the tile grid", 3, 5, 21, 9, 0, 0, 32, 32},
    {"wrapping round to undrawn pixels", 1016, 504, 8, 8, 1016, 504, 16, 16},
};

TEST_F(Vram, DirectReadSeesGlDrawing) {
  const uint32_t c = rgba(0x20, 0x40, 0x60, 0x7f);
  for (const ReadCase &rc : read_cases) {
    SCOPED_TRACE(rc.name);
    fresh();
    gl_fill(rc.dx, rc.dy, rc.dw, rc.dh, c);
    vram_cpu_read(rc.rx, rc.ry, rc.rw, rc.rh);
    int wrong = 0;
    for (int r = 0; r < rc.rh; r++)
      for (int k = 0; k < rc.rw; k++) {
        int x = (rc.rx + k) % 1024, y = (rc.ry + r) % 512;
        bool drawn = x >= rc.dx && x < rc.dx + rc.dw && y >= rc.dy && y < rc.dy + rc.dh;
        uint32_t want = drawn ? c : 0, got = at(x, y);
        if (got != want && wrong++ < 3)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << hex(want) << ", got " << hex(got);
      }
    EXPECT_EQ(0, wrong);
  }
}

TEST_F(Vram, EachReadSeesTheLatestGlDrawing) {
  const uint32_t c1 = rgba(1, 1, 1, 1), c2 = rgba(2, 2, 2, 2);
  gl_fill(0, 0, 32, 32, c1);
  EXPECT_EQ(hex(c1), hex(read_px(4, 4)));
  EXPECT_EQ(hex(c1), hex(read_px(12, 9))) << "a partly read tile must stay marked";
  gl_fill(0, 0, 32, 32, c2);
  EXPECT_EQ(hex(c2), hex(read_px(4, 4)));
  EXPECT_EQ(hex(c2), hex(read_px(31, 31)));
}

TEST_F(Vram, ReadBackKeepsANewerDirectWrite) {
  const uint32_t c = rgba(0x80, 0x80, 0x80, 0), p = rgba(1, 2, 3, 0xff);
  gl_fill(300, 300, 32, 32, c);
  at(310, 310) = p;
  vram_cpu_wrote(310, 310, 1, 1);
  vram_cpu_read(300, 300, 32, 32);
  EXPECT_EQ(hex(p), hex(at(310, 310))) << "the read-back overwrote the CPU's own pixel";
  EXPECT_EQ(hex(c), hex(at(305, 305)));
}

TEST_F(Vram, UploadIgnoresAndRestoresTheDrawingState) {
  const uint32_t c = rgba(0x10, 0x10, 0x10, 0x10), p = rgba(0x21, 0x22, 0x23, 0x24);
  gl_fill(500, 200, 16, 16, c);
  at(505, 205) = p;
  vram_cpu_wrote(505, 205, 1, 1);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
  vram_before_gl();  // uploads (505, 205): neither blended with c nor cut by the scissor box
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  GLint row = 0;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row);
  EXPECT_EQ(7, row);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1024, 512);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  at(505, 205) = 0;  // only GL's copy can bring the pixel back now
  vram_cpu_read(500, 200, 16, 16);
  EXPECT_EQ(hex(p), hex(at(505, 205)));
  EXPECT_EQ(hex(c), hex(at(504, 205)));
}

TEST_F(Vram, ResetClearsGlsFramebufferToo) {
  gl_fill(0, 0, 64, 64, rgba(0x50, 0x50, 0x50, 0x50));
  vram_reset();
  EXPECT_EQ(hex(0), hex(at(10, 10)));
  gl_add_everywhere();
  EXPECT_EQ(hex(ADDED), hex(read_px(10, 10))) << "GL kept its drawing through the reset";
}

}  // namespace
