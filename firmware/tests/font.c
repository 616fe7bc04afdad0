/* What text_init leaves in VRAM, read back through GP0 0xC0: the palette
   (entry 0 0x0000, transparent; entry 1 white 0x7fff; the rest 0) and the
   font, glyph g (character 32 + g) at pixel (2 * (g % 16), 8 * (g / 16)) of
   the texture, one pixel row a glyph row of 8 texels of 4 bits, the leftmost
   in the lowest nibble, 1 where the pixel is set. */
#include <gpu.h>
#include <text.h>

#include "check.h"

#define TX 128
#define TY 256
#define CX 64
#define CY 300

static uint32_t rows[8]; /* a glyph: 2 x 8 pixels, one word a row */

static void glyph(int g) { gpu_store_image(TX + g % 16 * 2, TY + g / 16 * 8, 2, 8, rows); }

int main(void) {
  uint32_t palette[8];
  gpu_init();
  text_init(TX, TY, CX, CY);

  gpu_store_image(CX, CY, 16, 1, palette);
  CHECK("palette entries 0 (low half) and 1", palette[0], 0x7fff0000);
  for (int i = 1; i < 8; i++) CHECK("palette entries 2-15", palette[i], 0);

  glyph('H' - 32); /* .#...#.. in rows 0-2 and 4-6, .#####.. in row 3 */
  CHECK("'H' row 0", rows[0], 0x00100010);
  CHECK("'H' row 3", rows[3], 0x00111110);
  CHECK("'H' row 6", rows[6], 0x00100010);
  CHECK("'H' row 7", rows[7], 0);
  glyph('!' - 32); /* ...#.... in rows 0-4 and 6 */
  CHECK("'!' row 0", rows[0], 0x00001000);
  CHECK("'!' row 5", rows[5], 0);
  CHECK("'!' row 6", rows[6], 0x00001000);
  glyph('_' - 32); /* the last of the fourth glyph row: all of its row 7 */
  CHECK("'_' row 6", rows[6], 0);
  CHECK("'_' row 7", rows[7], 0x11111111);
  glyph('~' - 32); /* the last glyph: ..##..#. in row 3, .#..##.. in row 4 */
  CHECK("'~' row 2", rows[2], 0);
  CHECK("'~' row 3", rows[3], 0x01001100);
  CHECK("'~' row 4", rows[4], 0x00110010);
  return done("font");
}
