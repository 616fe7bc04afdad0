/* The Mandelbrot set, computed in double precision and drawn by the GPU as
   4 x 4 flat tiles, a row of tiles at a time (the row's packets linked into
   a one-entry ordering table and sent by DMA), so that the picture grows
   down the screen. The console has no floating-point unit: every double
   operation here is a call into the SDK's soft-float runtime, and the first
   picture takes about 400 frames (the program prints how many). The band
   at the top gives the view's centre and zoom. The arrows move the view by
   a quarter of the picture, x (cross) zooms in two times and e (circle)
   zooms out; each move starts the picture again. */
#include <bios.h>
#include <gpu.h>
#include <math.h>
#include <pad.h>
#include <stdio.h>
#include <text.h>
#include <vsync.h>

#define SCREEN_W 320
#define SCREEN_H 240
#define BAND_H 16 /* the caption's band, above the picture */
#define PIC_Y BAND_H
#define PIC_H (SCREEN_H - BAND_H)
#define CELL 4 /* pixels a tile side */
#define COLS (SCREEN_W / CELL)
#define ROWS (PIC_H / CELL)
/* Each tile shows the point at its top-left pixel; the view's centre is at
   the top-left pixel of tile (COLS / 2, ROWS / 2). */
#define CENTRE_X (COLS / 2 * CELL)
#define CENTRE_Y (PIC_Y + ROWS / 2 * CELL)

#define MAX_ITER 48        /* escape counts 1 to MAX_ITER - 1; MAX_ITER: taken to be in the set */
#define HUES 24            /* the palette goes round every 24 counts */
#define SCALE0 (5.0 / 512) /* units a pixel at zoom 1: 3.125 across the picture */
#define MAX_ZOOM 1048576.0

#define FONT_X 512 /* the font's texture page, its palette below the screen */
#define FONT_CLUT_X 0
#define FONT_CLUT_Y 480
#define BAND_COLOUR 0x402010u /* 0xBBGGRR */
#define CAPTION_COLOUR 0xf0f0f0u

static uint32_t palette[MAX_ITER + 1];

/* A ring of colours over the escape counts: red, green and blue as cosines
   a third of a turn apart, red brightest at count 0, green at 8, blue at
   16. The set itself is black. */
static void make_palette(void) {
  const double turn = 6.28318530717958647692;
  for (int n = 0; n < MAX_ITER; n++) {
    double t = turn * (n % HUES) / HUES;
    double r = 127.5 + 127.5 * cos(t), g = 127.5 + 127.5 * cos(t - turn / 3),
           b = 127.5 + 127.5 * cos(t + turn / 3);
    palette[n] = gpu_color((uint32_t)r, (uint32_t)g, (uint32_t)b);
  }
  palette[MAX_ITER] = 0;
}

/* The n of the first z_n = z_{n-1}^2 + c (z_0 = 0) outside the circle of
   radius 2, or MAX_ITER if z_1 to z_{MAX_ITER - 1} all lie in it. */
static int escape(double cr, double ci) {
  double zr = 0.0, zi = 0.0;
  for (int n = 0; n < MAX_ITER; n++) {
    double zr2 = zr * zr, zi2 = zi * zi;
    if (zr2 + zi2 > 4.0) return n;
    double zri = zr * zi;
    zi = zri + zri + ci;
    zr = zr2 - zi2 + cr;
  }
  return MAX_ITER;
}

/* ---- the view ------------------------------------------------------------------------ */
typedef struct {
  double x, y; /* the centre */
  double zoom;
} view;

static double scale(const view *v) { return SCALE0 / v->zoom; } /* units a pixel */

static char caption[64];

/* "-0.750+0.000i  zoom 1": as many decimals as a pixel needs. */
static void draw_caption(const view *v) {
  int decimals = 3;
  for (double z = v->zoom; z >= 10; z /= 10) decimals++;
  snprintf(caption, sizeof caption, "%.*f%+.*fi  zoom %.0f", decimals, v->x, decimals, v->y, v->zoom);
  gpu_fill(0, 0, SCREEN_W, BAND_H, BAND_COLOUR);
  text_draw((SCREEN_W - text_width(caption)) / 2, (BAND_H - TEXT_H) / 2 + 1, CAPTION_COLOUR, caption);
}

/* ---- drawing --------------------------------------------------------------------------- */
static uint32_t ot[1];
static gpu_tile tiles[COLS];

/* Computes and draws row `row` of tiles. */
static void draw_row(const view *v, int row) {
  const double s = scale(v);
  const int y = PIC_Y + row * CELL;
  const double ci = v->y - (y - CENTRE_Y) * s; /* up the screen is up the imaginary axis */
  ot_clear(ot, 1);
  for (int col = 0; col < COLS; col++) {
    const int x = col * CELL;
    gpu_tile *t = &tiles[col];
    t->color = gpu_cmd(GP0_TILE, palette[escape(v->x + (x - CENTRE_X) * s, ci)]);
    t->xy = gpu_xy(x, y);
    t->wh = gpu_xy(CELL, CELL);
    ot_add(ot, 0, t);
  }
  ot_draw(ot, 1);
}

/* ---- the pad --------------------------------------------------------------------------- */
static uint32_t pad1[9], pad2[9]; /* 34 bytes each, word aligned */
static uint32_t buttons;          /* the last state read, a 0 bit for a pressed button */

/* The buttons pressed since the last look. */
static uint32_t presses(void) {
  uint32_t now = pad_read(pad1), pressed = buttons & ~now;
  buttons = now;
  return pressed;
}

/* Moves the view for the buttons in `pressed`; non-zero if it moved. */
static int steer(view *v, uint32_t pressed) {
  const view old = *v;
  const double s = scale(v);
  if (pressed & PAD2_LEFT) v->x -= SCREEN_W / 4 * s;
  if (pressed & PAD2_RIGHT) v->x += SCREEN_W / 4 * s;
  if (pressed & PAD2_UP) v->y += PIC_H / 4 * s;
  if (pressed & PAD2_DOWN) v->y -= PIC_H / 4 * s;
  if (pressed & PAD2_CROSS && v->zoom < MAX_ZOOM) v->zoom *= 2;
  if (pressed & PAD2_CIRCLE && v->zoom > 1) v->zoom /= 2;
  return v->x != old.x || v->y != old.y || v->zoom != old.zoom;
}

int main(void) {
  gpu_init();
  vsync_init();
  gpu_display(MODE_H320, 0, 0, SCREEN_W, SCREEN_H);
  text_init(FONT_X, 0, FONT_CLUT_X, FONT_CLUT_Y);
  for (int i = 0; i < 9; i++) pad1[i] = pad2[i] = 0xffffffffu; /* nothing pressed until the first update */
  InitPad(pad1, 34, pad2, 34);
  StartPad();
  buttons = pad_read(pad1);
  make_palette();

  view v = {-0.75, 0.0, 1.0};
  int first = 1;
  for (;;) {
    draw_caption(&v);
    gpu_fill(0, PIC_Y, SCREEN_W, PIC_H, 0);
    const uint32_t start = vsync_count();
    int row = 0;
    while (row < ROWS) {
      draw_row(&v, row++);
      if (steer(&v, presses())) break;
    }
    if (row < ROWS) continue; /* moved: start again */
    if (first) printf("first picture drawn in %u frames\n", (unsigned)(vsync_count() - start));
    first = 0;
    do vsync_wait();
    while (!steer(&v, presses()));
  }
}
