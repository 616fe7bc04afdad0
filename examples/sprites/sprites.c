/* The GPU's 2D side: textures made here in the three depths (4-bit and
   8-bit with their palettes, 15-bit direct), sprites of any size, 8 x 8 and
   16 x 16 from each, textured quadrangles, tiles, flat and Gouraud lines and
   semi-transparency over a Gouraud background. Sprites bounce around the
   arena by themselves; the arrow keys move the ship, x turns the
   semi-transparency off and on. Two 320 x 240 buffers, swapped at each
   vertical blank. */
#include <bios.h>
#include <gpu.h>
#include <pad.h>
#include <text.h>
#include <vsync.h>

/* ---- VRAM layout ------------------------------------------------------------------- */
#define SCREEN_W 320
#define SCREEN_H 240 /* buffer b at (0, b x 240) */
#define T4_X 320     /* 4-bit page: 64 x 64 texels in 16 x 64 pixels */
#define T8_X 384     /* 8-bit page: 64 x 64 texels in 32 x 64 pixels */
#define T15_X 448    /* direct page: 64 x 64 pixels */
#define CLUT_Y 480   /* palettes below both buffers */
#define WARM_X 0     /* 4-bit palettes on line CLUT_Y */
#define COOL_X 16
#define CLUT8_Y 481 /* the 256 entries of the 8-bit palette */
#define TEX 64      /* texels a side */
#define FONT_X 512  /* the font's page */
#define FONT_CLUT_X 32

/* Draw mode words (GP0 0xE1) and polygon page attributes. */
#define DITHER 0x200u  /* dither Gouraud shading */
#define DRAW_ON 0x400u /* drawing to the displayed area allowed */
#define SEMI_HALF 0u   /* B/2 + F/2 */
#define SEMI_ADD 1u    /* B + F */
#define SEMI_QUART 3u  /* B + F/4 */
#define PAGE4(semi) gpu_tpage(T4_X, 0, (semi), TEX_4BIT)
#define PAGE8(semi) gpu_tpage(T8_X, 0, (semi), TEX_8BIT)
#define PAGE15(semi) gpu_tpage(T15_X, 0, (semi), TEX_15BIT)
#define CLUT(x, y) ((uint32_t)(x) >> 4 | (uint32_t)(y) << 6) /* as gpu_clut, for tables */
#define WARM CLUT(WARM_X, CLUT_Y)
#define COOL CLUT(COOL_X, CLUT_Y)
#define CLUT8 CLUT(0, CLUT8_Y)

#define NEUTRAL 0x808080u /* modulation 1.0 */

static uint16_t rgb15(int r, int g, int b) { return (uint16_t)(r | g << 5 | b << 10); } /* 5 bits each */

/* ---- fixed-point sine: 256 steps to the turn, 4096 = 1.0 --------------------------------- */
/* sin a ~ 16a(pi - a) / (5 pi^2 - 4a(pi - a)) on a half turn, pi = 128 steps */
static int isin(int a) {
  a &= 255;
  int s = a < 128 ? 1 : -1;
  a &= 127;
  int p = a * (128 - a);
  return s * (65536 * p / (81920 - 4 * p));
}
static int icos(int a) { return isin(a + 64); }

/* ---- textures ------------------------------------------------------------------------ */
static uint8_t texels[TEX][TEX];
static uint32_t packed[TEX * TEX / 2]; /* the largest image: 64 x 64 pixels */
static uint16_t entries[256];

/* 4-bit palette: rings of the ball 1-8 (outer to core), then the others. */
enum { T4_CORE = 8, T4_WHITE, T4_MAGENTA, T4_CYAN, T4_OUTLINE, T4_MORTAR, T4_MINT, T4_BRICK };

static void upload_clut(int x, int y, int n) {
  for (int i = 0; i < n / 2; i++) packed[i] = entries[2 * i] | (uint32_t)entries[2 * i + 1] << 16;
  gpu_load_image(x, y, n, 1, packed);
}

/* k outline, w white, m magenta, c cyan */
static const char ship[16][17] = {
    "       kk       ", "      kwwk      ", "      kwwk      ", "     kmwwmk     ",
    "     kmccmk     ", "    kmmccmmk    ", "    kmmccmmk    ", "   kmmmmmmmmk   ",
    "  kmmmmmmmmmmk  ", " kmmmmwmmwmmmmk ", "kmmmmmwmmwmmmmmk", "kmmkkmwmmwmkkmmk",
    "kmk  kmmmmk  kmk", "kk   kmwwmk   kk", "      kwwk      ", "       kk       ",
};

/* The ball at (0, 0), 32 x 32; the ship at (32, 0), 16 x 16, and the coin
   at (48, 0), 8 x 8; bricks over v 32-63. Index 0 is transparent. */
static void texture4(void) {
  for (int v = 0; v < TEX; v++)
    for (int u = 0; u < TEX; u++) texels[v][u] = 0;
  for (int v = 0; v < 32; v++)
    for (int u = 0; u < 32; u++) {
      int dx = 2 * u - 31, dy = 2 * v - 31, d2 = dx * dx + dy * dy; /* half texels */
      if (d2 >= 31 * 31) continue;
      int shine = (dx + 11) * (dx + 11) + (dy + 11) * (dy + 11) < 40;
      texels[v][u] = (uint8_t)(shine ? T4_WHITE : T4_CORE - d2 * 8 / (31 * 31));
    }
  for (int v = 0; v < 16; v++)
    for (int u = 0; u < 16; u++) {
      switch (ship[v][u]) {
        case 'k': texels[v][32 + u] = T4_OUTLINE; break;
        case 'w': texels[v][32 + u] = T4_WHITE; break;
        case 'm': texels[v][32 + u] = T4_MAGENTA; break;
        case 'c': texels[v][32 + u] = T4_CYAN; break;
      }
    }
  for (int v = 0; v < 8; v++)
    for (int u = 0; u < 8; u++) {
      int dx = 2 * u - 7, dy = 2 * v - 7, d2 = dx * dx + dy * dy;
      texels[v][48 + u] = d2 < 36 ? T4_MINT : d2 < 64 ? T4_OUTLINE : 0;
    }
  for (int v = 32; v < TEX; v++)
    for (int u = 0; u < TEX; u++) {
      int row = (v - 32) / 8, shift = row & 1 ? 8 : 0;
      int mortar = (v - 32) % 8 == 7 || (u + shift) % 16 == 15;
      int speck = (u * 7 + v * 13) % 11 == 0;
      texels[v][u] = (uint8_t)(mortar ? T4_MORTAR : speck ? 3 : T4_BRICK);
    }
  for (int w = 0; w < TEX * TEX / 8; w++) {
    const uint8_t *t = &texels[0][0] + 8 * w;
    uint32_t word = 0;
    for (int i = 7; i >= 0; i--) word = word << 4 | t[i]; /* lowest nibble first */
    packed[w] = word;
  }
  gpu_load_image_dma(T4_X, 0, TEX / 4, TEX, packed);

  /* warm ball: dark red to yellow; cool ball: the same rings in blue */
  static const uint8_t warm[9][3] = {{0, 0, 0},   {12, 3, 2},  {18, 5, 2},  {24, 8, 2}, {28, 12, 2},
                                     {30, 16, 2}, {31, 20, 3}, {31, 24, 4}, {31, 28, 4}};
  entries[0] = 0; /* black: transparent in polygons too */
  for (int i = 1; i <= T4_CORE; i++) entries[i] = rgb15(warm[i][0], warm[i][1], warm[i][2]);
  entries[T4_WHITE] = rgb15(31, 31, 31);
  entries[T4_MAGENTA] = rgb15(31, 4, 28);
  entries[T4_CYAN] = rgb15(4, 24, 31);
  entries[T4_OUTLINE] = rgb15(3, 3, 6);
  entries[T4_MORTAR] = rgb15(24, 24, 22);
  entries[T4_MINT] = rgb15(8, 31, 20);
  entries[T4_BRICK] = rgb15(22, 8, 4);
  upload_clut(WARM_X, CLUT_Y, 16);
  for (int i = 1; i <= T4_CORE; i++) entries[i] = rgb15(i / 2, 2 + i * 5 / 4, 10 + i * 9 / 4);
  upload_clut(COOL_X, CLUT_Y, 16);
}

/* Plasma over v 0-47; a 16 x 16 gem at (0, 48) and an 8 x 8 one at (16, 48). */
static void texture8(void) {
  for (int v = 0; v < TEX; v++)
    for (int u = 0; u < TEX; u++) {
      int i = 0;
      if (v < 48) {
        int dx = u - 40, dy = v - 20;
        int s = isin(u * 5) + isin(v * 7) + isin((u + v) * 3) + isin((dx * dx + dy * dy) / 6);
        i = 1 + (s + 16384) * 254 / 32768; /* 1 to 255 */
      } else if (u < 16) {
        int d = (u < 8 ? 7 - u : u - 8) + (v < 56 ? 55 - v : v - 56);
        i = d < 8 ? 255 - d * 12 : 0;
      } else if (u < 24 && v < 56) {
        int d = (u < 20 ? 19 - u : u - 20) + (v < 52 ? 51 - v : v - 52);
        i = d < 4 ? 250 - d * 20 : 0;
      }
      texels[v][u] = (uint8_t)i;
    }
  for (int w = 0; w < TEX * TEX / 4; w++) {
    const uint8_t *t = &texels[0][0] + 4 * w;
    packed[w] = t[0] | (uint32_t)t[1] << 8 | (uint32_t)t[2] << 16 | (uint32_t)t[3] << 24;
  }
  gpu_load_image_dma(T8_X, 0, TEX / 2, TEX, packed);

  /* greens to cyans, each entry its own colour: green steps every 16
     entries, blue runs up and down within them */
  entries[0] = 0;
  for (int i = 1; i < 256; i++) {
    int low = i & 15, b = (i >> 4) & 1 ? 15 - low : low;
    entries[i] = rgb15(i >> 6, 12 + (i >> 4), 8 + b);
  }
  upload_clut(0, CLUT8_Y, 256);
}

/* A gradient over v 0-47; a 16 x 16 star at (0, 48), an 8 x 8 spark at
   (16, 48). Black (0) is transparent. */
static void texture15(void) {
  uint16_t *px = (uint16_t *)packed;
  for (int v = 0; v < TEX; v++)
    for (int u = 0; u < TEX; u++) {
      uint16_t c = 0;
      if (v < 48) {
        c = rgb15(6 + u * 3 / 8, 2 + ((u ^ v) & 4), 31 - v / 3);
      } else if (u < 16) {
        int dx = 2 * u - 15, dy = 2 * (v - 48) - 15;
        int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
        if (ax * ay < 12 && ax + ay < 30) c = ax + ay < 8 ? rgb15(31, 31, 31) : rgb15(31, 31, 12);
      } else if (u < 24 && v < 56) {
        int dx = u - 16 - 3, dy = v - 48 - 3;
        if ((dx == 0 || dx == 1 || dy == 0 || dy == 1) && dx > -4 && dx < 5 && dy > -4 && dy < 5)
          c = rgb15(31, 16, 24);
      }
      px[v * TEX + u] = c;
    }
  gpu_load_image_dma(T15_X, 0, TEX, TEX, packed);
}

/* ---- packets, straight to GP0 ------------------------------------------------------------ */
static void draw_mode(uint32_t page) { gp0(gp0_texpage(page | DITHER | DRAW_ON)); }

static void tile(int x, int y, int w, int h, uint32_t color) {
  gp0(gpu_cmd(GP0_TILE, color));
  gp0(gpu_xy(x, y));
  gp0(gpu_xy(w, h));
}

static void line_f(int x0, int y0, int x1, int y1, uint32_t color) {
  gp0(gpu_cmd(GP0_LINE_F, color));
  gp0(gpu_xy(x0, y0));
  gp0(gpu_xy(x1, y1));
}

static void line_g(int x0, int y0, uint32_t c0, int x1, int y1, uint32_t c1) {
  gp0(gpu_cmd(GP0_LINE_G, c0));
  gp0(gpu_xy(x0, y0));
  gp0(c1 & 0xffffff);
  gp0(gpu_xy(x1, y1));
}

/* Corners top left, top right, bottom left, bottom right. */
static void quad_g(uint32_t code, const int xy[4][2], const uint32_t c[4]) {
  for (int i = 0; i < 4; i++) {
    gp0(i ? c[i] & 0xffffff : gpu_cmd(code, c[0]));
    gp0(gpu_xy(xy[i][0], xy[i][1]));
  }
}

/* A textured quadrangle over the texels (u, v) to (u + w - 1, v + h - 1). */
static void quad_t(uint32_t code, uint32_t color, const int xy[4][2], int u, int v, int w, int h,
                   uint32_t clut, uint32_t page) {
  const int cu[4] = {u, u + w - 1, u, u + w - 1}, cv[4] = {v, v, v + h - 1, v + h - 1};
  gp0(gpu_cmd(code, color));
  for (int i = 0; i < 4; i++) {
    gp0(gpu_xy(xy[i][0], xy[i][1]));
    gp0(gpu_uv((uint32_t)cu[i], (uint32_t)cv[i], i == 0 ? clut : i == 1 ? page : 0));
  }
}

static void rect_xy(int xy[4][2], int x, int y, int w, int h) {
  xy[0][0] = xy[2][0] = x;
  xy[1][0] = xy[3][0] = x + w;
  xy[0][1] = xy[1][1] = y;
  xy[2][1] = xy[3][1] = y + h;
}

/* GP0_SPRITE (any size) carries its size; the 8 x 8 and 16 x 16 ones do not. */
static void sprite(uint32_t code, uint32_t color, int x, int y, int u, int v, uint32_t clut, int w, int h) {
  gp0(gpu_cmd(code, color));
  gp0(gpu_xy(x, y));
  gp0(gpu_uv((uint32_t)u, (uint32_t)v, clut));
  if ((code & ~3u) == GP0_SPRITE) gp0(gpu_xy(w, h));
}

/* ---- the scene ------------------------------------------------------------------------ */
/* The arena: Gouraud frame, flat inner frame, things bounce inside it. */
#define ARENA_X0 4
#define ARENA_Y0 16
#define ARENA_X1 315
#define ARENA_Y1 143
#define INSIDE_X0 8 /* sprites stay within [INSIDE_X0, INSIDE_X1) */
#define INSIDE_Y0 20
#define INSIDE_X1 312
#define INSIDE_Y1 140

enum { BALL, BALL_COOL, GLOW, GEM, STAR, COIN, GEM8, SPARK, SHIP, KINDS };

typedef struct {
  uint8_t code, page, size, u, v; /* page: 4, 8 or 15 */
  uint32_t clut, color;
} look;

static const look looks[KINDS] = {
    [BALL] = {GP0_SPRITE, 4, 32, 0, 0, WARM, NEUTRAL},
    [BALL_COOL] = {GP0_SPRITE, 4, 32, 0, 0, COOL, NEUTRAL},
    [GLOW] = {GP0_SPRITE | GP0_SEMI, 4, 32, 0, 0, COOL, NEUTRAL},
    [GEM] = {GP0_SPRITE16, 8, 16, 0, 48, CLUT8, NEUTRAL},
    [STAR] = {GP0_SPRITE16, 15, 16, 0, 48, 0, NEUTRAL},
    [COIN] = {GP0_SPRITE8, 4, 8, 48, 0, WARM, NEUTRAL},
    [GEM8] = {GP0_SPRITE8, 8, 8, 16, 48, CLUT8, 0xa0a0ffu},
    [SPARK] = {GP0_SPRITE8, 15, 8, 16, 48, 0, NEUTRAL},
    [SHIP] = {GP0_SPRITE16, 4, 16, 32, 0, WARM, NEUTRAL},
};

typedef struct {
  int x, y, dx, dy, kind;
} bouncer;

static bouncer bouncers[] = {
    {20, 30, 2, 1, BALL},   {200, 90, -1, 2, BALL},  {120, 40, 1, -2, BALL_COOL}, {250, 30, -2, -1, GLOW},
    {60, 100, 3, 1, GEM},   {280, 60, -2, 2, GEM},   {40, 60, 2, -3, STAR},       {170, 110, -3, -1, STAR},
    {100, 24, 1, 1, COIN},  {230, 120, 2, -1, COIN}, {30, 120, -1, -2, COIN},     {290, 100, -3, 2, GEM8},
    {140, 70, 3, 3, SPARK}, {80, 80, -2, 1, SPARK},
};
#define BOUNCERS (sizeof bouncers / sizeof bouncers[0])

static void move_bouncers(void) {
  for (unsigned i = 0; i < BOUNCERS; i++) {
    bouncer *b = &bouncers[i];
    int size = looks[b->kind].size;
    b->x += b->dx;
    b->y += b->dy;
    if (b->x < INSIDE_X0 || b->x + size > INSIDE_X1) { /* back off the wall, turned round */
      b->dx = -b->dx;
      b->x += 2 * b->dx;
    }
    if (b->y < INSIDE_Y0 || b->y + size > INSIDE_Y1) {
      b->dy = -b->dy;
      b->y += 2 * b->dy;
    }
  }
}

static uint32_t page_of(int depth, uint32_t semi) {
  return depth == 4 ? PAGE4(semi) : depth == 8 ? PAGE8(semi) : PAGE15(semi);
}

/* One look's sprite; a semi-transparent one drawn opaque while semi is off. */
static void draw_look(int kind, int x, int y, int semi) {
  const look *l = &looks[kind];
  uint32_t code = semi ? l->code : l->code & ~GP0_SEMI;
  sprite(code, l->color, x, y, l->u, l->v, l->clut, l->size, l->size);
}

/* Sprites of one page after its draw mode; semi-transparent ones add (B + F). */
static void draw_bouncers(int semi) {
  static const uint8_t depths[3] = {4, 8, 15};
  for (int d = 0; d < 3; d++) {
    draw_mode(page_of(depths[d], SEMI_ADD));
    for (unsigned i = 0; i < BOUNCERS; i++) {
      const bouncer *b = &bouncers[i];
      if (looks[b->kind].page == depths[d]) draw_look(b->kind, b->x, b->y, semi);
    }
  }
}

/* Gouraud rays turning about the arena's centre, a textured quadrangle spinning on them. */
static void draw_spinner(int angle) {
  const int cx = 160, cy = 80;
  for (int k = 0; k < 12; k++) {
    int a = angle + k * 256 / 12;
    uint32_t rim = k % 3 == 0 ? 0xff4040u : k % 3 == 1 ? 0x40ff40u : 0x4040ffu;
    line_g(cx, cy, 0x303030u, cx + (icos(a) * 58 >> 12), cy + (isin(a) * 58 >> 12), rim);
  }
  int xy[4][2];
  static const int corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  int c = icos(-angle * 2) * 22, s = isin(-angle * 2) * 22;
  for (int i = 0; i < 4; i++) {
    xy[i][0] = cx + ((corners[i][0] * c - corners[i][1] * s) >> 12);
    xy[i][1] = cy + ((corners[i][0] * s + corners[i][1] * c) >> 12);
  }
  quad_t(GP0_QUAD_FT, NEUTRAL, xy, 0, 0, TEX, 48, CLUT8, PAGE8(0));
}

static void draw_arena(int angle, int semi) {
  draw_spinner(angle);
  draw_bouncers(semi);
  /* frame: red, green, blue and yellow corners; a white one inside */
  const uint32_t tl = 0x0000ffu, tr = 0x00ff00u, br = 0xff0000u, bl = 0x00ffffu;
  line_g(ARENA_X0, ARENA_Y0, tl, ARENA_X1, ARENA_Y0, tr);
  line_g(ARENA_X1, ARENA_Y0, tr, ARENA_X1, ARENA_Y1, br);
  line_g(ARENA_X1, ARENA_Y1, br, ARENA_X0, ARENA_Y1, bl);
  line_g(ARENA_X0, ARENA_Y1, bl, ARENA_X0, ARENA_Y0, tl);
  const uint32_t white = 0xf0f0f0u;
  line_f(ARENA_X0 + 2, ARENA_Y0 + 2, ARENA_X1 - 2, ARENA_Y0 + 2, white);
  line_f(ARENA_X1 - 2, ARENA_Y0 + 2, ARENA_X1 - 2, ARENA_Y1 - 2, white);
  line_f(ARENA_X1 - 2, ARENA_Y1 - 2, ARENA_X0 + 2, ARENA_Y1 - 2, white);
  line_f(ARENA_X0 + 2, ARENA_Y1 - 2, ARENA_X0 + 2, ARENA_Y0 + 2, white);
}

/* The panel below the arena: the three textures on quadrangles, a shelf of
   sprites of each depth and size, and tiles under semi-transparent things. */
#define SHELF 0x382828u /* 0xBBGGRR */
#define BLUE 0xc00000u
#define YELLOW 0x00d0e0u
#define GREEN 0x005000u
#define GLASS 0x0000a0u /* the semi-transparent panel, red */

static void draw_panel(int semi) {
  int xy[4][2];
  rect_xy(xy, 8, 150, 56, 48);
  quad_t(GP0_QUAD_FT, NEUTRAL, xy, 0, 32, TEX, 32, WARM, PAGE4(0)); /* bricks */
  rect_xy(xy, 68, 150, 56, 48);
  quad_t(GP0_QUAD_FT, NEUTRAL, xy, 0, 0, TEX, 48, CLUT8, PAGE8(0)); /* plasma */
  rect_xy(xy, 128, 150, 56, 48);
  quad_t(GP0_QUAD_FT, NEUTRAL, xy, 0, 0, TEX, 48, 0, PAGE15(0)); /* gradient */

  tile(8, 202, 176, 34, SHELF);
  draw_mode(PAGE4(SEMI_ADD));
  draw_look(BALL, 12, 203, 0);
  draw_look(COIN, 100, 215, 0);
  draw_mode(PAGE8(SEMI_ADD));
  draw_look(GEM, 52, 211, 0);
  draw_look(GEM8, 132, 215, 0);
  sprite(GP0_SPRITE, NEUTRAL, 148, 207, 20, 10, CLUT8, 24, 24); /* a piece of plasma */
  draw_mode(PAGE15(SEMI_ADD));
  draw_look(STAR, 76, 211, 0);
  draw_look(SPARK, 116, 215, 0);

  /* glass (B/2 + F/2 on the chip) over a blue and a yellow tile */
  tile(192, 150, 56, 40, BLUE);
  tile(252, 150, 56, 40, YELLOW);
  draw_mode(PAGE4(SEMI_HALF));
  static const uint32_t glass[4] = {GLASS, GLASS, GLASS, GLASS};
  rect_xy(xy, 204, 162, 92, 16);
  quad_g(semi ? GP0_QUAD_G | GP0_SEMI : GP0_QUAD_G, xy, glass);

  /* an additive ball and bricks at B + F/4 over a green tile */
  tile(192, 194, 116, 42, GREEN);
  draw_mode(PAGE4(SEMI_ADD));
  draw_look(GLOW, 198, 199, semi);
  rect_xy(xy, 240, 198, 60, 32);
  quad_t(semi ? GP0_QUAD_FT | GP0_SEMI : GP0_QUAD_FT, NEUTRAL, xy, 0, 32, TEX, 32, WARM, PAGE4(SEMI_QUART));
}

static void draw_background(void) {
  int xy[4][2];
  static const uint32_t corners[4] = {0x481810u, 0x481048u, 0x383008u, 0x102838u};
  rect_xy(xy, 0, 0, SCREEN_W, SCREEN_H);
  quad_g(GP0_QUAD_G, xy, corners);
}

/* ---- main loop ------------------------------------------------------------------------ */
#define SHIP_SPEED 2
#define CAPTION 0x80f0f0u

static uint32_t pad1[9], pad2[9]; /* 34 bytes each, word aligned */

int main(void) {
  gpu_init();
  vsync_init();
  gpu_display(MODE_H320, 0, 0, SCREEN_W, SCREEN_H);
  texture4();
  texture8();
  texture15();
  text_init(FONT_X, 0, FONT_CLUT_X, CLUT_Y);
  InitPad(pad1, 34, pad2, 34);
  StartPad();

  int ship_x = 152, ship_y = 118, semi = 1, was_down = 0, angle = 0;
  for (int n = 0;; n ^= 1) {
    int top = n * SCREEN_H;
    gp0(gp0_area_tl(0, top));
    gp0(gp0_area_br(SCREEN_W - 1, top + SCREEN_H - 1));
    gp0(gp0_offset(0, top));

    draw_background();
    draw_arena(angle, semi);
    draw_panel(semi);
    draw_mode(PAGE4(SEMI_ADD));
    draw_look(SHIP, ship_x, ship_y, 0);
    const char *caption =
        semi ? "TIXA 2D   ARROWS: SHIP   X: SEMI ON" : "TIXA 2D   ARROWS: SHIP   X: SEMI OFF";
    text_draw((SCREEN_W - text_width(caption)) / 2, 4, CAPTION, caption);
    vsync_wait();
    gp1(GP1_DISPLAY_START(0, top));

    uint32_t buttons = pad_read(pad1);
    if (pad_pressed(buttons, PAD2_LEFT)) ship_x -= SHIP_SPEED;
    if (pad_pressed(buttons, PAD2_RIGHT)) ship_x += SHIP_SPEED;
    if (pad_pressed(buttons, PAD2_UP)) ship_y -= SHIP_SPEED;
    if (pad_pressed(buttons, PAD2_DOWN)) ship_y += SHIP_SPEED;
    ship_x = ship_x < INSIDE_X0 ? INSIDE_X0 : ship_x > INSIDE_X1 - 16 ? INSIDE_X1 - 16 : ship_x;
    ship_y = ship_y < INSIDE_Y0 ? INSIDE_Y0 : ship_y > INSIDE_Y1 - 16 ? INSIDE_Y1 - 16 : ship_y;
    int down = pad_pressed(buttons, PAD2_CROSS);
    if (down && !was_down) semi = !semi;
    was_down = down;
    move_bouncers();
    angle++;
  }
}
