/* The vertical-blank counter advances once per frame from 0, and vsync_wait
   returns at each new frame. */
#include <bios.h>
#include <vsync.h>

int main(void) {
  vsync_init();
  uint32_t start = vsync_count();
  printf("start %u\n", start);
  for (int i = 0; i < 4; i++) {
    vsync_wait();
    printf("frame %u\n", vsync_count() - start);
  }
  /* a short computation stays inside one frame */
  uint32_t before = vsync_count();
  volatile uint32_t sum = 0;
  for (int i = 0; i < 1000; i++) sum += (uint32_t)i;
  printf("same frame %d\n", vsync_count() == before);
  return 0;
}
