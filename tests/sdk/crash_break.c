/* BREAK in a function without a frame of its own: tixa ends the run with
   status 4; the crash report takes the caller from the return address. */
#include <stdio.h>

__attribute__((noinline)) void break_here(void) {
  __asm__ volatile("nop");
  __asm__ volatile("break 5"); /* marker: break */
}

int main(void) {
  break_here(); /* marker: call break_here */
  printf("not reached\n");
  return 0;
}
