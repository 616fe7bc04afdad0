/* What the boot leaves: the shell and its banner at 0x80030000, and the rest
   of RAM from the end of this program up to its stack untouched (the
   firmware keeps its data below 0x10000). The word at 0x79d9c is skipped:
   the machine counts frames in it. */
#include "check.h"

#define SHELL ((const char *)0x80030000)
#define SHELL_AREA 0x1000
#define FRAME_COUNTER ((uint32_t *)0x80079d9c)
#define STACK_AREA ((uint32_t *)0x801f0000)

static const uint32_t *first_used(const uint32_t *from, const uint32_t *to) {
  for (const uint32_t *p = from; p < to; p++)
    if (*p && p != FRAME_COUNTER) return p;
  return 0;
}

int main(void) {
  static const char banner[] = "Tixa free firmware ";
  int found = 0;
  for (int i = 0; i + (int)sizeof banner < 256 && !found; i++) {
    int k = 0;
    while (k < (int)sizeof banner - 1 && SHELL[i + k] == banner[k]) k++;
    found = k == (int)sizeof banner - 1;
  }
  CHECK("banner in the shell at 0x80030000", found, 1);
  CHECK("shell code at 0x80030000", *(const uint32_t *)SHELL != 0, 1);

  const uint32_t *below = first_used((const uint32_t *)__heap_start, (const uint32_t *)SHELL);
  const uint32_t *above = first_used((const uint32_t *)(SHELL + SHELL_AREA), STACK_AREA);
  CHECK("RAM between this program and 0x80030000: first word in use", below, 0);
  CHECK("RAM above the shell up to the stack: first word in use", above, 0);
  return done("boot");
}
