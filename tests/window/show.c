/* Uploads the test picture (pattern.h) to the whole VRAM by GP0 image
   transfers, selects the display origin (DX, DY) and the display mode MODE
   (then MODE2 when given), prints "shown" and runs until the emulator stops
   it. With EVERY_FRAME it keeps sending MODE again; with no MODE it never
   sets a display mode. With FRAMES it sets up the pad (InitPad) and prints
   "frame N pad WORD" once a frame, N counting from 1; MODE2 then comes at
   the first frame that sees a button down, not at once. Built through a wrapper that defines these. */
#include <bios.h>
#include <gpu.h>
#ifdef FRAMES
#include <pad.h>
#include <vsync.h>
static uint32_t buffers[2][9];
#endif

#include "pattern.h"

int main(void) {
  gpu_init();
  for (unsigned y = 0; y < 512; y++) {
    gp0(GP0_TO_VRAM << 24);
    gp0(gpu_xy(0, (int)y));
    gp0(gpu_xy(1024, 1));
    for (unsigned x = 0; x < 1024; x += 2) gp0(pattern_pixel(x, y) | pattern_pixel(x + 1, y) << 16);
    gp1(GP1_DMA_DIRECTION(2)); /* GP0 takes commands again */
  }
  gp1(GP1_DISPLAY_START(DX, DY));
#ifdef MODE
  gp1(GP1_DISPLAY_MODE(MODE));
#endif
#if defined(MODE2) && !defined(FRAMES)
  gp1(GP1_DISPLAY_MODE(MODE2));
#endif
  printf("shown\n");
#ifdef FRAMES
  vsync_init();
  InitPad(buffers[0], 0x22, buffers[1], 0x22);
  StartPad();
  for (unsigned n = 1;; n++) {
    vsync_wait();
    uint32_t pad = pad_read(buffers[0]);
    printf("frame %u pad %08x\n", n, pad);
#ifdef MODE2
    if (pad != 0xffffffff) gp1(GP1_DISPLAY_MODE(MODE2));
#endif
  }
#endif
  for (;;) {
#if defined(EVERY_FRAME) && defined(MODE)
    gp1(GP1_DISPLAY_MODE(MODE));
#endif
  }
}
