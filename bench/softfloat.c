/* Soft-float operations in loops (softfloat.h), for the console and the
   host alike. The operands are drawn once by sf_init() from a linear
   congruential generator and built from their bits with integer operations
   alone, so that filling the tables costs no floating-point work; each loop
   walks its tables 64 entries round and adds every result's bits into the
   sum it returns. The loops are kept whole (noipa): what the caller passes
   or does with the sum changes nothing in them.

   Operands: floats and doubles of either sign with magnitudes in
   [2^-16, 2^16) (the b tables positive: divisors and square roots), so
   that no result is a NaN or an infinity and every conversion to int fits;
   ints over [-2^29, 2^29), and divisors odd (never zero) and under 2^15 in
   magnitude.

   As a program (without SOFTFLOAT_NO_MAIN) it prints every loop's sum for
   1000 operations, on the console and on the host, to be compared line by
   line. */
#include "softfloat.h"

#include <math.h>

#define NOIPA __attribute__((noipa))
#define MASK 63

static float fa[MASK + 1], fb[MASK + 1];
static double da[MASK + 1], db[MASK + 1];
static int32_t ia[MASK + 1], ib[MASK + 1];

static uint32_t seed;
static uint32_t draw(void) {
  seed = seed * 1664525u + 1013904223u;
  return seed;
}

static float float_of(uint32_t u) {
  union {
    uint32_t u;
    float f;
  } v = {u};
  return v.f;
}
static double double_of(uint64_t u) {
  union {
    uint64_t u;
    double d;
  } v = {u};
  return v.d;
}
static uint32_t fbits(float f) {
  union {
    float f;
    uint32_t u;
  } v = {f};
  return v.u;
}
static uint32_t dbits(double d) {
  union {
    double d;
    uint64_t u;
  } v = {d};
  return (uint32_t)v.u + (uint32_t)(v.u >> 32);
}

/* The sign from bit 31 (when signed), the biased exponent 127 - 16 .. 127 + 15
   (1023 - 16 .. 1023 + 15) from bits 23-27, the fraction from the top bits
   of the next draw (and all of the one after, for a double). */
static float operand_f(int is_signed) {
  uint32_t r = draw();
  uint32_t sign = is_signed ? r & 0x80000000u : 0;
  uint32_t fraction = draw() >> 9;
  return float_of(sign | (111 + ((r >> 23) & 31)) << 23 | fraction);
}
static double operand_d(int is_signed) {
  uint32_t r = draw();
  uint64_t sign = is_signed ? (uint64_t)(r & 0x80000000u) << 32 : 0;
  uint64_t high = draw() >> 12;
  uint64_t fraction = high << 32 | draw();
  return double_of(sign | (uint64_t)(1007 + ((r >> 23) & 31)) << 52 | fraction);
}

NOIPA void sf_init(void) {
  seed = 12345;
  for (int i = 0; i <= MASK; i++) {
    fa[i] = operand_f(1);
    fb[i] = operand_f(0);
    da[i] = operand_d(1);
    db[i] = operand_d(0);
    ia[i] = (int32_t)draw() >> 2;
    uint32_t r = draw();
    ib[i] = (int32_t)((r >> 17) | 1) * (r & 0x10000 ? -1 : 1);
  }
}

#define LOOP(name, result)               \
  NOIPA uint32_t sf_##name(uint32_t n) { \
    uint32_t sum = 0;                    \
    for (uint32_t k = 0; k < n; k++) {   \
      uint32_t j = k & MASK;             \
      sum += (result);                   \
    }                                    \
    return sum;                          \
  }

LOOP(iadd, (uint32_t)(ia[j] + ib[j]))
LOOP(imul, (uint32_t)ia[j] * (uint32_t)ib[j]) /* the low word: mult or multu */
LOOP(idiv, (uint32_t)(ia[j] / ib[j]))
LOOP(fadd, fbits(fa[j] + fb[j]))
LOOP(fmul, fbits(fa[j] * fb[j]))
LOOP(fdiv, fbits(fa[j] / fb[j]))
LOOP(fsqrt, fbits(sqrtf(fb[j])))
LOOP(i2f, fbits((float)ia[j]))
LOOP(f2i, (uint32_t)(int32_t)fa[j])
LOOP(dadd, dbits(da[j] + db[j]))
LOOP(dmul, dbits(da[j] * db[j]))
LOOP(ddiv, dbits(da[j] / db[j]))
LOOP(dsqrt, dbits(sqrt(db[j])))
LOOP(i2d, dbits((double)ia[j]))
LOOP(d2i, (uint32_t)(int32_t)da[j])
LOOP(f2d, dbits((double)fa[j]))
LOOP(d2f, fbits((float)da[j]))

#ifndef SOFTFLOAT_NO_MAIN
#include <stdio.h>

int main(void) {
#define SOFTFLOAT_ENTRY(name, reference, operation) {#name, sf_##name},
  static const struct {
    const char *name;
    uint32_t (*run)(uint32_t n);
  } loops[] = {SOFTFLOAT_LOOPS(SOFTFLOAT_ENTRY)};
  sf_init();
  for (unsigned i = 0; i < sizeof loops / sizeof loops[0]; i++)
    printf("%s %08x\n", loops[i].name, (unsigned)loops[i].run(1000));
  return 0;
}
#endif
