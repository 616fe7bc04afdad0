// The GL shortcuts (whole read-backs, drawing/vram.h) against the machine
// without them: the same work must leave every byte of VRAM (alpha, the mask
// bit, included) as it does without them. The example programs run for
// hundreds of frames, and random packet sequences write textures and
// palettes, draw with them, overwrite their sources by CPU transfer, fill,
// sprite, VRAM copy and GL drawing, and draw with them again, so that the CPU
// keeps reading what GL drew and GL what the CPU wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "driver/init.h"
#include "tests/support/demo_run.h"
#include "tests/support/gpu_packets.h"

namespace {

using Image = std::vector<uint32_t>;

// All of VRAM as the CPU sees it once GL's drawing is read back.
Image vram() {
  vram_cpu_read(0, 0, VRAM_W, VRAM_H);
  return Image(glbuf, glbuf + VRAM_PIXELS);
}

// The shortcuts as set for one run: all off (the reference), each alone, all on.
struct Shortcut {
  const char *name;
  bool read_all;
};
const Shortcut reference{"none", false};
const Shortcut shortcuts[] = {
    {"whole read-backs", true},
};

void set(const Shortcut &s) { vram_read_all(s.read_all); }

// Runs work from the start-up state without the shortcuts, then with each
// set of them; work calls its checkpoint function where VRAM is compared.
void compare(const std::string &what, const std::function<void(const std::function<void()> &)> &work) {
  auto run = [&](const Shortcut &s) {
    std::vector<Image> images;
    machine_reset();
    set(s);
    work([&] { images.push_back(vram()); });
    return images;
  };
  const std::vector<Image> want = run(reference);
  for (const Shortcut &s : shortcuts) {
    const std::vector<Image> got = run(s);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); k++)
      for (uint32_t i = 0; i < VRAM_PIXELS; i++)
        if (got[k][i] != want[k][i]) {
          char text[160];
          snprintf(text, sizeof text, "at checkpoint %zu pixel (%u, %u) is %08x with %s, %08x without", k,
                   i % VRAM_W, i / VRAM_W, got[k][i], s.name, want[k][i]);
          ADD_FAILURE() << what << ": " << text;
          break;
        }
  }
  vram_read_all(true);  // as at start
}

class Shortcuts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initall(); }
};

// ---- the example programs -----------------------------------------------------

struct Demo {
  const char *name, *exe;
};
const Demo demos[] = {{"cube", CUBE_EXE}, {"sprites", SPRITES_EXE}, {"fractal", FRACTAL_EXE}};

constexpr int DEMO_FRAMES = 400, DEMO_CHECK_EVERY = 100;

TEST_F(Shortcuts, ExamplesLeaveVramAsWithout) {
  for (const Demo &d : demos)
    compare(d.name, [&](const std::function<void()> &checkpoint) {
      ASSERT_TRUE(demo_start(TIXA_BIOS, d.exe));
      for (int f = 0; f < DEMO_FRAMES; f += DEMO_CHECK_EVERY) {
        demo_frames(DEMO_CHECK_EVERY);
        checkpoint();
      }
    });
}

// ---- random packet sequences --------------------------------------------------

// Everything happens inside 512 x 256 pixels: texture pages at x = 0 ... 448,
// palettes in rows 224 ... 255, so that draws, fills and copies keep landing
// on the sources of textures in use.
constexpr int AREA_W = 512, AREA_H = 256;

struct Sequence {
  std::mt19937 rng;
  explicit Sequence(uint32_t seed) : rng(seed) {}
  int below(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
  uint32_t word() { return rng(); }

  // A texture page word (bits 0-3 x / 64, colour mode in bits 7-8) and a palette word.
  uint32_t page() { return static_cast<uint32_t>(below(8)) | static_cast<uint32_t>(below(3)) << 7; }
  uint32_t clut() {
    return static_cast<uint32_t>(below(AREA_W / 16)) | static_cast<uint32_t>(224 + below(32)) << 6;
  }
  uint32_t uv(int u, int v, uint32_t attr) {
    return attr << 16 | static_cast<uint32_t>(v & 0xff) << 8 | static_cast<uint32_t>(u & 0xff);
  }
  uint32_t colour() { return word() & 0xffffff; }
  uint32_t pos() { return xy(below(AREA_W), below(AREA_H)); }

  // Textured polygons from a few chosen once, so that the same texture comes
  // again; they share blocks of texels, so that the same block is also drawn
  // with another rule (modulation, raw, Gouraud).
  std::vector<std::vector<uint32_t>> polygons;
  void make_polygons() {
    struct Block {
      uint32_t clut, page;
      int u, v, w, h;
    };
    std::vector<Block> blocks;
    for (int n = 0; n < 3; n++)
      blocks.push_back({clut(), page(), below(200), below(200), 4 + below(56), 4 + below(56)});
    for (int n = 0; n < 9; n++) {
      const Block &b = blocks[static_cast<size_t>(below(3))];
      const uint32_t cl = b.clut, pg = b.page;
      const int u = b.u, v = b.v, w = b.w, h = b.h;
      int x = below(AREA_W - 64), y = below(AREA_H - 64);
      switch (below(3)) {
        case 0:  // flat textured quadrangle, modulated, raw or semi-transparent
          polygons.push_back({(0x2cu + static_cast<uint32_t>(below(3))) << 24 | colour(), xy(x, y),
                              uv(u, v, cl), xy(x + w, y), uv(u + w, v, pg), xy(x, y + h), uv(u, v + h, 0),
                              xy(x + w, y + h), uv(u + w, v + h, 0)});
          break;
        case 1:  // Gouraud textured quadrangle
          polygons.push_back({0x3cu << 24 | colour(), xy(x, y), uv(u, v, cl), colour(), xy(x + w, y),
                              uv(u + w, v, pg), colour(), xy(x, y + h), uv(u, v + h, 0), colour(),
                              xy(x + w, y + h), uv(u + w, v + h, 0)});
          break;
        default:  // Gouraud textured triangle
          polygons.push_back({0x34u << 24 | colour(), xy(x, y), uv(u, v, cl), colour(), xy(x + w, y + h / 2),
                              uv(u + w, v + h / 2, pg), colour(), xy(x + w / 3, y + h),
                              uv(u + w / 3, v + h, 0)});
      }
    }
  }

  void step() {
    commands_next();
    switch (below(8)) {
      case 0:
      case 1:
      case 2: {  // a textured polygon
        const std::vector<uint32_t> &p =
            polygons[static_cast<size_t>(below(static_cast<int>(polygons.size())))];
        for (uint32_t w : p) gp0write(w);
        break;
      }
      case 3: {  // a CPU transfer of a few pixels, onto texels or palettes
        int w = 1 + below(24), h = 1 + below(8);
        send({0xa0000000, pos(), xy(w, h)});
        for (int i = 0; i < (w * h + 1) / 2; i++) gp0write(word());
        break;
      }
      case 4: {  // a fill, small or large
        bool large = below(2);
        int w = large ? 64 + below(128) : 1 + below(40), h = large ? 64 + below(64) : 1 + below(20);
        send({0x02000000 | colour(), pos(), xy(w, h)});
        break;
      }
      case 5: {  // GL drawing: a Gouraud quadrangle or a flat triangle
        int x = below(AREA_W - 40), y = below(AREA_H - 40);
        if (below(2))
          send({0x38000000 | colour(), xy(x, y), colour(), xy(x + 30, y), colour(), xy(x, y + 20), colour(),
                xy(x + 30, y + 20)});
        else
          send({0x20000000 | colour(), xy(x, y), xy(x + 33, y + 5), xy(x + 7, y + 29)});
        break;
      }
      case 6:  // a sprite through a page of its own (draw mode), written by the CPU
        send({0xe1000000 | page()});
        commands_next();
        send({0x64000000 | colour(), pos(), uv(below(256), below(256), clut()),
              xy(1 + below(32), 1 + below(32))});
        break;
      default:  // a VRAM copy
        send({0x80000000, pos(), pos(), xy(1 + below(64), 1 + below(32))});
    }
  }
};

constexpr int SEQUENCES = 60, STEPS = 120, CHECK_EVERY = 40;

TEST_F(Shortcuts, RandomSequencesLeaveVramAsWithout) {
  for (uint32_t seed = 1; seed <= SEQUENCES; seed++)
    compare("sequence " + std::to_string(seed), [&](const std::function<void()> &checkpoint) {
      Sequence s(seed);
      commands_next();
      clip(0, 0, AREA_W - 1, AREA_H - 1);
      offset(0, 0);
      commands_next();
      send({0xa0000000, xy(0, 0), xy(AREA_W, AREA_H)});  // random texels and palettes everywhere
      for (int i = 0; i < AREA_W * AREA_H / 2; i++) gp0write(s.word());
      s.make_polygons();
      for (int n = 1; n <= STEPS; n++) {
        s.step();
        if (n % CHECK_EVERY == 0) checkpoint();
      }
    });
}

}  // namespace
