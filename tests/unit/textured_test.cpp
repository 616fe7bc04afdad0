// Textured drawing with the real OSMesa context: sprites in software, textured
// polygons through GL; texels set up in VRAM, pixels checked after the read-back.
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

void draw_mode(uint32_t attr) { send({0xe1000000 | attr}); }

// Texture-page attribute: page x / 64 in bits 0-3, y 256 in bit 4, colour mode in bits 7-8.
uint32_t page(int px, int py, uint32_t mode) {
  // px has to be a multiple of 64 and py 0 or 256. For example page(640, 0, 1) = 10 | 0 | 1 << 7 =
  // 0x8a, the page number PolygonTraces expects.
  return static_cast<uint32_t>(px / 64) | (py == 256 ? 0x10u : 0u) | mode << 7;
}
// Palette attribute: x / 16 in bits 0-5, y in bits 6-15.
uint32_t clut(int x, int y) { return static_cast<uint32_t>(x / 16) | static_cast<uint32_t>(y) << 6; }
// u and v have to fit in eight bits, or they would run into the next field. The attribute half
// means a palette in the first texture word of a packet and, for polygons, a page in the second.
uint32_t texword(uint32_t u, uint32_t v, uint32_t attr) { return attr << 16 | v << 8 | u; }

// Stores a buffer pixel straight into glbuf, as a CPU write.
void put(int x, int y, uint32_t p) {
  at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = p;
  vram_cpu_wrote(x, y, 1, 1);
}
void put_rect(int x0, int y0, int w, int h, uint32_t p) {
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = p;
  // One report covers the whole rectangle. at() goes straight to glbuf, so without it the drawing
  // code would not be told of the change.
  vram_cpu_wrote(x0, y0, w, h);
}

class Textured : public GpuGlMachine {};

// ---- sprites ------------------------------------------------------------------

// The page used by the texel-mode cases: (128, 256); four texels from u = 8, v = 4.
constexpr int PX = 128, PY = 256, U = 8, V = 4;
constexpr int PALX = 320, PALY = 300;
constexpr int DX = 100, DY = 50;  // where the sprites are drawn
// Three different channels show a swapped or skipped one, and alpha 0xff tells an untouched pixel
// from a drawn one, which gets 0x7f or 0.
const uint32_t BG = rgba(0x11, 0x22, 0x33, 0xff);

// Direct texels: a colour, black with the mask bit (transparent), a dim red, near white.
void direct_texels() {
  put(PX + U + 0, PY + V, rgba(0x80, 0x40, 0x20, 0xff));
  put(PX + U + 1, PY + V, rgba(0, 0, 0, 0xff));
  put(PX + U + 2, PY + V, rgba(0x10, 0, 0, 0));
  put(PX + U + 3, PY + V, rgba(0xf8, 0xf8, 0xf8, 0));
}
// Palette: 0 white, 1 black, 2 red with the mask bit, 3 green.
void palette(int n) {
  for (int j = 0; j < n; j++) put(PALX + j, PALY, hitt(0x5555));
  put(PALX + 0, PALY, hitt(0x7fff));
  put(PALX + 1, PALY, hitt(0));
  put(PALX + (n == 16 ? 2 : 0x82), PALY, hitt(0x801f));
  put(PALX + (n == 16 ? 3 : 0xff), PALY, hitt(0x03e0));
}
// Indices 0, 1, 2, 3: one console pixel at page column 8 / 4.
void texels4() {
  // The lowest four bits are the leftmost texel, so 0x3210 gives 0, 1, 2, 3. Four texels share a
  // console pixel, which puts u = 8 at column 8 / 4 = 2 of the page.
  put(PX + U / 4, PY + V, hitt(0x3210));
  palette(16);
}
// Indices 0, 1, 0x82, 0xff: two console pixels from page column 8 / 2.
void texels8() {
  put(PX + U / 2, PY + V, hitt(0x0100));
  put(PX + U / 2 + 1, PY + V, hitt(0xff82));
  palette(256);
}

struct SpriteCase {
  const char *name;
  uint32_t command, r, g, b;
  uint32_t mode;  // colour mode of the draw-mode page
  void (*texels)();
  uint32_t bg;
  uint32_t want[4];  // 0 = the background stays
};

// Zero cannot be the placeholder, since a black palette entry really writes 0 and the table
// expects that pixel; a 0 in want is compared as it stands.
constexpr uint32_t KEEP = 1;  // placeholder: the pixel keeps the background

// Expected values follow the texel, then the modulation, then the blend. Direct texels are
// transparent when the modulated colour is black: at (1, 1, 1) 0x10 * 1 >> 7 = 0, so the third
// pixel keeps the background. In the palette modes index 0 is the transparent one, whatever its
// colour, and a black entry is drawn. Semi adds to the background, 0x80 + 0x11 = 0x91, and stores
// alpha 0, so even a black entry that adds nothing changes alpha from 0xff to 0.
const SpriteCase sprite_cases[] = {
    {"direct, unity modulation: black texels (any mask) transparent, alpha 0x7f",
     0x64,
     128,
     128,
     128,
     2,
     direct_texels,
     BG,
     {rgba(0x80, 0x40, 0x20, 0x7f), KEEP, rgba(0x10, 0, 0, 0x7f), rgba(0xf8, 0xf8, 0xf8, 0x7f)}},
    {"direct, modulation (255, 64, 0) clamps at 255",
     0x64,
     255,
     64,
     0,
     2,
     direct_texels,
     BG,
     // 0x80*255>>7 = 255; 0x40*64>>7 = 0x20; 0x10*255>>7 = 0x1f; 0xf8*255>>7 = 494 -> 255; 0xf8*64>>7 = 0x7c
     {rgba(0xff, 0x20, 0, 0x7f), KEEP, rgba(0x1f, 0, 0, 0x7f), rgba(0xff, 0x7c, 0, 0x7f)}},
    {"direct, modulation (1, 1, 1): what comes out black is transparent",
     0x64,
     1,
     1,
     1,
     2,
     direct_texels,
     BG,
     {rgba(1, 0, 0, 0x7f), KEEP, KEEP, rgba(1, 1, 1, 0x7f)}},
    {"direct, raw: the colour word is ignored",
     0x65,
     0,
     0,
     0,
     2,
     direct_texels,
     BG,
     {rgba(0x80, 0x40, 0x20, 0x7f), KEEP, rgba(0x10, 0, 0, 0x7f), rgba(0xf8, 0xf8, 0xf8, 0x7f)}},
    {"direct, semi: saturating sum with alpha 0",
     0x66,
     128,
     128,
     128,
     2,
     direct_texels,
     BG,
     {rgba(0x91, 0x62, 0x53, 0), KEEP, rgba(0x21, 0x22, 0x33, 0), rgba(0xff, 0xff, 0xff, 0)}},
    {"direct, semi over white stays white with alpha 0",
     0x66,
     128,
     128,
     128,
     2,
     direct_texels,
     rgba(0xff, 0xff, 0xff, 0xff),
     {rgba(0xff, 0xff, 0xff, 0), KEEP, rgba(0xff, 0xff, 0xff, 0), rgba(0xff, 0xff, 0xff, 0)}},
    {"4-bit: index 0 transparent though white, a black entry drawn black",
     0x64,
     128,
     128,
     128,
     0,
     texels4,
     BG,
     {KEEP, 0, rgba(0xf8, 0, 0, 0x7f), rgba(0, 0xf8, 0, 0x7f)}},
    {"4-bit, palette modulated by (64, 255, 128)",
     0x64,
     64,
     255,
     128,
     0,
     texels4,
     BG,
     {KEEP, 0, rgba(0x7c, 0, 0, 0x7f), rgba(0, 0xff, 0, 0x7f)}},
    {"4-bit, semi: a black entry adds nothing",
     0x66,
     128,
     128,
     128,
     0,
     texels4,
     BG,
     {KEEP, rgba(0x11, 0x22, 0x33, 0), rgba(0xff, 0x22, 0x33, 0), rgba(0x11, 0xff, 0x33, 0)}},
    {"8-bit: index 0 transparent, entries 1, 0x82, 0xff",
     0x64,
     128,
     128,
     128,
     1,
     texels8,
     BG,
     {KEEP, 0, rgba(0xf8, 0, 0, 0x7f), rgba(0, 0xf8, 0, 0x7f)}},
    {"8-bit, raw", 0x65, 7, 7, 7, 1, texels8, BG, {KEEP, 0, rgba(0xf8, 0, 0, 0x7f), rgba(0, 0xf8, 0, 0x7f)}},
};

TEST_F(Textured, SpriteTexelModesTransparencyModulationAndSemi) {
  for (const SpriteCase &c : sprite_cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test, so the state and the VRAM contents left by the last case have to
    // go before the next is set up.
    reset();
    vram_reset();
    commands_next();
    clip(0, 0, 1023, 511);
    draw_mode(page(PX, PY, c.mode));
    c.texels();
    put_rect(DX - 2, DY - 2, 8, 5, c.bg);
    send({cmd(c.command, c.r, c.g, c.b), xy(DX, DY), texword(U, V, clut(PALX, PALY)), xy(4, 1)});
    EXPECT_EQ(0, check_window(DX - 2, DY - 2, DX + 6, DY + 3, [&](int x, int y) {
                if (y != DY || x < DX || x >= DX + 4) return c.bg;
                uint32_t w = c.want[x - DX];
                return w == KEEP ? c.bg : w;
              }));
  }
}

// Texels that tell columns and rows apart, all non-black, alpha 0.
uint32_t tile_texel(int c, int r) {
  // Red holds column + 1 and green the row, five bits each; 0x0400 sets the lowest blue bit.
  // tile_texel(2, 1) is hitt(0x0400 | 3 | 0x20) = hitt(0x0423).
  return hitt(0x0400 | static_cast<uint32_t>(c + 1) | static_cast<uint32_t>(r) << 5);
}

struct ClipCase {
  const char *name;
  uint32_t command;
  int x, y;
  // Height in the high half, width in the low half, both signed: 0x0004fffb is -5 wide and 4 high.
  uint32_t size;       // word 3, for 0x64
  int c0, c1, r0, r1;  // expected visible columns and rows, sprite-relative
};

// Clip rectangle (200, 100) ... (300, 200) inclusive.
const ClipCase clip_cases[] = {
    {"16 x 16 at oxi - 3: columns 3 ... 15", 0x7d, 197, 120, 0, 3, 16, 0, 16},
    {"16 x 16 at oyi - 5: rows 5 ... 15", 0x7d, 250, 95, 0, 0, 16, 5, 16},
    {"16 x 16 over the bottom-right corner", 0x7d, 290, 195, 0, 0, 11, 0, 6},
    {"8 x 8 inside", 0x74, 220, 130, 0, 0, 8, 0, 8},
    {"free size 5 x 3", 0x64, 210, 110, 0x00030005, 0, 5, 0, 3},
    {"wholly left of the clip rectangle", 0x7d, 184, 120, 0, 0, 0, 0, 0},
    {"wholly right of it", 0x7d, 301, 120, 0, 0, 0, 0, 0},
    {"wholly above it", 0x7d, 250, 84, 0, 0, 0, 0, 0},
    {"wholly below it", 0x7d, 250, 201, 0, 0, 0, 0, 0},
    {"negative width", 0x64, 250, 120, 0x0004fffb, 0, 0, 0, 0},
    {"negative height", 0x64, 250, 120, 0xfffb0004, 0, 0, 0, 0},
};

// The clip edges belong to the visible area: a sprite at (290, 195) shows 300 - 290 + 1 = 11
// columns and 200 - 195 + 1 = 6 rows. The wholly outside cases miss by one pixel, such as x = 184,
// whose last column is 184 + 15 = 199.
TEST_F(Textured, SpriteIsClippedToTheClipRectangle) {
  for (const ClipCase &c : clip_cases) {
    SCOPED_TRACE(c.name);
    reset();
    vram_reset();
    commands_next();
    clip(200, 100, 300, 200);
    draw_mode(page(512, 256, 2));
    for (int r = 0; r < 16; r++)
      for (int col = 0; col < 16; col++) put(512 + 10 + col, 256 + 20 + r, tile_texel(col, r));
    std::vector<uint32_t> words = {cmd(c.command, 128, 128, 128), xy(c.x, c.y), texword(10, 20, 0)};
    // 0x7d and 0x74 imply their size, so their packet has three words; a fourth would be read as
    // the next command.
    if (c.command == 0x64) words.push_back(c.size);
    for (uint32_t w : words) gp0write(w);
    // The window reaches 30 pixels past the clip rectangle, far enough to catch an unclipped 16 x
    // 16 sprite next to each edge. vram_reset() left 0 around it.
    EXPECT_EQ(0, check_window(170, 70, 330, 230, [&](int x, int y) {
                int col = x - c.x, r = y - c.y;
                if (col >= c.c0 && col < c.c1 && r >= c.r0 && r < c.r1)
                  return (tile_texel(col, r) & 0xffffff) | 0x7f000000;  // unity modulation
                return 0u;
              }));
  }
}

// Sprite columns past u = 255 read on to the right of the page, unwrapped.
TEST_F(Textured, SpriteTexelColumnsDoNotWrapAtTheEndOfThePage) {
  clip(0, 0, 1023, 511);
  draw_mode(page(64, 0, 2));
  // u runs from 250 to 259 and x from 314 to 323, while the page ends at x = 64 + 255 = 319; the
  // last four columns lie to the right of it.
  for (int c = 0; c < 10; c++) put(64 + 250 + c, 3, tile_texel(c, 0));
  put_rect(64, 3, 4, 1, hitt(0x7fff));  // what a wrap to u = 0 would read
  send({cmd(0x65, 0, 0, 0), xy(500, 400), texword(250, 3, 0), xy(10, 1)});
  EXPECT_EQ(0, check_window(500, 400, 510, 401,
                            [](int x, int) { return (tile_texel(x - 500, 0) & 0xffffff) | 0x7f000000; }));
}

TEST_F(Textured, SpriteTracesOnlyWhenNotRejected) {
  debug_flag = DBG_PRIM;
  draw_mode(page(0, 0, 2));
  std::string drawn = printed([] {
    send({cmd(0x64, 1, 1, 1), xy(5, 6), texword(7, 8, clut(32, 9)), xy(3, 4)});
  });
  EXPECT_EQ("", drawn) << "the clip rectangle was never set: every sprite is rejected";
  clip(0, 0, 1023, 511);
  drawn = printed([] { send({cmd(0x64, 1, 1, 1), xy(5, 6), texword(7, 8, clut(32, 9)), xy(3, 4)}); });
  EXPECT_EQ("Sprite 3x4 5,6  7,8; Palette  32,9\n", drawn);
  debug_flag = 0;
}

// A sprite the size of the whole range, its page at (0, 0) and u = v = 0:
// each pixel reads itself, so every non-black pixel gets alpha 0x7f (raw).
TEST_F(Textured, HugeSpriteIsBoundedByTheClipRectangle) {
  fill_pattern();
  vram_cpu_wrote(0, 0, 1024, 512);
  std::vector<uint32_t> want = vram_copy();
  for (uint32_t &p : want)
    if (p & 0xffffff) p = (p & 0xffffff) | 0x7f000000;
  clip(0, 0, 1023, 1023);  // the clip rectangle reaches past line 511
  draw_mode(page(0, 0, 2));
  send({cmd(0x65, 0, 0, 0), xy(0, 0), texword(0, 0, 0), xy(32767, 32767)});
  vram_cpu_read(0, 0, 1024, 512);
  EXPECT_EQ("", vram_difference(want));
}

TEST_F(Textured, SpriteSeesWhatGlDrewJustBefore) {
  clip(0, 0, 1023, 511);
  // GL triangle over the destination; a semi sprite adds to it
  send({cmd(0x20, 0x30, 0x20, 0x10), xy(10, 10), xy(40, 10), xy(10, 40)});
  // x = 576 + 24 = 600 makes these the texels of the sprite. Added to GL's pixel they give 0x30 +
  // 0x08 = 0x38 and so on, which works only if the sprite code sees GL's image first.
  put_rect(600, 0, 4, 4, rgba(0x08, 0x08, 0x08, 0));
  put(601, 0, 0);  // transparent texel
  draw_mode(page(576, 0, 2));
  send({cmd(0x66, 128, 128, 128), xy(12, 12), texword(24, 0, 0), xy(4, 1)});
  const uint32_t gl = rgba(0x30, 0x20, 0x10, 0xff), sum = rgba(0x38, 0x28, 0x18, 0);
  EXPECT_EQ(0, check_window(12, 12, 16, 13, [&](int x, int) { return x == 13 ? gl : sum; }));
  // a page that GL drew serves as texels; the transparent one keeps GL's pixel
  send({cmd(0x20, 0x50, 0x60, 0x70), xy(700, 300), xy(760, 300), xy(700, 360)});
  put(705, 302, 0);
  draw_mode(page(704, 256, 2));
  send({cmd(0x64, 128, 128, 128), xy(20, 20), texword(0, 46, 0), xy(3, 1)});
  const uint32_t tex = rgba(0x50, 0x60, 0x70, 0x7f);
  EXPECT_EQ(0, check_window(20, 20, 23, 21, [&](int x, int) { return x == 21 ? gl : tex; }));
  // GL drawing after the sprite keeps the sprite's pixels
  send({cmd(0x20, 1, 2, 3), xy(200, 200), xy(210, 200), xy(200, 210)});
  // Both earlier sprites have to survive the hand-over back to GL, which would lose them if GL
  // drew over an old image.
  EXPECT_EQ(tex, read_px(20, 20));
  EXPECT_EQ(sum, read_px(12, 12));
}

// ---- textured polygons ---------------------------------------------------------

// Modulation by a colour in which 128 is 1.0: (channel x coefficient) >> 7,
// at most 255, alpha 0x7f; black comes out 0.
uint32_t modulate(uint32_t t, uint32_t r, uint32_t g, uint32_t b) {
  uint32_t k[3] = {r, g, b}, m = 0;
  // The clamp comes after the shift: 0xf8 * 255 >> 7 = 494 becomes 255. A small product can
  // vanish, as 8 * 1 >> 7 = 0, and a result black in all three channels returns 0 for not drawn.
  for (int i = 0; i < 3; i++) m |= std::min<uint32_t>(((t >> (8 * i)) & 0xff) * k[i] >> 7, 255) << (8 * i);
  return m ? m | 0x7f000000 : 0;
}

// The polygons' texture: 16 x 16 texels at page position (16, 8) of the page
// at (640, 0); texel (3, 5) and, in the palette modes, palette entry 5 or 0x35
// are black; palette entry 0 is white.
constexpr int TPX = 640, TU = 16, TV = 8;
uint32_t poly_texel(int mode, int c, int r) {  // the colour the texel stands for
  if (mode == 2) return (c == 3 && r == 5) ? rgba(0, 0, 0, 0xff) : tile_texel(c, r);
  // poly_texture() uses the same formulas to store the indices, so the two have to change
  // together. In 8-bit mode texel (3, 5) has index 3 * 16 + 5 = 0x35, the black entry; in 4-bit
  // mode the black entry 5 lies on diagonals, c + r = 5 or 21.
  uint32_t i = mode == 0 ? static_cast<uint32_t>(c + r) & 15 : static_cast<uint32_t>(c * 16 + r) & 0xff;
  // Unlike sprites, polygons draw palette index 0; white makes a missing texel easy to see.
  if (i == 0) return hitt(0x7fff);
  if (i == (mode == 0 ? 5u : 0x35u)) return 0;
  return hitt(0x0400 | i);
}
void poly_texture(int mode) {
  if (mode == 2) {
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < 16; c++) put(TPX + TU + c, TV + r, poly_texel(2, c, r));
    return;
  }
  int n = mode == 0 ? 16 : 256;
  for (int j = 0; j < n; j++)
    put(PALX + j, PALY,
        j == 0                        ? hitt(0x7fff)
        : j == (mode == 0 ? 5 : 0x35) ? 0
                                      : hitt(0x0400 | static_cast<uint32_t>(j)));
  for (int r = 0; r < 16; r++) {
    // console pixels holding the indices of row r, four or two per pixel, lowest first
    uint32_t q[8] = {};
    for (int c = 0; c < 16; c++) {
      uint32_t i = mode == 0 ? static_cast<uint32_t>(c + r) & 15 : static_cast<uint32_t>(c * 16 + r) & 0xff;
      if (mode == 0)
        q[c / 4] |= i << (4 * (c % 4));
      else
        q[c / 2] |= i << (8 * (c % 2));
    }
    int per = mode == 0 ? 4 : 2;
    // Sixteen texels fill 4 or 8 console pixels, from column 16 / 4 = 4 or 16 / 2 = 8 of the page.
    for (int k = 0; k < 16 / per; k++) put(TPX + (TU / per) + k, TV + r, hitt(q[k]));
  }
}

constexpr int QX = 100, QY = 100;  // the polygons' top-left corner; 16 x 16 pixels
const uint32_t QBG = rgba(0x40, 0x80, 0xc0, 0xff);

// Packet of a textured polygon over [QX, QX + 16) x [QY, QY + 16) whose
// texture coordinates run over the 16 x 16 texels; vertex order TL, TR, BL, BR.
std::vector<uint32_t> poly_packet(uint32_t command, int mode, const uint32_t *colours, int n) {
  // The corners lie 16 pixels apart but u and v run over 15: the drawing code divides by the image
  // size less one, 15 / 15 = 1.0, so each pixel shows one texel.
  const int px[4] = {QX, QX + 16, QX, QX + 16}, py[4] = {QY, QY, QY + 16, QY + 16};
  const uint32_t u[4] = {TU, TU + 15, TU, TU + 15}, v[4] = {TV, TV, TV + 15, TV + 15};
  const uint32_t attr[4] = {clut(PALX, PALY), page(TPX, 0, static_cast<uint32_t>(mode)), 0, 0};
  std::vector<uint32_t> p;
  for (int i = 0; i < n; i++) {
    // The flat commands carry one colour, in the command word; the shaded ones (0x34, 0x3c, 0x3e)
    // put a colour word before each vertex. Four vertices make 9 words in the first form and 12 in
    // the second.
    if (command == 0x2c || command == 0x2d || command == 0x2e || command == 0x2f) {
      if (i == 0) p.push_back(command << 24 | (colours[0] & 0xffffff));
    } else {
      p.push_back(i == 0 ? command << 24 | colours[0] : colours[i]);
    }
    p.push_back(xy(px[i], py[i]));
    p.push_back(texword(u[i], v[i], attr[i]));
  }
  return p;
}

struct PolyCase {
  const char *name;
  uint32_t command;
  int mode;
  uint32_t colours[4];
  // expected pixel for texel colour t over the background QBG; 0 = background
  std::function<uint32_t(uint32_t)> want;
  bool triangle;
};

uint32_t gst(uint32_t t, uint32_t k) {  // texel x vertex colour (at most 128 = 1.0), alpha 0xff
  if (!(t & 0xffffff)) return 0;
  uint32_t m = 0;
  // Vertex colours above 128 count as 128, so there is no brightening here, unlike in modulate():
  // a blue channel of 8 gives 4 with k = 64 and stays 8 with k = 255. Alpha is 0xff, which keeps
  // the result non-zero even where the colour comes out black.
  k = std::min<uint32_t>(k, 128);
  for (int i = 0; i < 3; i++) m |= (((t >> (8 * i)) & 0xff) * k / 128) << (8 * i);
  return m | 0xff000000;
}

const PolyCase poly_cases[] = {
    {"fst direct, unity",
     0x2c,
     2,
     {colour(128, 128, 128)},
     [](uint32_t t) { return modulate(t, 128, 128, 128); },
     false},
    {"fst direct, modulation (64, 255, 0) with clamp",
     0x2c,
     2,
     {colour(64, 255, 0)},
     [](uint32_t t) { return modulate(t, 64, 255, 0); },
     false},
    {"fst direct, black modulation draws nothing",
     0x2c,
     2,
     {colour(0, 0, 0)},
     [](uint32_t) { return 0u; },
     false},
    {"fst direct, raw ignores a black modulation",
     0x2d,
     2,
     {colour(0, 0, 0)},
     [](uint32_t t) { return modulate(t, 128, 128, 128); },
     false},
    {"fst 4-bit: entry 0 white drawn, black entry transparent",
     0x2c,
     0,
     {colour(128, 128, 128)},
     [](uint32_t t) { return modulate(t, 128, 128, 128); },
     false},
    {"fst 8-bit, modulation (200, 100, 50)",
     0x2c,
     1,
     {colour(200, 100, 50)},
     [](uint32_t t) { return modulate(t, 200, 100, 50); },
     false},
    {"gst quadrangle direct, colours 128",
     0x3c,
     2,
     {colour(128, 128, 128), colour(128, 128, 128), colour(128, 128, 128), colour(128, 128, 128)},
     [](uint32_t t) { return gst(t, 128); },
     false},
    {"gst quadrangle direct, colours 255 act as 128",
     0x3c,
     2,
     {colour(255, 255, 255), colour(255, 255, 255), colour(255, 255, 255), colour(255, 255, 255)},
     [](uint32_t t) { return gst(t, 128); },
     false},
    {"gst quadrangle 4-bit, colours 64 halve",
     0x3e,
     0,
     {colour(64, 64, 64), colour(64, 64, 64), colour(64, 64, 64), colour(64, 64, 64)},
     [](uint32_t t) { return gst(t, 64); },
     false},
    {"gst quadrangle 8-bit",
     0x3c,
     1,
     {colour(128, 128, 128), colour(128, 128, 128), colour(128, 128, 128), colour(128, 128, 128)},
     [](uint32_t t) { return gst(t, 128); },
     false},
    {"gst triangle direct",
     0x34,
     2,
     {colour(128, 128, 128), colour(128, 128, 128), colour(128, 128, 128)},
     [](uint32_t t) { return gst(t, 128); },
     true},
    {"gst triangle 4-bit, colours 32",
     0x34,
     0,
     {colour(32, 32, 32), colour(32, 32, 32), colour(32, 32, 32)},
     [](uint32_t t) { return gst(t, 32); },
     true},
    {"gst triangle 8-bit",
     0x34,
     1,
     {colour(128, 128, 128), colour(128, 128, 128), colour(128, 128, 128)},
     [](uint32_t t) { return gst(t, 128); },
     true},
};

// Channels within tol of each other.
bool near(uint32_t a, uint32_t b, uint32_t tol) {
  for (int i = 0; i < 4; i++) {
    int x = static_cast<int>((a >> (8 * i)) & 0xff), y = static_cast<int>((b >> (8 * i)) & 0xff);
    if (std::abs(x - y) > static_cast<int>(tol)) return false;
  }
  return true;
}

TEST_F(Textured, PolygonTexelModesTransparencyAndModulation) {
  for (const PolyCase &c : poly_cases) {
    SCOPED_TRACE(c.name);
    reset();
    vram_reset();
    commands_next();
    clip(0, 0, 1023, 511);
    poly_texture(c.mode);
    put_rect(QX - 4, QY - 4, 24, 24, QBG);
    for (uint32_t w : poly_packet(c.command, c.mode, c.colours, c.triangle ? 3 : 4)) gp0write(w);
    // A state left enabled would alter the next untextured drawing, so each is checked before
    // anything else is drawn.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing was left on";
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << "the alpha test was left on";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor test was left on";
    // tx_pal uses its own numbering: direct (page mode 2) is 0, 4-bit is 1, 8-bit is 2.
    EXPECT_EQ(c.mode == 2 ? 0 : c.mode == 0 ? 1 : 2, tx_pal) << "mode code of the page";
    vram_cpu_read(QX - 4, QY - 4, 24, 24);
    int wrong = 0;
    for (int y = QY - 4; y < QY + 20; y++)
      for (int x = QX - 4; x < QX + 20; x++) {
        int col = x - QX, r = y - QY;
        // A pixel centre lies inside the triangle when (col + 0.5) + (r + 0.5) < 16, that is col +
        // r <= 14; at 15 it is on the edge, where either outcome is accepted.
        bool inside = col >= 0 && col < 16 && r >= 0 && r < 16 && (!c.triangle || col + r <= 14);
        if (c.triangle && col >= 0 && r >= 0 && col + r == 15) continue;  // centre on the edge
        uint32_t w = QBG;
        if (inside) {
          uint32_t t = c.want(poly_texel(c.mode, col, r));
          if (t) w = t;
        }
        uint32_t got = at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        // wrong counts each mismatch but four at most are printed, so a broken case does not flood
        // the log.
        if (!near(got, w, 1) && wrong++ < 4)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << hex(w) << ", got " << hex(got);
      }
    EXPECT_EQ(0, wrong);
  }
}

TEST_F(Textured, FstSemiAddsSevenEighthsOfTheOldPixel) {
  clip(0, 0, 1023, 511);
  poly_texture(2);
  put_rect(QX, QY, 16, 16, QBG);
  const uint32_t col[1] = {colour(128, 128, 128)};
  for (uint32_t w : poly_packet(0x2e, 2, col, 4)) gp0write(w);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending was left on";
  for (int r : {0, 5, 9})
    for (int c : {0, 3, 7, 15}) {
      uint32_t t = poly_texel(2, c, r), got = read_px(QX + c, QY + r), w = QBG;
      if (t & 0xffffff) {  // texel + old x 127/255, saturating; alpha 0x7f + 0xff x 127/255
        w = 0;
        for (int i = 0; i < 3; i++) {
          // Red of texel (0, 0): 8 + 0x40 * 127 / 255 = 8 + 31 = 39. The old pixel thus counts
          // about half, and near() allows for GL's rounding.
          uint32_t sum = ((t >> (8 * i)) & 0xff) + ((QBG >> (8 * i)) & 0xff) * 127 / 255;
          w |= std::min<uint32_t>(sum, 255) << (8 * i);
        }
        w |= 254u << 24;
      }
      EXPECT_TRUE(near(got, w, 1)) << "texel (" << c << ", " << r << "): expected " << hex(w) << ", got "
                                   << hex(got);
    }
}

// u from TU to TU + 16 (17 texels): a 32-texel image, s from 0 to 16/31; on a
// 17-pixel-wide quadrangle each pixel column shows its own texel column.
TEST_F(Textured, TextureSizeIsAPowerOfTwoAndCoordinatesDivideByOneLess) {
  clip(0, 0, 1023, 511);
  for (int c = 0; c < 17; c++) put(TPX + TU + c, TV, hitt(0x0400 | static_cast<uint32_t>(c + 1)));
  // The last column's centre is 16.5 / 17 of the way; times 16 / 31, times 32 texels, that is
  // 16.03, so texel 16. Dividing by 32 would give 15.5 and show texel 15.
  send({cmd(0x2d, 0, 0, 0), xy(QX, QY), texword(TU, TV, 0), xy(QX + 17, QY),
        texword(TU + 16, TV, page(TPX, 0, 2)), xy(QX, QY + 1), texword(TU, TV, 0), xy(QX + 17, QY + 1),
        texword(TU + 16, TV, 0)});
  EXPECT_EQ(0, check_window(QX, QY, QX + 17, QY + 1, [](int x, int) {
              return (hitt(0x0400 | static_cast<uint32_t>(x - QX + 1)) & 0xffffff) | 0x7f000000;
            }));
}

// u from 0 to 255: a 256-texel image; pixel column x of a 256-wide quadrangle shows texel x.
TEST_F(Textured, FullPageWidthMakesA256TexelImage) {
  clip(0, 0, 1023, 511);
  for (int c = 0; c < 256; c++)
    put(TPX + c, TV, hitt(0x0400 | static_cast<uint32_t>(c / 8 + 1) | static_cast<uint32_t>(c % 8) << 5));
  // One pixel row is enough, as v is constant. 255 is the largest u that eight bits hold, and 255
  // / 255 = 1.0 spreads the 256 texels over 256 pixels.
  send({cmd(0x2d, 0, 0, 0), xy(QX, QY), texword(0, TV, 0), xy(QX + 256, QY),
        texword(255, TV, page(TPX, 0, 2)), xy(QX, QY + 1), texword(0, TV, 0), xy(QX + 256, QY + 1),
        texword(255, TV, 0)});
  EXPECT_EQ(0, check_window(QX, QY, QX + 256, QY + 1, [](int x, int) {
              int c = x - QX;
              return (hitt(0x0400 | static_cast<uint32_t>(c / 8 + 1) | static_cast<uint32_t>(c % 8) << 5) &
                      0xffffff) |
                     0x7f000000;
            }));
}

// Four equal texture words: every coordinate 0, the whole polygon shows that texel.
TEST_F(Textured, EqualTextureWordsShowOneTexel) {
  clip(0, 0, 1023, 511);
  poly_texture(2);
  // A span of one texel is the smallest image: its size less one is 0, which the coordinates
  // cannot be divided by, so this case needs its own answer.
  send({cmd(0x2d, 0, 0, 0), xy(QX, QY), texword(TU + 2, TV + 1, 0), xy(QX + 16, QY),
        texword(TU + 2, TV + 1, page(TPX, 0, 2)), xy(QX, QY + 16), texword(TU + 2, TV + 1, 0),
        xy(QX + 16, QY + 16), texword(TU + 2, TV + 1, 0)});
  const uint32_t w = (tile_texel(2, 1) & 0xffffff) | 0x7f000000;
  EXPECT_EQ(0, check_window(QX, QY, QX + 16, QY + 16, [&](int, int) { return w; }));
}

TEST_F(Textured, AntiAliasSelectsLinearFiltering) {
  clip(0, 0, 1023, 511);
  poly_texture(2);
  const uint32_t col[1] = {colour(128, 128, 128)};
  for (int aa : {1, 0}) {
    anti_alias = aa;
    for (uint32_t w : poly_packet(0x2c, 2, col, 4)) gp0write(w);
    GLint mn = 0, mg = 0;
    // glGetTexParameteriv asks about the texture bound now, so this relies on the polygon's
    // texture staying bound after the draw.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &mn);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mg);
    GLint want = aa ? GL_LINEAR : GL_NEAREST;
    EXPECT_EQ(want, mn) << "minification filter with anti_alias " << aa;
    EXPECT_EQ(want, mg) << "magnification filter with anti_alias " << aa;
  }
  anti_alias = 0;
}

TEST_F(Textured, NoTexturesDrawsInThePacketColours) {
  clip(0, 0, 1023, 511);
  poly_texture(2);
  // The texture words are still in the packet and still read, as the check of tx_pal below shows,
  // but texels are not used. The flat form takes its colour as bytes, 0x30 staying 0x30; the
  // shaded form scales by 128, so 64 becomes 128, 32 becomes 64 and 255 is clamped.
  notextures = 1;
  const uint32_t flat[1] = {colour(0x30, 0x50, 0x70)};
  for (uint32_t w : poly_packet(0x2c, 2, flat, 4)) gp0write(w);
  EXPECT_EQ(0, check_window(QX, QY, QX + 16, QY + 16, [](int, int) { return rgba(0x30, 0x50, 0x70, 0xff); }));
  const uint32_t cols[4] = {colour(64, 32, 255), colour(64, 32, 255), colour(64, 32, 255),
                            colour(64, 32, 255)};
  for (uint32_t w : poly_packet(0x3c, 1, cols, 4)) gp0write(w);
  EXPECT_EQ(2, tx_pal) << "the page's mode code (8-bit) is still set";
  vram_cpu_read(QX, QY, 16, 16);
  for (int r : {0, 8, 15})
    for (int c : {0, 8, 15}) {  // byte / 128, clamped to 1.0
      uint32_t got = at(static_cast<uint32_t>(QX + c), static_cast<uint32_t>(QY + r));
      EXPECT_TRUE(near(got, rgba(128, 64, 255, 255), 1))
          << "(" << c << ", " << r << "): expected about " << hex(rgba(128, 64, 255, 255)) << ", got "
          << hex(got);
    }
  notextures = 0;
}

TEST_F(Textured, PolygonReadsATexturePageThatGlDrewJustBefore) {
  clip(0, 0, 1023, 511);
  // The texture area, offsets 16 ... 31 by 8 ... 23, lies well inside this triangle: 31 + 23 = 54
  // is below 100. Apart from one texel no CPU write supplies it, so the polygon has to fetch what
  // GL drew.
  send({cmd(0x20, 0x50, 0x60, 0x70), xy(TPX, 0), xy(TPX + 100, 0), xy(TPX, 100)});
  put(TPX + TU + 1, TV + 1, 0);  // one transparent texel
  put_rect(QX, QY, 16, 16, QBG);
  const uint32_t col[1] = {colour(128, 128, 128)};
  for (uint32_t w : poly_packet(0x2c, 2, col, 4)) gp0write(w);
  EXPECT_EQ(0, check_window(QX, QY, QX + 16, QY + 16, [](int x, int y) {
              return x == QX + 1 && y == QY + 1 ? QBG : rgba(0x50, 0x60, 0x70, 0x7f);
            }));
}

TEST_F(Textured, PolygonTraces) {
  clip(0, 0, 1023, 511);
  debug_flag = DBG_PRIM;
  const uint32_t col[4] = {colour(1, 2, 3), colour(4, 5, 6), colour(7, 8, 9), colour(10, 11, 12)};
  std::string out = printed([&] {
    for (uint32_t w : poly_packet(0x34, 1, col, 3)) gp0write(w);
  });
  debug_flag = 0;
  // Corner values come from poly_packet(): 16 + 15 = 31 and 8 + 15 = 23. The page word is printed
  // raw as 008a, then decoded to x = 10 * 64 = 640.
  EXPECT_EQ(
      "GST triangle 100,100 116,100 100,116 \n3 colors 1,2,3 4,5,6 7,8,9\nTexture: 16,8 31,8 16,23 \n"
      "Palette  320,300 ,Texture Page 008a --> 640,0\n",
      out);
}

// A separate class gives these tests a suite name ending in DeathTest, which GoogleTest runs ahead
// of the other suites.
class TexturedDeathTest : public Textured {};

TEST_F(TexturedDeathTest, ColourMode3PageEndsTheProgram) {
  const uint32_t col[4] = {colour(128, 128, 128), colour(128, 128, 128), colour(128, 128, 128),
                           colour(128, 128, 128)};
  for (uint32_t command : {0x2cu, 0x3cu, 0x34u}) {
    std::vector<uint32_t> p = poly_packet(command, 2, col, command == 0x34 ? 3 : 4);
    // The page is in the second vertex's texture word: index 4 after command, xy, texture, xy, or
    // index 5 where that vertex has a colour word too. Attribute bits 7-8 sit in word bits 23-24.
    p[command == 0x2c ? 4 : 5] |= 3u << 23;  // colour mode 3
    EXPECT_QUITS(
        {
          clip(0, 0, 1023, 511);
          for (uint32_t w : p) gp0write(w);
        },
        QUIT_GPU, exactly("tex stuff error\n"));
  }
}

}  // namespace
