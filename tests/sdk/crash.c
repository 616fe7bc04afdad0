/* A read through a pointer to an unmapped address, two calls deep: tixa ends
   the run with its message and status 3, and the crash report names the
   function, the line and the callers (tests/cli/crash_test.cpp finds the
   lines by the markers). */
#include <stdio.h>

__attribute__((noinline)) int crash_here(volatile int *p) {
  int v = *p; /* marker: read */
  return v + 1;
}

__attribute__((noinline)) int outer(int n) {
  volatile int *p = (volatile int *)(0x70000000 + n);
  int v = crash_here(p); /* marker: call crash_here */
  return v * 3;
}

int main(void) {
  int v = outer(0); /* marker: call outer */
  printf("not reached: %d\n", v);
  return 0;
}
