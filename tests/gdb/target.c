/* The program the debugger tests run (tests/gdb): a function with a local
   kept in memory, a global struct, a loop in assembly whose branch back is
   taken (countdown.S), a firmware call that Tixa answers (TestEvent), a
   word a test sets to keep the program in a loop while it interrupts it, and
   a wait for the next frame, which ends only when frames go on. */
#include <bios.h>
#include <stdint.h>
#include <stdio.h>

#define FRAME_COUNTER ((volatile uint32_t *)0x80079d9c) /* the machine adds 1 every frame */

struct point {
  int x, y;
  const char *name;
};
struct point origin = {3, 4, "origin"};
volatile int hold; /* nonzero: main waits in its loop until it is cleared */

int countdown(int n); /* countdown.S */

__attribute__((noinline)) int scale(int n) {
  volatile int total = 0;
  for (int i = 1; i <= n; i++) total += i * origin.x;
  return total; /* the debugger's stop: total */
}

__attribute__((noinline)) void frame_passed(void) { origin.y++; }

int main(void) {
  int sum = scale(10);
  printf("scale %d\n", sum);
  printf("countdown %d\n", countdown(5));
  printf("event %d\n", TestEvent(0));
  while (hold) continue;
  uint32_t now = *FRAME_COUNTER;
  while (*FRAME_COUNTER == now) continue;
  frame_passed();
  printf("%s %d %d\n", origin.name, origin.x, origin.y);
  return 0;
}
