/* BREAK in code that the program placed in its data: no function or line of
   the ELF file describes it, and the backtrace stops there. */
#include <stdint.h>
#include <stdio.h>

static uint32_t code[] = {
    0x0000000d, /* break */
    0x03e00008, /* jr ra */
    0x00000000, /* nop */
};

int main(void) {
  ((void (*)(void))code)();
  printf("not reached\n");
  return 0;
}
