/* A GTE error: MVMVA with the matrix field 3, which selects no matrix. tixa
   ends the run with its message and status 5. (The low bits say MVMVA to the
   instruction check; the machine selects it by bits 21-25.) */
#include <stdio.h>

__attribute__((noinline)) void gte_here(void) {
  __asm__ volatile("nop");
  __asm__ volatile(".word 0x4a460012"); /* marker: mvmva */
}

int main(void) {
  gte_here(); /* marker: call gte_here */
  printf("not reached\n");
  return 0;
}
