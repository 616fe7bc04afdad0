/* The program of the debugger's fault tests (tests/gdb): the word mode,
   which a test sets before the program runs, picks what goes wrong; with
   mode 0 nothing does. Each mode then prints its result and the program
   ends. */
#include <hw.h>
#include <stdint.h>
#include <stdio.h>

volatile int mode;
int value = 5;                          /* what a mended read reads */
uint32_t ot[4];                         /* cleared by DMA in mode 7 */
int *volatile wild = (int *)0x70000000; /* nothing is mapped there */

int bad_read(const int *p);
int delay_read(const int *p);
int trap(void);
int gpu_word(uint32_t w);
int run_word(uint32_t w);

/* The ordering-table clear: each entry gets the address of the one below. */
static void clear_table(void) {
  DMA_DPCR |= DPCR_OTC;
  DMA_OTC_MADR = (uint32_t)&ot[3];
  DMA_OTC_BCR = 4;
  DMA_OTC_CHCR = CHCR_OTC;
}

int main(void) {
  int r = 0;
  switch (mode) {
    case 0: r = value; break;
    case 1: r = bad_read(wild); break;
    case 2: r = delay_read(wild); break;
    case 3: r = trap(); break;
    case 4: r = run_word(0x4c000000); break; /* COP3: this CPU has none */
    case 5: r = run_word(0x4a00003f); break; /* an unknown GTE command */
    case 6: r = gpu_word(0x10000000); break; /* GP0 command 0x10: none */
    case 7:
      clear_table();
      r = *wild; /* the bad read in C */
      break;
  }
  printf("mode %d result %d\n", mode, r);
  return 0;
}
