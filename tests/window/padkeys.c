/* Opens a 320x240 window, sets up the pad buffer with InitPad (PAD_OLD:
   InitPadOld), prints "shown", then once a frame prints the pad word
   whenever it changes. */
#include <bios.h>
#include <gpu.h>
#include <pad.h>
#include <vsync.h>

static uint32_t buffers[2][9];

int main(void) {
  gpu_init();
  vsync_init();
#ifdef PAD_OLD
  InitPadOld(0, buffers[0]);
#else
  InitPad(buffers[0], 0x22, buffers[1], 0x22);
  StartPad();
#endif
  gpu_fill(0, 0, 320, 240, gpu_color(0, 0, 96));
  gpu_display(MODE_H320, 0, 0, 320, 240);
  printf("shown\n");
  uint32_t last = 0;
  for (;;) {
    vsync_wait();
    uint32_t now = pad_read(buffers[0]);
    if (now != last) printf("pad %08x\n", now);
    last = now;
  }
}
