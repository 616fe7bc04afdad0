/* The register checks of regs.S, seen from C. */
#ifndef TESTS_REGS_H
#define TESTS_REGS_H

#include "check.h"

void syscall_check(uint32_t function, uint32_t *after);
void interrupt_check(uint32_t *after);
uint32_t jump_check(uint32_t *buf, uint32_t *after);
uint32_t get_sr(void);
void set_sr(uint32_t sr);

/* bios_a0/b0/c0 with v0 = 0x5a5a5a5a first, so a call that leaves v0 alone shows. */
uint32_t call_a0(uint32_t function, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t call_b0(uint32_t function, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t call_c0(uint32_t function, uint32_t a, uint32_t b, uint32_t c, uint32_t d);

#define AT 1
#define V0 2
#define A0 4
#define K0 26
#define K1 27
#define HI 32
#define LO 33

static inline uint32_t pattern(int n) { return (uint32_t)(0x5a00 + n) << 16 | n; }

/* Checks every register but r0, k0, k1 and those the caller names in skip
   (a bit per register) against its pattern; at must have been bumped once. */
static inline void check_registers(const char *what, const uint32_t *after, uint64_t skip) {
  uint32_t changed = 0, hilo = 0;
  for (int n = 1; n < 32; n++) {
    if (n == K0 || n == K1 || (skip >> n & 1)) continue;
    if (after[n] != pattern(n) + (n == AT)) changed |= 1u << n;
  }
  if (after[HI] != pattern(HI)) hilo |= 1;
  if (after[LO] != pattern(LO)) hilo |= 2;
  CHECK(what, changed, 0);
  CHECK(what, hilo, 0);
}

#endif
