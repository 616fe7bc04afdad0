// Untextured drawing with the real OSMesa context: lines, triangles and
// quadrangles through GL, tile, blockfill and the rectangle shortcut in
// software; pixels checked after the read-back, as buffer pixels and in the
// console's 16-bit form.
#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/pixel.h"
#include "drawing/prims.h"
#include "drawing/vram.h"
#include "gpu_testing.h"

namespace {

// Stores console pixel q over the rectangle by a GP0 image transfer.
void transfer(int x, int y, int w, int h, uint32_t q) {
  // A transfer is a command word, the position, the size and then the pixel data, so the loop that
  // follows has to send exactly as many data words as this size asks for.
  send({0xa0000000, xy(x, y), xy(w, h)});
  // Each data word holds two pixels, here both q. The count rounds up, so an odd area such as 3 x
  // 1 takes two words and the second carries a spare half.
  for (int i = 0; i < (w * h + 1) / 2; i++) gp0write(q | q << 16);
  commands_next();
}

class Untextured : public GpuGlMachine {};

// ---- coverage, colours and mask bits --------------------------------------------

// Right triangle (10,10) (20,10) (10,30): no pixel centre lies on its slanted edge 2x + y = 50.
bool in_triangle(int x, int y, int dx, int dy) {
  // Takes the drawing offset back off, so one test serves the triangle wherever it is drawn.
  x -= dx, y -= dy;
  // The centre (x + 0.5, y + 0.5) is inside when 2x + y + 1.5 < 50, which for whole numbers is 2x
  // + y <= 48. So (14, 20) is covered and (15, 19) is not.
  return x >= 10 && y >= 10 && 2 * x + y <= 48;
}
bool in_rect(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// The packet gives vertices before the drawing offset, while covered is asked about VRAM positions
// after it: with offset (100, 256) the vertex (10, 10) lands on (110, 266). A new case must keep
// its shape within 40 pixels right of and below the offset, the window the test compares.
struct CoverCase {
  const char *name;
  int ofs_x, ofs_y;
  std::vector<uint32_t> packet;
  std::function<bool(int, int)> covered;
  // The alpha also shows which path drew the pixel: 255 for flat primitives through GL, 0 for the
  // rectangle shortcut, 127 for a Gouraud quadrangle.
  uint32_t value;  // stored in every covered pixel
};

// Command 0x28 takes two paths here, chosen by the order of its corners. Top left, top right,
// bottom left, bottom right gives the shortcut and alpha 0; the same corners column by column, or
// mirrored either way, go through GL and give alpha 255.
const CoverCase cover_cases[] = {
    {"flat triangle, alpha 255",
     0,
     0,
     {cmd(0x20, 0x30, 0x20, 0x10), xy(10, 10), xy(20, 10), xy(10, 30)},
     [](int x, int y) { return in_triangle(x, y, 0, 0); },
     rgba(0x30, 0x20, 0x10, 255)},
    {"flat triangle moved by the drawing offset",
     100,
     256,
     {cmd(0x20, 0xff, 0x81, 0x07), xy(10, 10), xy(20, 10), xy(10, 30)},
     [](int x, int y) { return in_triangle(x, y, 100, 256); },
     rgba(0xff, 0x81, 0x07, 255)},
    {"flat triangle, vertices in the other winding",
     0,
     0,
     {cmd(0x20, 0x30, 0x20, 0x10), xy(10, 30), xy(20, 10), xy(10, 10)},
     [](int x, int y) { return in_triangle(x, y, 0, 0); },
     rgba(0x30, 0x20, 0x10, 255)},
    {"Gouraud triangle of one colour, alpha 255",
     0,
     0,
     {cmd(0x30, 0x40, 0x80, 0xc0), xy(10, 10), colour(0x40, 0x80, 0xc0), xy(20, 10), colour(0x40, 0x80, 0xc0),
      xy(10, 30)},
     [](int x, int y) { return in_triangle(x, y, 0, 0); },
     rgba(0x40, 0x80, 0xc0, 255)},
    {"flat quadrangle through GL (vertices column by column), alpha 255",
     0,
     256,
     {cmd(0x28, 0x30, 0x20, 0x10), xy(10, 10), xy(10, 20), xy(20, 10), xy(20, 20)},
     [](int x, int y) { return in_rect(x, y, 10, 266, 20, 276); },
     rgba(0x30, 0x20, 0x10, 255)},
    {"flat rectangle by the shortcut, alpha 0",
     0,
     256,
     {cmd(0x28, 0x30, 0x20, 0x10), xy(10, 10), xy(20, 10), xy(10, 20), xy(20, 20)},
     [](int x, int y) { return in_rect(x, y, 10, 266, 20, 276); },
     rgba(0x30, 0x20, 0x10, 0)},
    {"mirrored rectangle (right to left) through GL",
     0,
     0,
     {cmd(0x28, 0x30, 0x20, 0x10), xy(20, 10), xy(10, 10), xy(20, 20), xy(10, 20)},
     [](int x, int y) { return in_rect(x, y, 10, 10, 20, 20); },
     rgba(0x30, 0x20, 0x10, 255)},
    {"mirrored rectangle (bottom to top) through GL",
     0,
     0,
     {cmd(0x28, 0x30, 0x20, 0x10), xy(10, 20), xy(20, 20), xy(10, 10), xy(20, 10)},
     [](int x, int y) { return in_rect(x, y, 10, 10, 20, 20); },
     rgba(0x30, 0x20, 0x10, 255)},
    {"flat quadrangle whose outline runs 0, 1, 3, 2 (a diamond, not a bow tie)",
     0,
     0,
     {cmd(0x28, 0x11, 0x22, 0x33), xy(20, 10), xy(25, 20), xy(15, 20), xy(20, 30)},
     [](int x, int y) {  // 2 |x + 0.5 - 20| + |y + 0.5 - 20| < 10, never equal
       return std::abs(4 * x + 2 - 80) + std::abs(2 * y + 1 - 40) < 20;
     },
     rgba(0x11, 0x22, 0x33, 255)},
    {"Gouraud quadrangle of one colour, alpha 127",
     0,
     0,
     {cmd(0x38, 0x40, 0x80, 0xc0), xy(10, 10), colour(0x40, 0x80, 0xc0), xy(20, 10), colour(0x40, 0x80, 0xc0),
      xy(10, 20), colour(0x40, 0x80, 0xc0), xy(20, 20)},
     [](int x, int y) { return in_rect(x, y, 10, 10, 20, 20); },
     rgba(0x40, 0x80, 0xc0, 127)},
};

// Compares a 40 x 40 window from the offset, so pixels around the shape must have stayed 0 as well
// as those inside having the right value.
TEST_F(Untextured, PixelCentresCoveredGetTheFlatColourAndAlpha) {
  for (const CoverCase &c : cover_cases) {
    SCOPED_TRACE(c.name);
    reset();
    vram_reset();
    commands_next();
    offset(c.ofs_x, c.ofs_y);
    for (uint32_t w : c.packet) gp0write(w);
    // The two state checks come before the pixels are read back, so they see what the primitive
    // itself left behind.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor test was left on";
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending was left on";
    EXPECT_EQ(0, check_both_forms(c.ofs_x, c.ofs_y, c.ofs_x + 40, c.ofs_y + 40,
                                  [&](int x, int y) { return c.covered(x, y) ? c.value : 0u; }));
  }
}

// Smooth shading: each pixel centre gets the colours weighted by its barycentric coordinates.
TEST_F(Untextured, GouraudTriangleInterpolatesItsVertexColours) {
  // Pure red at (0, 0), green at (60, 0) and blue at (0, 60), all of strength 240, so each channel
  // directly shows the weight of one vertex.
  send({cmd(0x30, 240, 0, 0), xy(0, 0), colour(0, 240, 0), xy(60, 0), colour(0, 0, 240), xy(0, 60)});
  struct Probe {
    int x, y;
  };
  for (Probe p : {Probe{1, 1}, Probe{20, 20}, Probe{50, 5}, Probe{3, 50}}) {
    // With legs of 60 along the axes the weights are just the centre's coordinates over 60. At
    // (20, 20) green and blue are 20.5 / 60 x 240 = 82 and red is the remaining 76; the tolerance
    // of 3 leaves room for the rasteriser's rounding.
    double g = (p.x + 0.5) / 60, b = (p.y + 0.5) / 60, r = 1 - g - b;
    uint32_t got = read_px(p.x, p.y);
    SCOPED_TRACE("pixel (" + std::to_string(p.x) + ", " + std::to_string(p.y) + "): " + hex(got));
    EXPECT_NEAR(240 * r, static_cast<double>(got & 0xff), 3) << "red";
    EXPECT_NEAR(240 * g, static_cast<double>(got >> 8 & 0xff), 3) << "green";
    EXPECT_NEAR(240 * b, static_cast<double>(got >> 16 & 0xff), 3) << "blue";
    EXPECT_EQ(255u, got >> 24) << "alpha";
  }
}

// The shortcut covers what GL would for the same corners (alpha aside), and is
// not clipped by the drawing area.
struct RectCase {
  // Corner (x1, y1) is exclusive: its column and line are not drawn.
  int x0, y0, x1, y1;
};
// Besides a plain square: a single pixel in the first corner of VRAM, a column one pixel wide, a
// rectangle ending at the last pixel of VRAM, and a strip one line high.
const RectCase rect_cases[] = {
    {10, 10, 20, 20}, {0, 0, 1, 1}, {5, 7, 6, 30}, {1000, 490, 1024, 512}, {300, 2, 340, 3}};

TEST_F(Untextured, RectangleShortcutCoversWhatTheGlQuadrangleCovers) {
  for (const RectCase &r : rect_cases) {
    SCOPED_TRACE("rectangle (" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ") - (" +
                 std::to_string(r.x1) + ", " + std::to_string(r.y1) + ")");
    // Both drawings use this same command word; the vertex order alone decides between GL and the
    // shortcut.
    const uint32_t c = cmd(0x28, 0x50, 0x60, 0x70);
    // Builds the expected picture for one alpha. The inner lambda outlives this call, so it copies
    // alpha, a parameter, but may refer to r, which lives in the table.
    auto want = [&](uint32_t alpha) {
      return [&r, alpha](int x, int y) {
        return in_rect(x, y, r.x0, r.y0, r.x1, r.y1) ? rgba(0x50, 0x60, 0x70, alpha) : 0u;
      };
    };
    // A margin of 3 pixels catches drawing beyond the edges, cut off where VRAM ends: (0, 0) - (1,
    // 1) is checked over (0, 0) - (4, 4), and (1000, 490) - (1024, 512) from (997, 487) to the
    // last corner.
    const int wx0 = std::max(r.x0 - 3, 0), wy0 = std::max(r.y0 - 3, 0);
    const int wx1 = std::min(r.x1 + 3, 1024), wy1 = std::min(r.y1 + 3, 512);
    vram_reset();
    send({c, xy(r.x0, r.y0), xy(r.x0, r.y1), xy(r.x1, r.y0), xy(r.x1, r.y1)});  // GL
    EXPECT_EQ(0, check_both_forms(wx0, wy0, wx1, wy1, want(255))) << "through GL";
    // Without this second reset the shortcut would be judged over the picture GL has just left.
    vram_reset();
    // For the rectangles one pixel wide or high this area even lies wholly outside them: for (0,
    // 0) - (1, 1) it is pixel (1, 1). A clipped fill would then leave nothing at all.
    clip(r.x0 + 1, r.y0 + 1, r.x0 + 1, r.y0 + 1);  // a one-pixel drawing area does not clip the fill
    send({c, xy(r.x0, r.y0), xy(r.x1, r.y0), xy(r.x0, r.y1), xy(r.x1, r.y1)});  // shortcut
    EXPECT_EQ(0, check_both_forms(wx0, wy0, wx1, wy1, want(0))) << "by the shortcut";
    // The next case begins with a quadrangle through GL, which is clipped, and nothing else in the
    // loop opens the drawing area again.
    clip(0, 0, 1023, 511);
  }
}

// ---- tile and blockfill ---------------------------------------------------------

struct Span {
  int x0, x1, y;  // columns [x0, x1) of line y
};
// Position and size are given as sent, before the offset; the spans in written are the VRAM pixels
// that must change, with the offset, wrapping and cutting already worked out.
struct FillCase {
  const char *name;
  uint32_t command;  // 0x60 tile, 0x02 blockfill
  int ofs_x, ofs_y;
  int x, y, w, h;
  std::vector<Span> written;
};

const FillCase fill_cases[] = {
    {"tile takes the drawing offset",
     0x60,
     100,
     100,
     0,
     0,
     4,
     4,
     {{100, 104, 100}, {100, 104, 101}, {100, 104, 102}, {100, 104, 103}}},
    {"blockfill ignores the drawing offset",
     0x02,
     100,
     100,
     0,
     0,
     4,
     4,
     {{0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}}},
    {"tile of width 0", 0x60, 0, 0, 5, 5, 0, 4, {}},
    {"tile of height 0", 0x60, 0, 0, 5, 5, 4, 0, {}},
    {"blockfill of width 0", 0x02, 0, 0, 5, 5, 0, 4, {}},
    {"blockfill of height 0", 0x02, 0, 0, 5, 5, 4, 0, {}},
    {"tile past x = 1023 goes on at the next line", 0x60, 0, 0, 1020, 7, 8, 1, {{1020, 1024, 7}, {0, 4, 8}}},
    {"blockfill past x = 1023 goes on at the next line",
     0x02,
     0,
     0,
     1020,
     7,
     8,
     1,
     {{1020, 1024, 7}, {0, 4, 8}}},
    {"tile from x = -4 starts at the end of the line before",
     0x60,
     0,
     0,
     -4,
     10,
     8,
     1,
     {{1020, 1024, 9}, {0, 4, 10}}},
    {"blockfill from x = -4: empty unsigned column range", 0x02, 0, 0, -4, 10, 8, 1, {}},
    {"tile reaching x = -4 through the offset", 0x60, 10, 0, -14, 10, 8, 1, {{1020, 1024, 9}, {0, 4, 10}}},
    {"tile offset sum wraps at 16 bits", 0x60, 2047, 0, -2040, 3, 2, 1, {{7, 9, 3}}},
    {"tile above line 0: only the lines inside", 0x60, 0, 0, 2, -2, 3, 4, {{2, 5, 0}, {2, 5, 1}}},
    {"blockfill from y = -2: empty unsigned row range", 0x02, 0, 0, 2, -2, 3, 4, {}},
    {"tile below line 511 stops at the last line", 0x60, 0, 0, 8, 510, 2, 4, {{8, 10, 510}, {8, 10, 511}}},
    {"tile of negative width draws nothing", 0x60, 0, 0, 10, 10, -5, 2, {}},
    {"blockfill of negative width, end still positive: nothing", 0x02, 0, 0, 10, 10, -5, 2, {}},
    {"blockfill of width reaching below 0 runs to the line end",
     0x02,
     0,
     0,
     1000,
     10,
     -2000,
     1,
     {{1000, 1024, 10}}},
    {"blockfill of height reaching below 0 runs to the last line",
     0x02,
     0,
     0,
     0,
     509,
     2,
     -1000,
     {{0, 2, 509}, {0, 2, 510}, {0, 2, 511}}},
    {"tile of huge height stops at the last line",
     0x60,
     0,
     0,
     3,
     509,
     1,
     32767,
     {{3, 4, 509}, {3, 4, 510}, {3, 4, 511}}},
    {"tile wider than a line runs through the following lines",
     0x60,
     0,
     0,
     1000,
     0,
     1072,
     1,
     {{1000, 1024, 0}, {0, 1024, 1}, {0, 24, 2}}},
    {"tile rows overlapping through their width",
     0x60,
     0,
     0,
     0,
     510,
     1500,
     3,
     {{0, 1024, 510}, {0, 1024, 511}}},
    {"tile at the bottom-right corner", 0x60, 0, 0, 1022, 511, 4, 1, {{1022, 1024, 511}}},
};

TEST_F(Untextured, TileAndBlockfillWriteExactlyTheirPixels) {
  // The background has its mask bit set and isn't zero, so a stray write of 0 or of the fill
  // colour shows up against it.
  const uint32_t back = hitt(0x8000 | 0x1234);  // every pixel not written keeps it
  for (const FillCase &c : fill_cases) {
    SCOPED_TRACE(c.name);
    reset();
    vram_reset();
    commands_next();
    transfer(0, 0, 1024, 512, 0x8000 | 0x1234);
    offset(c.ofs_x, c.ofs_y);
    send({cmd(c.command, 0x31, 0x42, 0x53), xy(c.x, c.y), xy(c.w, c.h)});
    // The whole of VRAM is compared, not a window, because a fill that wraps wrongly could land on
    // a distant line. Spans may overlap without harm, since they store the same value.
    std::vector<uint32_t> want(1024 * 512, back);
    for (const Span &s : c.written)
      for (int x = s.x0; x < s.x1; x++) want[s.y * 1024 + x] = rgba(0x31, 0x42, 0x53, 0);
    vram_cpu_read(0, 0, 1024, 512);
    EXPECT_EQ("", vram_difference(want));
    uint32_t q = 0;
    for (const Span &s : c.written) q = tthi(read_px(s.x0, s.y));
    // Cases that draw nothing have no pixel to convert.
    if (!c.written.empty()) {
      // Each colour keeps its upper five bits: 0x31, 0x42 and 0x53 become 6, 8 and 10, which pack
      // to 0x2906. Bit 15 stays clear because the fill stores alpha 0.
      EXPECT_EQ(hex(0x31 >> 3 | (0x42 >> 3) << 5 | (0x53 >> 3) << 10), hex(q)) << "console form, mask 0";
    }
  }
}

// ---- lines ----------------------------------------------------------------------

TEST_F(Untextured, LineOfOnePointDrawsThatPixelOnly) {
  // GL's line rule leaves out the last pixel of a segment, so a segment without length would give
  // no pixel by itself; the primitive must still show its point.
  send({cmd(0x40, 0x12, 0x34, 0x56), xy(5, 5), xy(5, 5)});
  EXPECT_EQ(0, check_both_forms(0, 0, 16, 16, [](int x, int y) {
              return x == 5 && y == 5 ? rgba(0x12, 0x34, 0x56, 255) : 0u;
            }));
}

// The coordinates repeat the packet's two vertices in drawing order, since the end pixel matters.
// They have to stay inside the 128 x 128 corner that the test scans.
struct LineCase {
  const char *name;
  std::vector<uint32_t> packet;
  int x0, y0, x1, y1;
  // For Gouraud lines this has alpha 127 where the body has 255, so the end pixel can be told from
  // the body.
  uint32_t end;  // the end pixel (x1, y1)
};
const LineCase line_cases[] = {
    {"flat, horizontal",
     {cmd(0x40, 0x80, 0x40, 0x20), xy(10, 10), xy(30, 10)},
     10,
     10,
     30,
     10,
     rgba(0x80, 0x40, 0x20, 255)},
    {"flat, vertical upwards",
     {cmd(0x40, 0x80, 0x40, 0x20), xy(50, 40), xy(50, 12)},
     50,
     40,
     50,
     12,
     rgba(0x80, 0x40, 0x20, 255)},
    {"flat, steep",
     {cmd(0x40, 0x80, 0x40, 0x20), xy(70, 10), xy(75, 40)},
     70,
     10,
     75,
     40,
     rgba(0x80, 0x40, 0x20, 255)},
    {"Gouraud: end in colour 1, alpha 127",
     {cmd(0x50, 0xf0, 0, 0), xy(10, 50), colour(0, 0xe0, 0x10), xy(40, 60)},
     10,
     50,
     40,
     60,
     rgba(0, 0xe0, 0x10, 127)},
    {"Gouraud of one point",
     {cmd(0x50, 0xf0, 0, 0), xy(60, 60), colour(0, 0xe0, 0x10), xy(60, 60)},
     60,
     60,
     60,
     60,
     rgba(0, 0xe0, 0x10, 127)},
};

// Which pixels a sloping line passes through is left to GL, so apart from the exact end pixel the
// test sets limits: nothing far from the segment, and no gaps in steep lines.
TEST_F(Untextured, LinesAlwaysDrawTheirEndPixelAndStayNearTheSegment) {
  for (const LineCase &c : line_cases) {
    SCOPED_TRACE(c.name);
    vram_reset();
    for (uint32_t w : c.packet) gp0write(w);
    EXPECT_EQ(hex(c.end), hex(read_px(c.x1, c.y1)));
    EXPECT_EQ(hex(console(c.end)), hex(tthi(read_px(c.x1, c.y1)))) << "console form";
    // nothing beyond one pixel around the segment's box; something drawn in each line it crosses
    vram_cpu_read(0, 0, 128, 128);
    int bx0 = std::min(c.x0, c.x1) - 1, bx1 = std::max(c.x0, c.x1) + 1;
    int by0 = std::min(c.y0, c.y1) - 1, by1 = std::max(c.y0, c.y1) + 1;
    for (int y = 0; y < 128; y++) {
      int drawn = 0;
      for (int x = 0; x < 128; x++) {
        bool inside = x >= bx0 && x <= bx1 && y >= by0 && y <= by1;
        if (at(x, y) && !inside) ADD_FAILURE() << "pixel (" << x << ", " << y << ") drawn: " << hex(at(x, y));
        // Counting non-zero pixels works because VRAM was just reset and no case draws with the
        // value 0.
        drawn += at(x, y) != 0;
      }
      if (y > by0 + 1 && y < by1 - 1 && std::abs(c.y1 - c.y0) > std::abs(c.x1 - c.x0)) {
        EXPECT_GE(drawn, 1) << "line " << y << " of a steep line has no pixel";
      }
    }
  }
}

TEST_F(Untextured, GouraudLineBodyHasAlpha255AndItsColoursAtTheEnds) {
  // Red fades from 240 to 0 and blue rises from 0 to 240 over 100 columns, so the two always add
  // up to 240.
  send({cmd(0x50, 0xf0, 0x10, 0x00), xy(10, 100), colour(0x00, 0x10, 0xf0), xy(110, 100)});
  vram_cpu_read(0, 90, 128, 20);
  int drawn = 0;
  for (int y = 99; y <= 100; y++)
    for (int x = 11; x < 109; x++) {
      uint32_t p = at(x, y);
      if (!p) continue;
      drawn++;
      EXPECT_EQ(255u, p >> 24) << "pixel (" << x << ", " << y << ") of the body: alpha";
      uint32_t r = p & 0xff, b = p >> 16 & 0xff;
      // red falls from 0xf0 to 0 while blue rises: red at x is near 0xf0 (110 - x - 0.5) / 100
      int want_r = static_cast<int>(240 * (110 - x - 0.5) / 100);
      // At x = 60 red is expected at 240 x 49.5 / 100, cut to 118, and blue at 122.
      EXPECT_NEAR(want_r, static_cast<int>(r), 4) << "red at (" << x << ", " << y << ")";
      EXPECT_NEAR(240 - want_r, static_cast<int>(b), 4) << "blue at (" << x << ", " << y << ")";
    }
  // Columns 11 to 108 are 98 pixels. Empty pixels were skipped above, so without this count a line
  // that was never drawn would pass.
  EXPECT_GE(drawn, 98) << "the body of a horizontal line covers every column";
}

// ---- semi-transparency ----------------------------------------------------------

struct SemiCase {
  const char *name;
  std::vector<uint32_t> packet;
  // a pixel it draws over the blue background (0, 0, 200); lines run diagonally through pixel centres
  int x, y;
  // The pixel after blending, channel by channel. Over blue 200, a new alpha of 127 keeps 200 x
  // 127 / 255 = 99.6, expected as 100, while the alpha of 255 in a line's body keeps all 200. The
  // background's own alpha is 0 and adds nothing.
  uint32_t r, g, b, a;
};

// the blend: new colour + old x new alpha / 255, saturating; alpha the same way
const SemiCase semi_cases[] = {
    {"Gouraud quadrangle, semi 1: adds 127/255 of the old pixel",
     {cmd(0x3a, 255, 0, 0), xy(10, 10), colour(255, 0, 0), xy(20, 10), colour(255, 0, 0), xy(10, 20),
      colour(255, 0, 0), xy(20, 20)},
     15,
     15,
     255,
     0,
     100,
     127},
    {"Gouraud quadrangle, semi 0: no blending",
     {cmd(0x38, 255, 0, 0), xy(10, 10), colour(255, 0, 0), xy(20, 10), colour(255, 0, 0), xy(10, 20),
      colour(255, 0, 0), xy(20, 20)},
     15,
     15,
     255,
     0,
     0,
     127},
    {"Gouraud line, semi 1: the body adds the whole old pixel",
     {cmd(0x52, 0x20, 0, 0), xy(10, 30), colour(0x20, 0, 0), xy(40, 60)},
     20,
     40,
     0x20,
     0,
     200,
     255},
    {"Gouraud line, semi 1: its end point adds 127/255",
     {cmd(0x52, 0x20, 0, 0), xy(10, 30), colour(0x20, 0, 0), xy(40, 60)},
     40,
     60,
     0x20,
     0,
     100,
     127},
    {"Gouraud line, semi 0: the body replaces",
     {cmd(0x50, 0x20, 0, 0), xy(10, 30), colour(0x20, 0, 0), xy(40, 60)},
     20,
     40,
     0x20,
     0,
     0,
     255},
    {"flat triangle never blends",
     {cmd(0x20, 0x20, 0x30, 0x40), xy(10, 10), xy(20, 10), xy(10, 30)},
     12,
     12,
     0x20,
     0x30,
     0x40,
     255},
};

// The background is written by the CPU, not by GL, so blending gives the right sums only if that
// write has reached GL's framebuffer before the primitive is drawn.
TEST_F(Untextured, SemiTransparencyBlendsOverADirectWrite) {
  for (const SemiCase &c : semi_cases) {
    SCOPED_TRACE(c.name);
    vram_reset();
    transfer(0, 0, 64, 64, 25 << 10);  // blue 25 -> 200 in glbuf, alpha 0
    // Stops the test if the background is wrong, since the expected sums below all build on it.
    ASSERT_EQ(hex(rgba(0, 0, 200, 0)), hex(at(5, 5)));
    for (uint32_t w : c.packet) gp0write(w);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending was left on";
    uint32_t p = read_px(c.x, c.y);
    EXPECT_EQ(c.r, p & 0xff) << "red of " << hex(p);
    EXPECT_EQ(c.g, p >> 8 & 0xff) << "green of " << hex(p);
    // Blue is the one channel that takes a share of the old pixel, so it alone may be off by one
    // from rounding.
    EXPECT_NEAR(static_cast<int>(c.b), static_cast<int>(p >> 16 & 0xff), 1) << "blue of " << hex(p);
    EXPECT_EQ(c.a, p >> 24) << "alpha of " << hex(p);
    // No primitive in the table reaches above or left of 10, so (5, 5) must still hold the plain
    // background.
    EXPECT_EQ(hex(rgba(0, 0, 200, 0)), hex(read_px(5, 5))) << "a pixel outside the primitive";
  }
}

// ---- synchronisation between GL and software ------------------------------------

TEST_F(Untextured, FillOverAGlTriangleAndGlOverAFill) {
  // The centres with x + y = 63 lie exactly on the slanted edge and are expected to stay empty.
  send({cmd(0x20, 0x10, 0x20, 0x30), xy(0, 0), xy(64, 0), xy(0, 64)});  // covers x + y <= 62
  send({cmd(0x02, 0x40, 0x50, 0x60), xy(8, 8), xy(8, 8)});              // over part of it
  EXPECT_EQ(0, check_both_forms(0, 0, 80, 80,
                                [](int x, int y) {
                                  // The fill is asked about first because it was drawn last and
                                  // lies on top of the triangle.
                                  if (in_rect(x, y, 8, 8, 16, 16)) return rgba(0x40, 0x50, 0x60, 0);
                                  return x + y <= 62 ? rgba(0x10, 0x20, 0x30, 255) : 0u;
                                }))
      << "the fill after the triangle";
  // a blended quadrangle over both sees each pixel as it now is
  send({cmd(0x3a, 0x01, 0x01, 0x01), xy(4, 4), colour(1, 1, 1), xy(20, 4), colour(1, 1, 1), xy(4, 20),
        colour(1, 1, 1), xy(20, 20)});
  // The blended square runs from (4, 4) to (20, 20): (10, 10) lies in the fill, (5, 5) in the
  // triangle alone. The alphas tell whether GL saw the fill: 127 over its alpha 0, but 254 over
  // the triangle's 255.
  uint32_t over_fill = read_px(10, 10), over_triangle = read_px(5, 5);
  EXPECT_EQ(127u, over_fill >> 24) << "alpha 127 + 0 x 127/255 over the fill: " << hex(over_fill);
  EXPECT_EQ(127u + 127, over_triangle >> 24)
      << "alpha 127 + 255 x 127/255 over the triangle: " << hex(over_triangle);
  // The old channels are 0x10, 0x20, 0x30 under (5, 5) and 0x40, 0x50, 0x60 under (10, 10). For
  // red that gives 1 + 7 = 8 and 1 + 31 = 32; whole-number division drops up to one step, hence
  // the tolerance of 1.
  for (int k = 0; k < 3; k++) {
    uint32_t old = 0x10 * (k + 1);
    EXPECT_NEAR(static_cast<int>(1 + old * 127 / 255), static_cast<int>(over_triangle >> (8 * k) & 0xff), 1)
        << "channel " << k << " over the triangle: " << hex(over_triangle);
    EXPECT_NEAR(static_cast<int>(1 + (0x40 + 0x10 * k) * 127 / 255),
                static_cast<int>(over_fill >> (8 * k) & 0xff), 1)
        << "channel " << k << " over the fill: " << hex(over_fill);
  }
}

TEST_F(Untextured, ReadByImageTransferSeesGlDrawing) {
  // The corners go column by column to avoid the shortcut, so the picture exists in GL's
  // framebuffer and must be fetched before the transfer reads it.
  send({cmd(0x28, 0xf8, 0x08, 0x80), xy(0, 0), xy(0, 2), xy(4, 0), xy(4, 2)});  // GL: 4 x 2, mask 1
  send({0xc0000000, xy(0, 0), xy(4, 2)});
  // 0xf8, 0x08 and 0x80 lose their low three bits and become 31, 1 and 16; with the mask bit from
  // alpha 255 the pixel is 0xc03f.
  const uint32_t q = 0x8000 | 31 | 1 << 5 | 16 << 10;
  // Eight pixels come back two to a word, so four reads empty the transfer.
  for (int i = 0; i < 4; i++) EXPECT_EQ(hex(q | q << 16), hex(gp0read())) << "pair " << i;
}

// ---- clipping -------------------------------------------------------------------

struct ClipCase {
  const char *name;
  std::vector<uint32_t> packet;
  bool clipped;   // by the drawing area (16, 8) - (40, 30) inclusive
  bool triangle;  // (0, 0) (100, 0) (0, 100), else the square (0, 0) - (50, 50)
  uint32_t alpha;
};
// Everything that goes through GL is clipped; the shortcut, tile and blockfill are not, and those
// are also the cases with alpha 0.
const ClipCase clip_cases[] = {
    {"flat triangle", {cmd(0x20, 0x60, 0x70, 0x80), xy(0, 0), xy(100, 0), xy(0, 100)}, true, true, 255},
    {"Gouraud triangle",
     {cmd(0x30, 0x60, 0x70, 0x80), xy(0, 0), colour(0x60, 0x70, 0x80), xy(100, 0), colour(0x60, 0x70, 0x80),
      xy(0, 100)},
     true,
     true,
     255},
    {"flat quadrangle through GL",
     {cmd(0x28, 0x60, 0x70, 0x80), xy(0, 0), xy(0, 50), xy(50, 0), xy(50, 50)},
     true,
     false,
     255},
    {"Gouraud quadrangle",
     {cmd(0x38, 0x60, 0x70, 0x80), xy(0, 0), colour(0x60, 0x70, 0x80), xy(50, 0), colour(0x60, 0x70, 0x80),
      xy(0, 50), colour(0x60, 0x70, 0x80), xy(50, 50)},
     true,
     false,
     127},
    {"rectangle shortcut",
     {cmd(0x28, 0x60, 0x70, 0x80), xy(0, 0), xy(50, 0), xy(0, 50), xy(50, 50)},
     false,
     false,
     0},
    {"tile", {cmd(0x60, 0x60, 0x70, 0x80), xy(0, 0), xy(50, 50)}, false, false, 0},
    {"blockfill", {cmd(0x02, 0x60, 0x70, 0x80), xy(0, 0), xy(50, 50)}, false, false, 0},
};

TEST_F(Untextured, OnlyGlPrimitivesAreClippedToTheDrawingArea) {
  for (const ClipCase &c : clip_cases) {
    SCOPED_TRACE(c.name);
    vram_reset();
    // Both corners belong to the drawing area, so the test below uses 41 and 31 as its exclusive
    // ends.
    clip(16, 8, 40, 30);
    for (uint32_t w : c.packet) gp0write(w);
    EXPECT_EQ(0, check_both_forms(0, 0, 64, 64, [&](int x, int y) {
                // For the triangle a centre is inside when x + y + 1 < 100, which is x + y <= 98.
                bool drawn = c.triangle ? x + y <= 98 : in_rect(x, y, 0, 0, 50, 50);
                if (c.clipped) drawn = drawn && in_rect(x, y, 16, 8, 41, 31);
                return drawn ? rgba(0x60, 0x70, 0x80, c.alpha) : 0u;
              }));
    // Opens the drawing area again so that the small one does not outlive the case.
    clip(0, 0, 1023, 511);
  }
}

// ---- traces ---------------------------------------------------------------------

struct TraceCase {
  std::vector<uint32_t> packet;
  const char *out;
};
// The text must match to the character, signs included: the flat line and flat quadrangle print an
// x of -1 as 4294967295, the Gouraud line as -1. The shortcut reports itself as a block fill with
// sizes taken from its corners: 5 - 1 = 4 and 9 - 2 = 7.
const TraceCase trace_cases[] = {
    {{cmd(0x40, 1, 2, 3), xy(-1, 5), xy(6, 7)}, "FS line 4294967295,5 6,7 (1,2,3)\n"},
    {{cmd(0x50, 1, 2, 3), xy(-1, 5), colour(4, 5, 6), xy(6, 7)}, "GS line -1,5 6,7 (1,2,3) (4,5,6)\n"},
    {{cmd(0x20, 1, 2, 3), xy(-1, 2), xy(3, 4), xy(5, 6)}, "FS triangle -1,2 3,4 5,6\n"},
    {{cmd(0x30, 1, 2, 3), xy(1, -2), colour(0, 0, 0), xy(3, 4), colour(0, 0, 0), xy(5, 6)},
     "GS triangle 1,-2 3,4 5,6\n"},
    {{cmd(0x28, 7, 8, 9), xy(-1, 0), xy(0, 9), xy(9, 0), xy(9, 9)},
     "FS quadrangle 4294967295,0 0,9 9,0 9,9 (7,8,9)\n"},
    {{cmd(0x28, 7, 8, 9), xy(1, 2), xy(5, 2), xy(1, 9), xy(5, 9)}, "block fill  x,y:1,2 w,h:4,7 \n"},
    {{cmd(0x02, 7, 8, 9), xy(-3, 2), xy(5, 6)}, "block fill  x,y:-3,2 w,h:5,6 \n"},
    {{cmd(0x38, 0, 0, 0), xy(1, 2), 0, xy(3, 4), 0, xy(5, 6), 0, xy(7, -8)},
     "GS quadrangle 1,2 3,4 5,6 7,-8\n"},
    {{cmd(0x3a, 0, 0, 0), xy(1, 2), 0, xy(3, 4), 0, xy(5, 6), 0, xy(7, 8)},
     "GS quadrangle 1,2 3,4 5,6 7,8\n"},
    {{cmd(0x52, 1, 2, 3), xy(0, 0), colour(4, 5, 6), xy(1, 1)}, "GS line 0,0 1,1 (1,2,3) (4,5,6)\n"},
    {{cmd(0x60, 0, 0, 0), xy(-2, 3), xy(4, -5)}, "drawing Freesize Tile -2,3  -- 4, -5\n"},
};

// Sends every packet twice, first with the trace bit alone and then with no bit set, so a trace
// printed regardless of the flag fails the second half.
TEST_F(Untextured, EachPrimitivePrintsItsTraceUnderBit0x10Only) {
  for (const TraceCase &c : trace_cases) {
    SCOPED_TRACE(c.out);
    debug_flag = DBG_PRIM;
    EXPECT_EQ(c.out, printed([&] {
                for (uint32_t w : c.packet) gp0write(w);
              }));
    debug_flag = 0;
    EXPECT_EQ("", printed([&] {
                for (uint32_t w : c.packet) gp0write(w);
              }));
  }
}

TEST_F(Untextured, TracePositionsIncludeTheDrawingOffset) {
  offset(100, 2040);  // y: 2040 - 10 wraps nothing; 16-bit sums stay signed
  debug_flag = DBG_PRIM;
  EXPECT_EQ("drawing Freesize Tile 101,2030  -- 2, 2\n", printed([] {
              send({cmd(0x60, 0, 0, 0), xy(1, -10), xy(2, 2)});
            }));
  // The blockfill prints its position as sent, since it ignores the drawing offset, where the tile
  // above printed 1 + 100 and -10 + 2040.
  EXPECT_EQ("block fill  x,y:1,-10 w,h:2,2 \n", printed([] {
              send({cmd(0x02, 0, 0, 0), xy(1, -10), xy(2, 2)});
            }));
  // The flag is shared with the drawing code, so it is cleared to keep later drawing silent.
  debug_flag = 0;
}

}  // namespace
