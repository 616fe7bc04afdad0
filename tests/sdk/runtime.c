/* The compiler runtime (GCC's libgcc2 and soft-fp built for the R3000A)
   against the host's hardware: the same operations on tables of edge values
   and on pseudo-random operands, every result printed as hex words. The test
   compares the console's lines with the host build's one by one. Each
   operation is a function of its own that the compiler may not look into
   (noipa), so that it happens at run time, in the runtime's routines.

   A NaN prints as "nan": its sign and payload are each machine's own (soft
   float keeps the legacy MIPS NaN, x86 its own). Left out are the operations
   whose result C leaves undefined: INT64_MIN / -1 and integer division by
   zero, shifts of 64 or more, signed overflow, and conversions of floating
   values outside the integer type's range. */
#ifdef CONSOLE_HOST
#include <stdio.h>
#else
#include <bios.h> /* the firmware's printf: the runtime alone is under test */
#endif
#include <float.h>
#include <stdint.h>

#define NOIPA __attribute__((noipa))
/* The cast to int matches the signed loop counters. The argument must be a real array: a pointer
   would give its own size over an element's. */
#define N(a) (int)(sizeof(a) / sizeof(a)[0])

/* Storing one member and reading the other reinterprets the same bytes, with no numeric
   conversion. A cast from float to uint32_t would round the value instead. */
typedef union {
  float f;
  uint32_t u;
} fbits;
typedef union {
  double d;
  uint64_t u;
} dbits;

/* The tables hold bit patterns rather than decimal constants, so that negative zero, denormals,
   infinities and NaNs reach the operations exactly as listed. */
static float f_of(uint32_t u) { return (fbits){.u = u}.f; }
static double d_of(uint64_t u) { return (dbits){.u = u}.d; }

/* High word first, in two halves, so that printf needs no 64-bit conversion of its own:
   0x100000001 prints as 0000000100000001. */
static void p64(uint64_t v) { printf(" %08x%08x", (unsigned)(v >> 32), (unsigned)v); }
static void p32(uint32_t v) { printf(" %08x", (unsigned)v); }
/* Bits rather than decimals make the comparison exact: one ulp of difference shows, and so does
   the sign of a zero (00000000 against 80000000). */
static void pf(float f) {
  /* Only a NaN is unequal to itself. */
  if (f != f)
    printf(" nan");
  else
    p32((fbits){.f = f}.u);
}
static void pd(double d) {
  if (d != d)
    printf(" nan");
  else
    p64((dbits){.d = d}.u);
}

/* ---- 64-bit integers ---------------------------------------------------- */
NOIPA static int64_t sdiv(int64_t a, int64_t b) { return a / b; }
NOIPA static int64_t smod(int64_t a, int64_t b) { return a % b; }
NOIPA static uint64_t udiv(uint64_t a, uint64_t b) { return a / b; }
NOIPA static uint64_t umod(uint64_t a, uint64_t b) { return a % b; }
NOIPA static uint64_t mul(uint64_t a, uint64_t b) { return a * b; }
NOIPA static uint64_t neg(uint64_t a) { return -a; }
NOIPA static uint64_t shl(uint64_t a, int n) { return a << n; }
NOIPA static uint64_t lshr(uint64_t a, int n) { return a >> n; }
NOIPA static int64_t ashr(int64_t a, int n) { return a >> n; } /* arithmetic, as GCC does on both */
/* One bit for each relation, from bit 0: signed <, <=, ==, then unsigned < and >=. For a = -1 and
   b = 1 the signed tests give 1 and 2, and the unsigned one, where a is the largest value, gives
   0x10: the line ends in 13. Equal operands give 16. */
NOIPA static unsigned compare(int64_t a, int64_t b) {
  return (a < b) | (a <= b) << 1 | (a == b) << 2 | ((uint64_t)a < (uint64_t)b) << 3 |
         ((uint64_t)a >= (uint64_t)b) << 4;
}
/* clz and ctz (99 for 0, where they are undefined), popcount, parity, ffs and
   clrsb, a byte each */
NOIPA static uint64_t bits64(uint64_t a) {
  /* For a = 1 the bytes from the lowest are clz 63, ctz 0, popcount 1, parity 1, ffs 1 and clrsb
     62, printed as 00003e010101003f. The widest result is 99, so no field runs into the next.
     Popcount, parity, ffs and clrsb are defined for 0 and need no guard. */
  uint64_t clz = a ? (uint64_t)__builtin_clzll(a) : 99, ctz = a ? (uint64_t)__builtin_ctzll(a) : 99;
  return clz | ctz << 8 | (uint64_t)__builtin_popcountll(a) << 16 | (uint64_t)__builtin_parityll(a) << 24 |
         (uint64_t)__builtin_ffsll((long long)a) << 32 | (uint64_t)__builtin_clrsbll((long long)a) << 40;
}
/* The layout of bits64 with the 32-bit builtins. The counts are relative to 32 bits: for a = 1 clz
   is 31 here and 63 there. */
NOIPA static uint64_t bits32(uint32_t a) {
  uint64_t clz = a ? (uint64_t)__builtin_clz(a) : 99, ctz = a ? (uint64_t)__builtin_ctz(a) : 99;
  return clz | ctz << 8 | (uint64_t)__builtin_popcount(a) << 16 | (uint64_t)__builtin_parity(a) << 24 |
         (uint64_t)__builtin_ffs((int)a) << 32 | (uint64_t)__builtin_clrsb((int)a) << 40;
}
NOIPA static uint64_t bswap64(uint64_t a) { return __builtin_bswap64(a); }
NOIPA static uint32_t bswap32(uint32_t a) { return __builtin_bswap32(a); }

static const uint64_t ints[] = {
    0,
    1,
    2,
    3,
    7,
    10,
    255,
    0x7fffffff,
    0x80000000,
    0xffffffff,
    0x100000000,
    0x100000001,
    0x1ffffffff,
    1000000007,
    0x0000ffff0000ffff,
    0x123456789abcdef0,
    0x7fffffff00000000,
    0x4000000000000000,
    12345678901234567,
    0x7fffffffffffffff,
    0x8000000000000000,
    0xfedcba9876543210,
    (uint64_t)-1,
    (uint64_t)-2,
    (uint64_t)-3,
    (uint64_t)-10,
    (uint64_t)-0x80000000,
    (uint64_t)-0x100000000,
};

/* The seed is fixed so that both builds draw the same operands. Every random operand comes from
   this one state, so an added, removed or reordered draw changes all the random lines after it. It
   must not be 0: the shifts and xors would then give 0 for ever. */
static uint64_t state = 0x9e3779b97f4a7c15u;
static uint64_t next(void) { /* xorshift64 */
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
static uint64_t any_size(void) { /* operands of every width: both halves, one, a few bits */
  /* v is drawn in a statement of its own, before the shift count, which fixes the order of the two
     draws; inside one expression the compiler could choose it. The count stays within 0 to 63, so
     the shift is defined; 63 leaves just the top bit, as 0 or 1. */
  uint64_t v = next();
  return v >> (next() % 64);
}

static void int_pair(uint64_t a, uint64_t b) {
  printf("i64");
  p64(a);
  p64(b);
  int64_t sa = (int64_t)a, sb = (int64_t)b;
  /* INT64_MIN / -1 would be 2^63, one more than int64_t holds, and the remainder is undefined with
     it. The dashes keep the line's place for both results. */
  if (b != 0 && !(sa == INT64_MIN && sb == -1)) {
    p64((uint64_t)sdiv(sa, sb));
    p64((uint64_t)smod(sa, sb));
  } else {
    printf(" - -");
  }
  /* Only zero is excluded here: the pair left out above is an ordinary unsigned division,
     0x8000000000000000 by 0xffffffffffffffff, with quotient 0 and the dividend as remainder. */
  if (b != 0) {
    p64(udiv(a, b));
    p64(umod(a, b));
  } else {
    printf(" - -");
  }
  /* Unsigned, so that overflow wraps modulo 2^64 instead of being undefined. The low 64 bits are
     the same for a signed product. */
  p64(mul(a, b));
  printf(" %x\n", compare(sa, sb));
}

static void integers(void) {
  /* Every ordered pair, each value with itself included, since division and comparison depend on
     which operand comes first. */
  for (int i = 0; i < N(ints); i++)
    for (int j = 0; j < N(ints); j++) int_pair(ints[i], ints[j]);
  for (int i = 0; i < 300; i++) {
    /* The initialisers of one declaration run from left to right, so a is drawn before b in both
       builds. As two arguments of one call their order would be unspecified. */
    uint64_t a = any_size(), b = any_size();
    int_pair(a, b);
    /* The mask can leave 0 even when b is not; int_pair then prints dashes. */
    int_pair(a, b & 0xffffffff); /* a divisor of one word */
    /* A dividend of zero or less with a divisor of zero or more. The shift by one keeps both
       within int64_t, so the negation cannot overflow. With a = 7 and b = 5 this is -3 by 2:
       signed quotient -1, remainder -1. */
    int_pair((uint64_t) - (int64_t)(a >> 1), b >> 1);
  }
  static const uint64_t shifted[] = {1,          0x8000000000000000, 0x123456789abcdef0, 0xfedcba9876543210,
                                     0xffffffff, 0x7fffffffffffffff, 0x00000000ffff0000};
  /* Each count from 0 to 63: by 0 nothing moves, below 32 bits pass between the two words, and
     from 32 on one word of the result is filled entirely with zeros or copies of the sign. */
  for (int i = 0; i < N(shifted); i++)
    for (int n = 0; n < 64; n++) {
      printf("shift");
      p64(shifted[i]);
      printf(" %d", n);
      p64(shl(shifted[i], n));
      p64(lshr(shifted[i], n));
      /* 0x8000000000000000 by 63 gives all ones here and 1 from lshr. */
      p64((uint64_t)ashr((int64_t)shifted[i], n));
      printf("\n");
    }
  for (int i = 0; i < N(ints); i++) {
    uint64_t a = ints[i];
    printf("bits");
    p64(a);
    /* Unsigned negation is defined for every value; 0 and 0x8000000000000000 give themselves. */
    p64(neg(a));
    p64(bits64(a));
    /* The two halves go separately through the 32-bit builtins, the low one first. */
    p64(bits32((uint32_t)a));
    p64(bits32((uint32_t)(a >> 32)));
    p64(bswap64(a));
    p32(bswap32((uint32_t)a));
    printf("\n");
  }
}

/* ---- floating point ----------------------------------------------------- */
NOIPA static float fadd(float a, float b) { return a + b; }
NOIPA static float fsub(float a, float b) { return a - b; }
NOIPA static float fmul(float a, float b) { return a * b; }
NOIPA static float fdiv(float a, float b) { return a / b; }
NOIPA static float fneg(float a) { return -a; }
/* Bits from 0: ==, !=, <, <=, >, >=, unordered. Equal operands give 29, as do +0 and -0; a < b
   gives e and a > b gives 32. With a NaN on either side only != and unordered hold, which gives
   42. */
NOIPA static unsigned fcmp(float a, float b) {
  return (a == b) | (a != b) << 1 | (a < b) << 2 | (a <= b) << 3 | (a > b) << 4 | (a >= b) << 5 |
         __builtin_isunordered(a, b) << 6;
}
NOIPA static double dadd(double a, double b) { return a + b; }
NOIPA static double dsub(double a, double b) { return a - b; }
NOIPA static double dmul(double a, double b) { return a * b; }
NOIPA static double ddiv(double a, double b) { return a / b; }
NOIPA static double dneg(double a) { return -a; }
/* The same bits as fcmp. */
NOIPA static unsigned dcmp(double a, double b) {
  return (a == b) | (a != b) << 1 | (a < b) << 2 | (a <= b) << 3 | (a > b) << 4 | (a >= b) << 5 |
         __builtin_isunordered(a, b) << 6;
}

/* Pairs of these reach the rounding rules. 1 + 2^-24 is a tie and goes to the even neighbour, 1
   itself (3f800000), while 1 + 1.5 * 2^-24 goes up to 3f800001. The square of 3f800800 is 1 +
   2^-11 + 2^-24, a tie that rounds to 3f801000. */
static const uint32_t floats[] = {
    0x00000000, 0x80000000, 0x3f800000, 0xbf800000, 0x3fc00000,
    0x40000000, 0x40400000, 0xc0200000, 0x3dcccccd, /* 0.1 */
    0x3eaaaaab,                                     /* 1/3 */
    0x3f800001, 0x3f7fffff,                         /* 1 + ulp, 1 - ulp/2 */
    0x33800000, 0x33c00000, 0x34000000,             /* 2^-24 (half an ulp of 1), 1.5 * 2^-24, 2^-23 */
    0x3f800800,                                     /* 1 + 2^-12: its square is halfway between two floats */
    0x4b7fffff, 0x4b800000, 0x4b800001,             /* 2^24 - 1, 2^24, 2^24 + 2 */
    0x00800000, 0x00000001, 0x007fffff, 0x80000001, /* smallest normal, denormals */
    0x7f7fffff, 0xff7fffff, 0x7f000000,             /* largest, 2^127 */
    0x7f800000, 0xff800000, 0x7fc00000,             /* infinities, a NaN */
};
static const uint64_t doubles[] = {
    0x0000000000000000, 0x8000000000000000, 0x3ff0000000000000, 0xbff0000000000000,
    0x3ff8000000000000, 0x4000000000000000, 0x4008000000000000, 0xc004000000000000,
    0x401c000000000000, 0x3fb999999999999a,                     /* 0.1 */
    0x3fd5555555555555,                                         /* 1/3 */
    0x3ff0000000000001, 0x3fefffffffffffff,                     /* 1 + ulp, 1 - ulp/2 */
    0x3ca0000000000000, 0x3ca8000000000000, 0x3cb0000000000000, /* 2^-53, 1.5 * 2^-53, 2^-52 */
    0x3ff0000004000000,                                         /* 1 + 2^-26: square halfway */
    0x433fffffffffffff, 0x4340000000000000, 0x4340000000000001, /* 2^53 - 1, 2^53, 2^53 + 2 */
    0x0010000000000000, 0x0000000000000001, 0x000fffffffffffff, 0x8000000000000001,
    0x7fefffffffffffff, 0xffefffffffffffff, 0x7e37e43c8800759c, 0x01a56e1fc2f8f359, /* 1e300, 1e-300 */
    0x7ff0000000000000, 0xfff0000000000000, 0x7ff8000000000000, 0x47efffffe0000000,
    0x36a0000000000000, /* the largest float, half the smallest float denormal */
};

/* The operands come first on the line, so a line that differs names the case by itself. */
static void float_pair(float a, float b) {
  printf("f32");
  pf(a);
  pf(b);
  pf(fadd(a, b));
  pf(fsub(a, b));
  pf(fmul(a, b));
  pf(fdiv(a, b));
  printf(" %x\n", fcmp(a, b));
}
static void double_pair(double a, double b) {
  printf("f64");
  pd(a);
  pd(b);
  pd(dadd(a, b));
  pd(dsub(a, b));
  pd(dmul(a, b));
  pd(ddiv(a, b));
  printf(" %x\n", dcmp(a, b));
}

static void arithmetic(void) {
  /* Division by zero needs no guard here, unlike int_pair: in IEEE arithmetic it gives an
     infinity, or a NaN for 0 / 0. */
  for (int i = 0; i < N(floats); i++)
    for (int j = 0; j < N(floats); j++) float_pair(f_of(floats[i]), f_of(floats[j]));
  for (int i = 0; i < N(doubles); i++)
    for (int j = 0; j < N(doubles); j++) double_pair(d_of(doubles[i]), d_of(doubles[j]));
  for (int i = 0; i < 400; i++) {
    /* Raw random bits give any sign and exponent, NaNs and denormals included. */
    uint64_t r = next();
    float_pair(f_of((uint32_t)r), f_of((uint32_t)(r >> 32)));
    /* The xor touches the low 16 of the 23 fraction bits, so sign and exponent agree and the
       subtraction cancels the leading bits. The double version below changes the low 32 of 52. */
    float_pair(f_of((uint32_t)r), f_of((uint32_t)r ^ (uint32_t)(next() & 0xffff))); /* near each other */
    double_pair(d_of(r), d_of(next()));
    double_pair(d_of(r), d_of(r ^ (next() & 0xffffffff)));
  }
  for (int i = 0; i < N(floats); i++) {
    printf("fneg");
    pf(f_of(floats[i]));
    /* Negation flips the sign even of a zero: 00000000 becomes 80000000, where 0 - a would give
       00000000. */
    pf(fneg(f_of(floats[i])));
    printf("\n");
  }
  for (int i = 0; i < N(doubles); i++) {
    printf("dneg");
    pd(d_of(doubles[i]));
    pd(dneg(d_of(doubles[i])));
    printf("\n");
  }
}

/* ---- conversions -------------------------------------------------------- */
NOIPA static float f_i32(int32_t v) { return (float)v; }
NOIPA static float f_u32(uint32_t v) { return (float)v; }
NOIPA static float f_i64(int64_t v) { return (float)v; }
NOIPA static float f_u64(uint64_t v) { return (float)v; }
NOIPA static double d_i32(int32_t v) { return (double)v; }
NOIPA static double d_u32(uint32_t v) { return (double)v; }
NOIPA static double d_i64(int64_t v) { return (double)v; }
NOIPA static double d_u64(uint64_t v) { return (double)v; }
/* The conversions to integers truncate toward zero and check nothing; the caller has to make sure
   that the truncated value fits. */
NOIPA static int32_t i32_f(float v) { return (int32_t)v; }
NOIPA static uint32_t u32_f(float v) { return (uint32_t)v; }
NOIPA static int64_t i64_f(float v) { return (int64_t)v; }
NOIPA static uint64_t u64_f(float v) { return (uint64_t)v; }
NOIPA static int32_t i32_d(double v) { return (int32_t)v; }
NOIPA static uint32_t u32_d(double v) { return (uint32_t)v; }
NOIPA static int64_t i64_d(double v) { return (int64_t)v; }
NOIPA static uint64_t u64_d(double v) { return (uint64_t)v; }
NOIPA static double d_f(float v) { return (double)v; }
NOIPA static float f_d(double v) { return (float)v; }

/* 0x1000001 is 2^24 + 1, halfway between two floats, and goes down to 4b800000; 0x1000003 goes up
   to 4b800002 and 0x1000005 down to the same. */
static const uint64_t to_convert[] = {
    0x1000001,          0x1000003,          0x1000005,          0x7fffffc0,
    0x7fffff80, /* 24 bits and a half: ties to even */
    0x20000000000001,   0x20000000000003,   0x7ffffffffffffc00, 0x7ffffffffffffdff,
    0xfffffffffffff800, 0xfffffffffffffc00, 0xfffffffffffffbff, 0x8000000000000400,
    0x8000008000000000, 0xffffff7fffffffff,
};

static void from_integer(uint64_t v) {
  printf("from");
  p64(v);
  /* The 32-bit conversions take the low word alone. For v = 0xffffffff the signed one sees -1
     (bf800000) and the unsigned one rounds to 2^32 (4f800000). */
  pf(f_i32((int32_t)v));
  pf(f_u32((uint32_t)v));
  pf(f_i64((int64_t)v));
  pf(f_u64(v));
  pd(d_i32((int32_t)v));
  pd(d_u32((uint32_t)v));
  pd(d_i64((int64_t)v));
  pd(d_u64(v));
  printf("\n");
}

/* Each value is converted to the types whose range holds it after truncation
   toward zero; the rest print "-". */
static void to_integer_f(float v) {
  printf("tof");
  pf(v);
  /* The upper bounds are exclusive because 2^31 itself does not fit. The lower one can be
     inclusive: the next float below -2^31 is 256 less, so no fraction lies between. A NaN fails
     every comparison and prints four dashes. */
  if (v >= -2147483648.0f && v < 2147483648.0f)
    p32((uint32_t)i32_f(v));
  else
    printf(" -");
  /* Values between -1 and 0 truncate to 0, which an unsigned type holds, so -0.5 is converted and
     -1 is not. */
  if (v > -1.0f && v < 4294967296.0f)
    p32(u32_f(v));
  else
    printf(" -");
  if (v >= -9223372036854775808.0f && v < 9223372036854775808.0f)
    p64((uint64_t)i64_f(v));
  else
    printf(" -");
  if (v > -1.0f && v < 18446744073709551616.0f)
    p64(u64_f(v));
  else
    printf(" -");
  pd(d_f(v));
  printf("\n");
}
static void to_integer_d(double v) {
  printf("tod");
  pd(v);
  /* Unlike floats, doubles have fractions at this size: -2147483648.5 truncates to -2147483648 and
     fits. The bound is therefore -2147483649, exclusive. */
  if (v > -2147483649.0 && v < 2147483648.0)
    p32((uint32_t)i32_d(v));
  else
    printf(" -");
  if (v > -1.0 && v < 4294967296.0)
    p32(u32_d(v));
  else
    printf(" -");
  /* At 2^63 the doubles are whole numbers at least 1024 apart, so the limit itself can be the
     inclusive bound again. */
  if (v >= -9223372036854775808.0 && v < 9223372036854775808.0)
    p64((uint64_t)i64_d(v));
  else
    printf(" -");
  if (v > -1.0 && v < 18446744073709551616.0)
    p64(u64_d(v));
  else
    printf(" -");
  /* Narrowing is done for every value: it rounds, and past the float range gives an infinity. */
  pf(f_d(v));
  printf("\n");
}

static const uint32_t float_limits[] = {
    0x3f000000, 0xbf000000, 0x3f7fffff, 0xbfc00000, 0x42f78000, /* 0.5, -0.5, 1 - ulp, -1.5, 123.75 */
    0x4effffff, 0xcf000000, 0xcf000001, 0x4f000000,             /* around 2^31 */
    0x4f7fffff, 0x4f800000, 0xbf7fffff,                         /* around 2^32, just above -1 */
    0x5effffff, 0xdf000000, 0xdf000001, 0x5f000000,             /* around 2^63 */
    0x5f7fffff, 0x5f800000, 0x4e6e6b28, 0xce6e6b28,             /* around 2^64, 1e9, -1e9 */
};
/* c1e00000001fffff lies just above -2147483649 and is converted; c1e0000000200000 is that number
   and prints a dash. Narrowed to float, 3ff0000010000000 is a tie that goes to 3f800000,
   3ff0000030000000 one that goes to 3f800002, and 3ff0000010000001 is past the tie and gives
   3f800001. */
static const uint64_t double_limits[] = {
    0x41dfffffffffffff, 0x41dfffffffc00000, 0xc1e0000000000000, 0xc1e00000001fffff, 0xc1e0000000200000,
    0x41efffffffffffff, 0x41efffffffe00000, 0x41e0000000100000, 0xbfefffffffffffff, /* 2^31, 2^32, -1 */
    0x43dfffffffffffff, 0xc3e0000000000000, 0xc3e0000000000001, 0x43e0000000000000, /* around 2^63 */
    0x43efffffffffffff, 0x43f0000000000000, 0x432fffffffffffff, 0x4340000000000001, /* 2^64, 2^52 - 0.5 */
    0x3fe0000000000000, 0xbfe0000000000000, 0x41cdcd6500000000, 0xc1cdcd6500000000, /* 1e9 */
    0x47efffffe0000000, 0x47efffffefffffff, 0x47effffff0000000, /* float's largest, then rounded up to inf */
    0x3ff0000010000000, 0x3ff0000030000000, 0x3ff0000010000001, /* halfway to float and just over */
    0x380fffffffffffff, 0x3810000000000000, 0x36a0000000000000, 0x36a0000000000001, /* float denormals */
};

static void conversions(void) {
  for (int i = 0; i < N(ints); i++) from_integer(ints[i]);
  for (int i = 0; i < N(to_convert); i++) from_integer(to_convert[i]);
  for (int i = 0; i < 200; i++) from_integer(any_size());
  for (int i = 0; i < N(floats); i++) to_integer_f(f_of(floats[i]));
  for (int i = 0; i < N(float_limits); i++) to_integer_f(f_of(float_limits[i]));
  for (int i = 0; i < N(doubles); i++) to_integer_d(d_of(doubles[i]));
  for (int i = 0; i < N(double_limits); i++) to_integer_d(d_of(double_limits[i]));
  for (int i = 0; i < 200; i++) {
    uint64_t r = next();
    to_integer_f(f_of((uint32_t)r));
    to_integer_d(d_of(r));
    /* Random bit patterns mostly have exponents far outside the integers' ranges. The product
       stays within 0.75 * 2^63 in magnitude, so the signed 64-bit conversion is made each time; 5
       becomes 3.75 and truncates to 3. */
    to_integer_d((double)(int64_t)any_size() * 0.75); /* in the integers' ranges, with fractions */
  }
}

/* ---- powers and complex numbers ----------------------------------------- */
NOIPA static float fpowi(float x, int n) { return __builtin_powif(x, n); }
NOIPA static double dpowi(double x, int n) { return __builtin_powi(x, n); }
NOIPA static _Complex float cfmul(_Complex float a, _Complex float b) { return a * b; }
NOIPA static _Complex float cfdiv(_Complex float a, _Complex float b) { return a / b; }
NOIPA static _Complex double cdmul(_Complex double a, _Complex double b) { return a * b; }
NOIPA static _Complex double cddiv(_Complex double a, _Complex double b) { return a / b; }

static void others(void) {
  static const double bases[] = {0.5, 1.5, -2.0, 3.0, 1e-5, 10.0, -0.0};
  static const int powers[] = {0, 1, 2, 5, 31, -1, -3, -31, 1000};
  for (int i = 0; i < N(bases); i++)
    for (int j = 0; j < N(powers); j++) {
      printf("powi");
      pd(bases[i]);
      printf(" %d", powers[j]);
      /* The base is rounded to float first, so 1e-5 differs between the two columns. (-2)^1000
         fits a double but is an infinity as a float. */
      pf(fpowi((float)bases[i], powers[j]));
      pd(dpowi(bases[i], powers[j]));
      printf("\n");
    }
  static const double parts[] = {1.0, -2.5, 0.1, 3e100, 1e-200, 0.0, DBL_MAX};
  for (int i = 0; i < N(parts); i++)
    for (int j = 0; j < N(parts); j++) {
      /* The index wraps, so the last i takes parts[0]. For i = 0 and j = 1, a is 1 - 2.5i and b is
         -2.5 + 2.5i. With i = 4 and j = 5 both parts of b are zero, which makes a complex division
         by zero. */
      _Complex double a = parts[i] + parts[j] * 1.0i, b = parts[j] - parts[(i + 1) % N(parts)] * 1.0i;
      /* In float 3e100 and DBL_MAX become infinities and 1e-200 becomes 0, so the float columns
         meet special values where the double ones have finite operands. */
      _Complex float fa = (_Complex float)a, fb = (_Complex float)b;
      printf("complex");
      pd(__real__ a);
      pd(__imag__ a);
      pd(__real__ b);
      pd(__imag__ b);
      _Complex double m = cdmul(a, b), d = cddiv(a, b);
      _Complex float fm = cfmul(fa, fb), fd = cfdiv(fa, fb);
      pd(__real__ m);
      pd(__imag__ m);
      pd(__real__ d);
      pd(__imag__ d);
      pf(__real__ fm);
      pf(__imag__ fm);
      pf(__real__ fd);
      pf(__imag__ fd);
      printf("\n");
    }
}

int main(void) {
  /* The first three draw from the shared generator, so their order is part of the expected output. */
  integers();
  arithmetic();
  conversions();
  others();
  /* A run that stops early lacks this line, even if all the lines before it agree. */
  printf("end\n");
  return 0;
}
