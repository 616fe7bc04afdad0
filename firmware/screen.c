/* The shell's start screen, shown when no program was loaded: a shaded
   background and a framed panel with the firmware's name and how to start a
   program, 320 x 240 at VRAM (0, 0). Drawn once; the display keeps it. */
#include <gpu.h>
#include <text.h>

#include "version.h"

#define SCREEN_W 320
#define SCREEN_H 240
#define FONT_X 640 /* font texture, 32 x 48 pixels, outside the displayed area */
#define FONT_Y 0
#define CLUT_X 640 /* its palette, below it */
#define CLUT_Y 48

#define PANEL_X 32 /* frame, 2 pixels wide, around the title bar and the body */
#define PANEL_Y 72
#define PANEL_W 256
#define PANEL_H 96
#define BAR_H 20

#define SKY_TOP 0x702818 /* 0xBBGGRR */
#define SKY_BOTTOM 0x200804
#define SHADOW 0x100000
#define FRAME 0xe8d8d0
#define BAR 0x2070e0
#define BODY 0x281410
#define TITLE 0xffffff
#define HINT 0xd8c8c0
#define USAGE 0x40d8ff

static void tile(int x, int y, int w, int h, uint32_t color) {
  gp0(gpu_cmd(GP0_TILE, color));
  gp0(gpu_xy(x, y));
  gp0(gpu_xy(w, h));
}

static void centred(int y, uint32_t color, const char *s) {
  text_draw((SCREEN_W - text_width(s)) / 2, y, color, s);
}

void start_screen(void) {
  gpu_init();
  gpu_display(MODE_H320, 0, 0, SCREEN_W, SCREEN_H);

  gp0(gpu_cmd(GP0_QUAD_G, SKY_TOP)); /* corners: top left, top right, bottom left, bottom right */
  gp0(gpu_xy(0, 0));
  gp0(SKY_TOP);
  gp0(gpu_xy(SCREEN_W, 0));
  gp0(SKY_BOTTOM);
  gp0(gpu_xy(0, SCREEN_H));
  gp0(SKY_BOTTOM);
  gp0(gpu_xy(SCREEN_W, SCREEN_H));

  tile(PANEL_X + 4, PANEL_Y + 4, PANEL_W, PANEL_H, SHADOW);
  tile(PANEL_X, PANEL_Y, PANEL_W, PANEL_H, FRAME);
  tile(PANEL_X + 2, PANEL_Y + 2, PANEL_W - 4, BAR_H, BAR);
  tile(PANEL_X + 2, PANEL_Y + 2 + BAR_H, PANEL_W - 4, PANEL_H - 4 - BAR_H, BODY);

  text_init(FONT_X, FONT_Y, CLUT_X, CLUT_Y);
  centred(PANEL_Y + 2 + (BAR_H - TEXT_H) / 2, TITLE, FIRMWARE_NAME " " FIRMWARE_VERSION);
  centred(PANEL_Y + 38, HINT, "No program loaded");
  centred(PANEL_Y + 58, USAGE, "usage: tixa program.exe");
}
