/* A lit, textured die turning in 3D. The geometry engine rotates and
   projects its corners (RTPT, RTPS), drops the faces turned away (NCLIP),
   gives each face its depth in the ordering table (AVSZ4) and lights it from
   its normal (NCCS); the faces go out as textured Gouraud quadrangles by
   linked-list DMA into one of two 320 x 240 buffers, swapped every frame.
   The arrow keys turn the die on top of its own spin. */
#include <bios.h>
#include <gpu.h>
#include <gte.h>
#include <pad.h>
#include <text.h>
#include <vsync.h>

/* ---- fixed-point sine: 1024 steps to the turn, 4096 = 1.0 ---------------------------- */
#define TURN 1024
#define QUARTER (TURN / 4)

static int16_t sine[QUARTER + 1];

/* sin x = x(1 - x²/6(1 - x²/20(1 - x²/42(1 - x²/72)))), 2^14 = 1.0, x up to pi/2 */
static void sine_init(void) {
  for (int i = 0; i <= QUARTER; i++) {
    int32_t x = i * 25736 / QUARTER; /* pi/2 x 2^14 */
    int32_t x2 = x * x >> 14;
    int32_t t = 16384 - x2 / 72;
    t = 16384 - x2 * t / (42 << 14);
    t = 16384 - x2 * t / (20 << 14);
    t = 16384 - x2 * t / (6 << 14);
    int32_t s = ((x * t >> 14) + 2) >> 2;
    sine[i] = (int16_t)(s > 4096 ? 4096 : s);
  }
}

static int isin(int a) {
  a &= TURN - 1;
  if (a < QUARTER) return sine[a];
  if (a < 2 * QUARTER) return sine[2 * QUARTER - a];
  if (a < 3 * QUARTER) return -sine[a - 2 * QUARTER];
  return -sine[TURN - a];
}
static int icos(int a) { return isin(a + QUARTER); }

/* ---- the die ------------------------------------------------------------------------ */
#define SIDE 80 /* half the edge */

/* corner n: x, y, z negative or positive by bits 0, 1, 2 of n */
static int corner(int n, int bit) { return n >> bit & 1 ? SIDE : -SIDE; }

/* Corners of each face seen from outside: top left, top right, bottom left,
   bottom right (screen y grows downward, z away from the viewer). */
static const uint8_t faces[6][4] = {
    {0, 1, 2, 3}, /* -z */
    {5, 4, 7, 6}, /* +z */
    {4, 0, 6, 2}, /* -x */
    {1, 5, 3, 7}, /* +x */
    {4, 5, 0, 1}, /* -y */
    {2, 3, 6, 7}, /* +y */
};
static const int16_t normals[6][3] = {
    {0, 0, -4096}, {0, 0, 4096}, {-4096, 0, 0}, {4096, 0, 0}, {0, -4096, 0}, {0, 4096, 0},
};
static const uint8_t pips[6] = {1, 6, 2, 5, 3, 4}; /* opposite faces add up to 7 */

/* ---- VRAM layout -------------------------------------------------------------------- */
#define BUF_H 240      /* buffer b at (0, b x 240) */
#define TEX_X 640      /* 4-bit page: face f at u = (f % 4) x 64, v = (f / 4) x 64 */
#define TEX_SIZE 64    /* texels a side */
#define CLUT_Y 480     /* face f's palette at (f x 16, 480), below both buffers */
#define FONT_X 704     /* the font's page */
#define FONT_CLUT_X 96 /* and its palette, on line CLUT_Y */

#define BACKGROUND 0x402010u /* 0xBBGGRR */
#define TEXT_COLOUR 0x60f0ffu
#define TEXT_Y (BUF_H - 2 * TEXT_H)

static const char title[] = "TIXA 3D DEMO - ARROWS TURN THE CUBE";

/* ---- textures: a checkerboard with a border and the face's pips --------------------- */
enum { TX_LIGHT = 1, TX_DARK, TX_BORDER, TX_PIP };

static const uint8_t pip_at[7][6][2] = {
    /* pip centres in 16-texel steps: 1 = 16, 2 = 32, 3 = 48 */
    {{0}},
    {{2, 2}},
    {{1, 1}, {3, 3}},
    {{1, 1}, {2, 2}, {3, 3}},
    {{1, 1}, {3, 1}, {1, 3}, {3, 3}},
    {{1, 1}, {3, 1}, {2, 2}, {1, 3}, {3, 3}},
    {{1, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {3, 3}},
};

/* Face colours 0xBBGGRR (light squares); the dark squares are half of them. */
static const uint32_t hues[6] = {0x3030e0, 0xe0e030, 0x30e030, 0xe030e0, 0x30e0e0, 0x2090f0};

static uint16_t rgb15(uint32_t c) { /* 0xBBGGRR to a console pixel */
  return (uint16_t)((c >> 3 & 0x1f) | (c >> 11 & 0x1f) << 5 | (c >> 19 & 0x1f) << 10);
}

static uint8_t texels[TEX_SIZE][TEX_SIZE];
static uint32_t packed[TEX_SIZE * TEX_SIZE / 8]; /* 8 texels a word, lowest nibble first */
static uint32_t clut[8];                         /* 16 entries */

static void texture_upload(int f) {
  for (int v = 0; v < TEX_SIZE; v++)
    for (int u = 0; u < TEX_SIZE; u++) {
      int edge = u < 3 || v < 3 || u >= TEX_SIZE - 3 || v >= TEX_SIZE - 3;
      texels[v][u] = edge ? TX_BORDER : ((u >> 3 ^ v >> 3) & 1) ? TX_DARK : TX_LIGHT;
    }
  for (int p = 0; p < pips[f]; p++) {
    int cu = pip_at[pips[f]][p][0] * 16, cv = pip_at[pips[f]][p][1] * 16;
    for (int dv = -6; dv <= 6; dv++)
      for (int du = -6; du <= 6; du++)
        if (du * du + dv * dv <= 36) texels[cv + dv][cu + du] = TX_PIP;
  }
  const uint8_t *t = &texels[0][0];
  for (int w = 0; w < TEX_SIZE * TEX_SIZE / 8; w++, t += 8) {
    uint32_t word = 0;
    for (int i = 7; i >= 0; i--) word = word << 4 | t[i];
    packed[w] = word;
  }
  gpu_load_image_dma(TEX_X + (f % 4) * TEX_SIZE / 4, (f / 4) * TEX_SIZE, TEX_SIZE / 4, TEX_SIZE, packed);

  /* Black palette entries are transparent in textured polygons: none here. */
  uint16_t entry[16];
  for (int i = 0; i < 16; i++) entry[i] = 0x0421; /* dark grey */
  entry[TX_LIGHT] = rgb15(hues[f]);
  entry[TX_DARK] = rgb15(hues[f] >> 1 & 0x7f7f7f);
  entry[TX_BORDER] = rgb15(0xf0f0f0);
  entry[TX_PIP] = rgb15(0x202020);
  for (int i = 0; i < 8; i++) clut[i] = entry[2 * i] | (uint32_t)entry[2 * i + 1] << 16;
  gpu_load_image(f * 16, CLUT_Y, 16, 1, clut);
}

/* ---- the geometry engine ------------------------------------------------------------- */
#define DISTANCE 450 /* centre of the die from the eye */
#define PROJECTION 300
#define OT_LEN 256 /* entry OT_LEN - 1 holds the background fill, drawn first */

/* Light from the upper left, in front: a unit vector in camera space. */
static const int16_t light_dir[3] = {-2365, -2365, -2365};

static void gte_setup(void) {
  gte_enable();
  gte_set_screen(160, 120, PROJECTION);
  gte_set_translation(0, 0, DISTANCE);
  gte_set_zsf(0, 256); /* OTZ = the four depths' sum / 16 */
  /* Light 1 only, warm white; lights 2 and 3 are off. */
  static const int16_t colour[3][3] = {{3072, 0, 0}, {2900, 0, 0}, {2600, 0, 0}};
  gte_set_color_matrix(colour);
  gte_set_background(1, 1, 1);      /* this engine adds 4096 x BK: the ambient light is 1.0 */
  gte_write(GTE_RGBC, 0x3c484848u); /* face colour (72, 72, 72) and the packet's command byte */
}

/* Rotation about x by ax after y by ay; the light turned back into the die's
   own frame (light row = L x R, one column of R at a time through MVMVA), so
   that NCCS can take the face normals as they are. */
static void set_angles(int ax, int ay) {
  int sa = isin(ax), ca = icos(ax), sb = isin(ay), cb = icos(ay);
  int16_t r[3][3] = {
      {cb, 0, sb},
      {sa * sb >> 12, ca, -sa * cb >> 12},
      {-ca * sb >> 12, sa, ca * cb >> 12},
  };
  gte_set_rotation(r);

  int16_t l[3][3] = {{light_dir[0], light_dir[1], light_dir[2]}};
  gte_set_light(l);
  int16_t lr[3][3] = {{0}};
  for (int j = 0; j < 3; j++) {
    gte_load_v0(r[0][j], r[1][j], r[2][j]);
    gte_mvmva(1, 1, 0, 3, 0); /* IR = light x V0 >> 12 */
    lr[0][j] = (int16_t)gte_read(GTE_IR1);
  }
  gte_set_light(lr);
}

/* ---- frames ---------------------------------------------------------------------------- */
typedef struct {
  uint32_t ot[OT_LEN];
  gpu_quad_gt quad[6];
  gpu_tile fill;
} frame;
static frame frames[2];

static void load_corner(int slot, int n) {
  int16_t x = (int16_t)corner(n, 0), y = (int16_t)corner(n, 1), z = (int16_t)corner(n, 2);
  if (slot == 0) gte_load_v0(x, y, z);
  if (slot == 1) gte_load_v1(x, y, z);
  if (slot == 2) gte_load_v2(x, y, z);
}

/* Projects, culls, sorts and lights the faces into fr's table. */
static void build(frame *fr) {
  const uint32_t tpage = gpu_tpage(TEX_X, 0, 0, TEX_4BIT);
  for (int f = 0; f < 6; f++) {
    const uint8_t *c = faces[f];
    load_corner(0, c[0]);
    load_corner(1, c[1]);
    load_corner(2, c[2]);
    gte_rtpt();
    gte_nclip();
    if ((int32_t)gte_read(GTE_MAC0) <= 0) continue; /* turned away: anticlockwise on screen */
    gpu_quad_gt *q = &fr->quad[f];
    q->v0 = gte_read(GTE_SXY0);
    q->v1 = gte_read(GTE_SXY1);
    q->v2 = gte_read(GTE_SXY2);
    load_corner(0, c[3]);
    gte_rtps();
    q->v3 = gte_read(GTE_SXY2);
    gte_avsz4();
    uint32_t z = gte_read(GTE_OTZ);
    if (z >= OT_LEN - 1) z = OT_LEN - 2;

    gte_load_v0(normals[f][0], normals[f][1], normals[f][2]);
    gte_nccs();
    uint32_t lit = gte_read(GTE_RGB2); /* command byte 0x3C from RGBC */
    q->c0 = lit;
    q->c1 = q->c2 = q->c3 = lit & 0xffffff;

    uint32_t u = (uint32_t)(f % 4) * TEX_SIZE, v = (uint32_t)(f / 4) * TEX_SIZE, e = TEX_SIZE - 1;
    q->t0 = gpu_uv(u, v, gpu_clut(f * 16, CLUT_Y));
    q->t1 = gpu_uv(u + e, v, tpage);
    q->t2 = gpu_uv(u, v + e, 0);
    q->t3 = gpu_uv(u + e, v + e, 0);
    ot_add(fr->ot, z, q);
  }
}

static uint32_t pad1[9], pad2[9]; /* 34 bytes each, word aligned */

int main(void) {
  gpu_init();
  vsync_init();
  gpu_display(MODE_H320, 0, 0, 320, BUF_H);
  sine_init();
  for (int f = 0; f < 6; f++) texture_upload(f);
  text_init(FONT_X, 0, FONT_CLUT_X, CLUT_Y);
  const int title_x = (320 - text_width(title)) / 2;
  gte_setup();
  InitPad(pad1, 34, pad2, 34);
  StartPad();

  int ax = 40, ay = 0;
  for (int n = 0;; n ^= 1) {
    frame *fr = &frames[n];
    int top = n * BUF_H;

    uint32_t buttons = pad_read(pad1);
    ax += 2 + (pad_pressed(buttons, PAD2_DOWN) ? 8 : 0) - (pad_pressed(buttons, PAD2_UP) ? 8 : 0);
    ay += 3 + (pad_pressed(buttons, PAD2_LEFT) ? 8 : 0) - (pad_pressed(buttons, PAD2_RIGHT) ? 8 : 0);
    ax &= TURN - 1;
    ay &= TURN - 1;
    set_angles(ax, ay);

    ot_clear(fr->ot, OT_LEN);
    fr->fill.color = gpu_cmd(GP0_FILL, BACKGROUND);
    fr->fill.xy = gpu_xy(0, top);
    fr->fill.wh = gpu_xy(320, BUF_H);
    ot_add(fr->ot, OT_LEN - 1, &fr->fill);
    build(fr);

    gp0(gp0_area_tl(0, top));
    gp0(gp0_area_br(319, top + BUF_H - 1));
    gp0(gp0_offset(0, top));
    ot_draw(fr->ot, OT_LEN);
    text_draw(title_x, TEXT_Y, TEXT_COLOUR, title);

    vsync_wait();
    gp1(GP1_DISPLAY_START(0, top));
  }
}
