/* A GPU error: GP0 command 0x03, which the GPU does not have, after a NOP
   packet that ends whatever packet was pending. tixa ends the run with its
   message and status 6, at the store that sent it. */
#include <stdint.h>
#include <stdio.h>

__attribute__((noinline)) void gpu_here(uint32_t command) {
  volatile uint32_t *gp0 = (volatile uint32_t *)0x1f801810;
  *gp0 = 0;
  *gp0 = command; /* marker: store */
}

int main(void) {
  gpu_here(0x03000000); /* marker: call gpu_here */
  printf("not reached\n");
  return 0;
}
