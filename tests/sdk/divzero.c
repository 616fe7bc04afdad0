/* A 64-bit division by zero stops the program at the runtime's BREAK 7
   (tixa ends the run with status 4), after the DIVU by zero that the check
   follows, which the machine reports ("caca"). */
#include <stdint.h>
#include <stdio.h>

__attribute__((noipa)) static uint64_t divide(uint64_t a, uint64_t b) { return a / b; /* marker: divide */ }

int main(void) {
  printf("64-bit division by zero:\n");
  printf("not reached: %llu\n", (unsigned long long)divide(1, 0)); /* marker: call divide */
  return 0;
}
