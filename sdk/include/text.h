/* Text in an 8 x 8 font for ASCII 32-126, drawn as one 8 x 8 sprite per
   character straight through GP0 (no BIOS calls, so the firmware uses it too).

   The font is a 4-bit texture of 16 x 6 glyphs, 32 x 48 pixels of VRAM, with
   a 16-entry palette: entry 0 transparent, entry 1 white. Glyphs stand in
   columns 1-5 and rows 0-6 of their cell (descenders and '_' in row 7), so
   text set at 8-pixel steps keeps a gap between letters and lines. */
#ifndef CONSOLE_TEXT_H
#define CONSOLE_TEXT_H

#include <stdint.h>

#define TEXT_W 8 /* cell width and height in pixels */
#define TEXT_H 8

/* Uploads the font to VRAM at (tx, ty), tx a multiple of 64 and ty 0 or 256
   (a texture page's corner; not page 0, 0, whose draw-mode word Tixa takes as
   keeping the page in use), and its palette to (cx, cy), cx a multiple of 16.
   Call after gpu_init, before text_draw. */
void text_init(int tx, int ty, int cx, int cy);

/* Draws s at (x, y) of the drawing area (the drawing offset is added) in
   colour 0xBBGGRR: the glyphs' white (248 a channel) is modulated by the
   colour times 128/248, 128 being 1.0, so the text comes out in that colour.
   '\n' goes back to x on the next line; other bytes outside 32-126 leave a
   blank cell. Sets the draw mode (GP0 0xE1) to the font's texture page and
   leaves it so. */
void text_draw(int x, int y, uint32_t color, const char *s);

/* Width in pixels of the longest line of s as text_draw sets it. */
int text_width(const char *s);

#endif
