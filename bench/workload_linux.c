// The mixed program of workload.S as a Linux mipsel process, for qemu-mipsel:
// "workload_linux ROUNDS" runs it ROUNDS times from its start (each round the
// same computation, MIXED_PASSES passes) and prints the result word and v0 of
// the last round as two hexadecimal words; 0 rounds only start and end the
// process, whose time the benchmark subtracts.
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>

#define DATA_ADDR 0x10100000u  // where workload.S puts its data when built for Linux
#define PASSES 100u            // bench.cpp's MIXED_PASSES

unsigned workload_mixed(unsigned passes);

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: workload_linux ROUNDS\n");
    return 2;
  }
  long rounds = strtol(argv[1], NULL, 10);
  void *data =
      mmap((void *)DATA_ADDR, 0x1000, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (data == MAP_FAILED) {
    perror("workload_linux: mmap");
    return 1;
  }
  unsigned v0 = 0;
  for (long r = 0; r < rounds; r++) v0 = workload_mixed(PASSES);
  printf("%08x %08x\n", rounds ? ((volatile unsigned *)data)[0x800 / 4] : 0u, v0);
  return 0;
}
