/* Text through the SDK's font on a blue screen: "H\nH" in white at (16, 16),
   "H" in 0x2080E0 at (40, 16), "!~_" in white at (64, 16), and the whole
   character set in white from (16, 64), 32 characters a line. Another
   texture page is selected first, which text_draw must replace with the
   font's; the font sits in the lower half of VRAM. */
#include <gpu.h>
#include <text.h>

int main(void) {
  gpu_init();
  gpu_display(MODE_H320, 0, 0, 320, 240);
  gpu_fill(0, 0, 320, 240, gpu_color(0, 0, 0x80));
  text_init(768, 256, 800, 320);
  gp0(gp0_texpage(gpu_tpage(192, 0, 0, TEX_15BIT)));

  text_draw(16, 16, 0xffffff, "H\nH");
  text_draw(40, 16, 0x2080e0, "H");
  text_draw(64, 16, 0xffffff, "!~_");
  text_draw(16, 64, 0xffffff,
            " !\"#$%&'()*+,-./0123456789:;<=>?\n"
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_\n"
            "`abcdefghijklmnopqrstuvwxyz{|}~");
  for (;;) {
  }
}
