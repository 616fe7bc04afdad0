/* An undefined instruction is reported and the program goes on: it is no
   crash, and the run ends normally, without a crash report. The instruction
   is data, called as code: the instruction check of the program's text
   (TEST.mips1) would refuse it there. */
#include <stdint.h>
#include <stdio.h>

static uint32_t code[] = {
    0x4c000000, /* op 0x13: no such instruction */
    0x03e00008, /* jr ra */
    0x00000000, /* nop */
};

int main(void) {
  ((void (*)(void))code)();
  printf("went on\n");
  return 0;
}
