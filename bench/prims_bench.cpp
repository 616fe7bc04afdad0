// Cost per primitive through the GPU port (gp0write: packet assembly, state,
// synchronisation, GL calls) against the same GL calls issued directly on
// the same OSMesa context, in one process. Each round draws 64 primitives and
// ends with glFinish, so GL's own work counts on both sides.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "driver/init.h"
#include "driver/machine.h"
#include "tests/support/gpu_packets.h"

namespace {

// Pairs of benchmarks time the same kind of work by two routes: the port_ functions send command
// packets, while the raw_ ones make GL calls or store into glbuf themselves. Each function calls
// setup() before its timed loop, draws ROUND primitives per iteration and ends with report(),
// which turns iterations into primitives. Both routes share one GL context and the global glbuf,
// so setup() must come first. Shapes, colours and the one-pixel shift per primitive are kept alike
// within the triangle and quad pairs, so their rates can be compared.
constexpr int ROUND = 64;

// Maps 1024 columns onto GL's -1 to 1: x = 0 gives -1 and x = 512 gives 0. gy() does the same for
// 512 rows, without flipping y.
float gx(int x) { return static_cast<float>(2 * x) * 0.0009765625f - 1.0f; }
float gy(int y) { return static_cast<float>(2 * y) * 0.001953125f - 1.0f; }

// The library may enter a benchmark function several times while it settles the iteration count,
// so the GL start-up is guarded by done, while the reset, clip, offset and texture fill are
// repeated on each entry.
void setup() {
  static bool done;
  if (!done) initglstuff(), done = true;
  machine_reset();
  commands_next();
  clip(0, 0, 1023, 511);
  offset(0, 0);
  for (int y = 0; y < 256; y++)  // a texture page at (640, 0) and palettes in row 256
    for (int x = 640; x < VRAM_W; x++) glbuf[y * VRAM_W + x] = 0xff000000u | (x * 0x010203u + y * 0x030201u);
  // The loop above stores straight into glbuf, so the rectangle it touched is reported here: 384
  // columns from 640 reach 1024.
  vram_cpu_wrote(640, 0, 384, 256);
}

void report(benchmark::State &state) { state.SetItemsProcessed(state.iterations() * ROUND); }

// ---- through the port -----------------------------------------------------------

void port_flat_triangle(benchmark::State &state) {
  setup();
  for (auto _ : state) {
    // Only the first vertex moves, from x = 10 to 73. The colour's low byte is red, so 0x404080
    // matches glColor3ub(0x80, 0x40, 0x40) in raw_flat_triangle().
    for (int i = 0; i < ROUND; i++) send({0x20404080, xy(10 + i, 10), xy(200, 40), xy(60, 200)});
    glFinish();
  }
  report(state);
}

void port_gouraud_quad(benchmark::State &state) {
  setup();
  for (auto _ : state) {
    for (int i = 0; i < ROUND; i++)
      send({0x38ff0000, xy(10 + i, 10), 0x0000ff00, xy(120, 10), 0x000000ff, xy(10, 120), 0x00ffffff,
            xy(120, 120)});
    glFinish();
  }
  report(state);
}

void port_textured_quad(benchmark::State &state) {  // range(0): colour-mode bits of the page
  setup();
  // The mode sits from bit 7 up, so an argument of 2 gives 0x10a.
  uint32_t page = 10 | static_cast<uint32_t>(state.range(0)) << 7;  // page (640, 0)
  uint32_t clut = 256u << 6;                                        // palette at (0, 256)
  for (auto _ : state) {
    for (int i = 0; i < ROUND; i++)
      send({0x2c808080, xy(10 + i, 10), clut << 16 | 0x0000, xy(74, 10), page << 16 | 0x003f, xy(10, 74),
            0x3f00, xy(74, 74), 0x3f3f});
    glFinish();
  }
  report(state);
}

void port_sprite16(benchmark::State &state) {
  setup();
  uint32_t clut = 256u << 6;
  // Sent once, outside the timing, because the sprite packets carry a palette but no page.
  send({0xe100000a});  // texture page (640, 0), 4-bit
  for (auto _ : state) {
    for (int i = 0; i < ROUND; i++) send({0x64808080, xy(10 + i, 10), clut << 16, xy(16, 16)});
    glFinish();
  }
  report(state);
}

// ---- the same GL calls, directly ------------------------------------------------

void raw_flat_triangle(benchmark::State &state) {
  setup();
  for (auto _ : state) {
    for (int i = 0; i < ROUND; i++) {
      glEnable(GL_SCISSOR_TEST);
      glShadeModel(GL_FLAT);
      glColor3ub(0x80, 0x40, 0x40);
      glBegin(GL_TRIANGLE_STRIP);
      glVertex2f(gx(10 + i), gy(10));
      glVertex2f(gx(200), gy(40));
      glVertex2f(gx(60), gy(200));
      glEnd();
      glDisable(GL_SCISSOR_TEST);
    }
    glFinish();
  }
  report(state);
}

void raw_gouraud_quad(benchmark::State &state) {
  setup();
  const int x[4] = {10, 120, 10, 120}, y[4] = {10, 10, 120, 120};
  const uint32_t c[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
  for (auto _ : state) {
    for (int i = 0; i < ROUND; i++) {
      glEnable(GL_SCISSOR_TEST);
      glShadeModel(GL_SMOOTH);
      glBegin(GL_QUAD_STRIP);
      for (int k = 0; k < 4; k++) {
        // Red is the low byte, as in the packets: 0xff0000 becomes (0, 0, 255), blue.
        glColor3ub(c[k] & 0xff, c[k] >> 8 & 0xff, c[k] >> 16);
        glVertex2f(gx(x[k] + (k == 0 ? i : 0)), gy(y[k]));
      }
      glEnd();
      glDisable(GL_SCISSOR_TEST);
    }
    glFinish();
  }
  report(state);
}

void raw_textured_quad(benchmark::State &state) {
  setup();
  static uint32_t image[64 * 64];
  for (uint32_t &t : image) t = 0xff408080;
  const int x[4] = {10, 74, 10, 74}, y[4] = {10, 10, 74, 74};
  const float s[4] = {0, 1, 0, 1}, t[4] = {0, 0, 1, 1};
  for (auto _ : state) {
    for (int i = 0; i < ROUND; i++) {
      glEnable(GL_SCISSOR_TEST);
      glEnable(GL_ALPHA_TEST);
      // The upload is repeated for each quad, 16 KiB a time, so a round moves 1 MiB.
      glTexImage2D(GL_TEXTURE_2D, 0, 4, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
      // GL's default minifying filter wants mipmaps; with level 0 alone the texture would be
      // incomplete and not applied.
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glEnable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      glShadeModel(GL_FLAT);
      glBegin(GL_POLYGON);
      // A polygon needs its corners in perimeter order; 0, 1, 2, 3 would cross over itself.
      for (int k : {0, 1, 3, 2}) {
        glTexCoord2f(s[k], t[k]);
        glVertex2f(gx(x[k] + (k == 0 ? i : 0)), gy(y[k]));
      }
      glEnd();
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_ALPHA_TEST);
      glDisable(GL_SCISSOR_TEST);
    }
    glFinish();
  }
  report(state);
}

// A 16 x 16 block stored by the CPU: what a sprite's memory traffic comes to.
void raw_sprite16(benchmark::State &state) {
  setup();
  for (auto _ : state) {
    for (int i = 0; i < ROUND; i++) {
      for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) glbuf[(10 + r) * VRAM_W + 10 + i + c] = 0x7f808080u + c;
      vram_cpu_wrote(10 + i, 10, 16, 16);
    }
    // Runs once per round, so its cost is spread over 64 overlapping blocks.
    vram_before_gl();
    glFinish();
  }
  report(state);
}

}  // namespace

// The time shown is for a round of 64; the items rate is per primitive.
BENCHMARK(port_flat_triangle)->Unit(benchmark::kMicrosecond);
BENCHMARK(raw_flat_triangle)->Unit(benchmark::kMicrosecond);
BENCHMARK(port_gouraud_quad)->Unit(benchmark::kMicrosecond);
BENCHMARK(raw_gouraud_quad)->Unit(benchmark::kMicrosecond);
BENCHMARK(port_textured_quad)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);  // 4-bit, 8-bit, direct
BENCHMARK(raw_textured_quad)->Unit(benchmark::kMicrosecond);
BENCHMARK(port_sprite16)->Unit(benchmark::kMicrosecond);
BENCHMARK(raw_sprite16)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
