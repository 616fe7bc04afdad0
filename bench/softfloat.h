/* The loops of the soft-float benchmark (softfloat.c): one operation each,
   run n times on operands from tables that sf_init() fills, every result
   added into a 32-bit sum that the loop returns. The same source is built
   for the console, where float and double go through the compiler runtime
   (and sqrt through newlib's libm), and for the host, with its hardware.

   SOFTFLOAT_LOOPS(X) lists them as X(name, reference, operation): the
   integer loops first, each its own reference; every floating-point loop
   names the integer loop of the same shape that it is measured against
   (iadd, whose operation is one instruction, for the conversions and the
   square roots). */
#ifndef BENCH_SOFTFLOAT_H
#define BENCH_SOFTFLOAT_H

#include <stdint.h>

#define SOFTFLOAT_LOOPS(X)      \
  X(iadd, iadd, "int a + b")    \
  X(imul, imul, "int a * b")    \
  X(idiv, idiv, "int a / b")    \
  X(fadd, iadd, "float a + b")  \
  X(fmul, imul, "float a * b")  \
  X(fdiv, idiv, "float a / b")  \
  X(fsqrt, iadd, "sqrtf(b)")    \
  X(i2f, iadd, "(float)int")    \
  X(f2i, iadd, "(int)float")    \
  X(dadd, iadd, "double a + b") \
  X(dmul, imul, "double a * b") \
  X(ddiv, idiv, "double a / b") \
  X(dsqrt, iadd, "sqrt(b)")     \
  X(i2d, iadd, "(double)int")   \
  X(d2i, iadd, "(int)double")   \
  X(f2d, iadd, "(double)float") \
  X(d2f, iadd, "(float)double")

#ifdef __cplusplus
extern "C" {
#endif

/* Fills the operand tables; every loop reads them. */
void sf_init(void);

#define SOFTFLOAT_DECLARE(name, reference, operation) uint32_t sf_##name(uint32_t n);
SOFTFLOAT_LOOPS(SOFTFLOAT_DECLARE)
#undef SOFTFLOAT_DECLARE

#ifdef __cplusplus
}
#endif

#endif
