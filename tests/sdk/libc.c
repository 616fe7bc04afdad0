/* The C library (newlib) on the console against the host's: formatted
   output, sorting and searching, conversions from text, the heap, <math.h>
   and the string functions, each result printed; the test compares the
   console's lines with the host build's one by one. Results that the C
   standard leaves to each library are not printed: addresses, rand(), the
   text of NaNs, the last digits of functions that are not correctly rounded
   (sin, exp and the like print 13 digits; sqrt, floor, fmod and the other
   exact ones print all their bits). */
#include <ctype.h>
#include <errno.h>
#include <inttypes.h>
#include <limits.h>
#include <math.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Works on arrays, not on pointers such as array parameters. The result is an int, to compare with
   the int loop counters without a change of sign. */
#define N(a) (int)(sizeof(a) / sizeof(a)[0])

/* Prints the bits of a double in hexadecimal, so that a difference in the last place or in the
   sign of a zero shows: 1.0 is 3ff0000000000000 and -0.0 is 8000000000000000. memcpy reads the
   bytes without breaking the aliasing rules. */
static void bits(double d) {
  uint64_t u;
  memcpy(&u, &d, sizeof u);
  printf(" %016" PRIx64, u);
}

static void formatting(void) {
  char buf[400];
  static const long long lls[] = {0, 1, -1, 1234567890123456789LL, LLONG_MIN, LLONG_MAX, -4294967296LL};
  for (int i = 0; i < N(lls); i++) {
    int n = snprintf(buf, sizeof buf, "[%lld] [%llu] [%llx] [%20lld] [%-+22lld]", lls[i],
                     (unsigned long long)lls[i], (unsigned long long)lls[i], lls[i], lls[i]);
    printf("lld %d %s\n", n, buf);
  }
  static const double ds[] = {0.0,
                              -0.0,
                              1.0,
                              -1.5,
                              0.1,
                              2.675,
                              1.0 / 3,
                              123456.789,
                              1e-5,
                              6.02214076e23,
                              1e300,
                              4.9e-324,
                              2.2250738585072014e-308,
                              0.5,
                              1.5,
                              2.5,
                              1e21,
                              9.999999e-5,
                              HUGE_VAL,
                              -HUGE_VAL};
  for (int i = 0; i < N(ds); i++) {
    /* For 1e300 the line does not fit: %f alone takes 308 characters and %.2f another 304, so
       snprintf cuts the text at 399 characters, at the same place on both sides. */
    snprintf(buf, sizeof buf, "[%f] [%.2f] [%5.1f] [%.0f] [%e] [%.3E] [%g] [%.17g] [%10.4g]", ds[i], ds[i],
             ds[i], ds[i], ds[i], ds[i], ds[i], ds[i], ds[i]);
    printf("double %s\n", buf);
  }
  snprintf(buf, sizeof buf, "%f", 1e300);
  printf("1e300 %%f has %d characters\n", (int)strlen(buf));
  snprintf(buf, sizeof buf,
           "[%d] [%5d] [%-5d] [%05d] [%x] [%08X] [%#x] [%o] [%c] [%s] [%.3s] [%8s] [%-8s] [%%]", -42, 42, 42,
           -42, 0xbeefu, 0xbeefu, 255u, 8u, 'Z', "text", "abcdef", "right", "left");
  printf("int %s\n", buf);
  /* The casts wrap to the smaller type, so 200 prints as -56 and 70000 as 4464. The long values
     fit in 32 bits, as they must to be the same where long has 64. */
  snprintf(buf, sizeof buf, "[%zu] [%hhd] [%hd] [%jd] [%ld] [%lu]", sizeof(long long), (signed char)200,
           (short)70000, (intmax_t)-7, -2147483647L, 4000000000UL);
  printf("c99 %s\n", buf);
  char small[8];
  const char *volatile word = "truncated"; /* its length unknown to the compiler's checks */
  /* snprintf returns the length the whole text would have had, 15 for "truncated-12345", while
     small receives 7 characters and the terminator: "truncat". */
  int n = snprintf(small, sizeof small, "%s-%d", word, 12345);
  printf("truncated %d \"%s\"\n", n, small);
  n = sprintf(buf, "%s=%d", "sprintf", 7);
  printf("sprintf %d \"%s\"\n", n, buf);
  printf("printf %d %u %ld %lld %.3f %s\n", -1, 3000000000u, -100000L, -9000000000LL, 3.14159, "done");
}

static int by_value(const void *a, const void *b) {
  int x = *(const int *)a, y = *(const int *)b;
  return (x > y) - (x < y);
}

struct entry {
  char name[8];
  double key;
};
/* Turning the difference into an int would lose fractions: the keys 0.0 and 1e-3 below would count
   as equal. */
static int by_key(const void *a, const void *b) {
  double x = ((const struct entry *)a)->key, y = ((const struct entry *)b)->key;
  return (x > y) - (x < y);
}
static int by_name(const void *a, const void *b) {
  return strcmp(((const struct entry *)a)->name, ((const struct entry *)b)->name);
}

static void sorting(void) {
  int v[300];
  uint32_t s = 12345;
  for (int i = 0; i < N(v); i++) {
    /* Unsigned arithmetic wraps modulo 2^32 on any machine. The first step gives 3554416254;
       shifted right by 8 that is 13884438, whose remainder 438 less 500 makes v[0] = -62. The
       values therefore lie between -500 and 499. */
    s = s * 1103515245u + 12345u; /* the same sequence on both */
    v[i] = (int)(s >> 8) % 1000 - 500;
  }
  qsort(v, N(v), sizeof v[0], by_value);
  int sorted = 1;
  long sum = 0;
  for (int i = 0; i < N(v); i++) {
    if (i && v[i - 1] > v[i]) sorted = 0;
    /* Weighting each value by its position makes the sum depend on the order, not just on the
       values. It stays below 23 million in size, within a 32-bit long. */
    sum += v[i] * (i + 1);
  }
  printf("qsort ints: sorted %d, first %d, last %d, weighted sum %ld\n", sorted, v[0], v[N(v) - 1], sum);
  /* The first four values come from the array and must be found; -501 and 500 lie just outside its
     range and must be absent. */
  int probes[] = {v[0], v[17], v[150], v[N(v) - 1], -501, 500, 7, -128};
  for (int i = 0; i < N(probes); i++) {
    /* With equal values in the array bsearch may return any one of them, so the value found is
       checked and no index is printed. */
    const int *at = bsearch(&probes[i], v, N(v), sizeof v[0], by_value);
    printf("bsearch %d: %s\n", probes[i], at ? (*at == probes[i] ? "found" : "wrong") : "absent");
  }
  struct entry e[] = {{"pear", 3.5},  {"apple", -1.0}, {"fig", 1e10}, {"kiwi", 0.0},
                      {"plum", 2.25}, {"lime", -7.75}, {"date", 1e-3}};
  /* The keys are all different, and so are the names; qsort does not fix the order of equal
     elements, which could then differ between libraries. */
  qsort(e, N(e), sizeof e[0], by_key);
  printf("by key:");
  for (int i = 0; i < N(e); i++) printf(" %s", e[i].name);
  qsort(e, N(e), sizeof e[0], by_name);
  printf("\nby name:");
  for (int i = 0; i < N(e); i++) printf(" %s", e[i].name);
  struct entry want = {"lime", 0};
  struct entry *found = bsearch(&want, e, N(e), sizeof e[0], by_name);
  printf("\nbsearch lime: %g\n", found ? found->key : 0.0);
}

static void parsing(void) {
  static const char *texts[] = {"3.14159",
                                "-0.0",
                                "1e308",
                                "1e309",
                                "-1e309",
                                "4.9e-324",
                                "2.2250738585072011e-308",
                                "0x1.8p3",
                                "  42abc",
                                "1e-400",
                                "inf",
                                "-Infinity",
                                ".5",
                                "5.",
                                "1.7976931348623157e308",
                                "123456789012345678901234567890",
                                "0.1e-0",
                                "+7e+2",
                                "abc",
                                ""};
  for (int i = 0; i < N(texts); i++) {
    char *end;
    /* strtod sets errno on an error but does not clear it on success. Both tests in the line
       printed are needed: "inf" gives infinity with errno still 0, "1e309" gives infinity with
       ERANGE. */
    errno = 0;
    double d = strtod(texts[i], &end);
    printf("strtod \"%s\":", texts[i]);
    bits(d);
    /* ERANGE on overflow; on underflow it is each library's choice */
    printf(" used %d%s\n", (int)(end - texts[i]), isinf(d) && errno == ERANGE ? " overflow" : "");
  }
  static const char *ints[] = {"123", "-123",   "0x7fffffff", "-2147483648", "0777",
                               "z",   "  +15 ", "ffff",       "12abc"};
  for (int i = 0; i < N(ints); i++) { /* within 32 bits: long is 32 bits here, 64 on the host */
    char *end;
    /* Base 0 lets the prefix choose the base, while atoi reads decimal: "0777" gives 511 here and
       777 from atoi. "12abc" stops after 2 characters, but in base 16 it is read whole, as 76476. */
    long l = strtol(ints[i], &end, 0);
    printf("strtol \"%s\": %ld used %d; atoi %d", ints[i], l, (int)(end - ints[i]), atoi(ints[i]));
    if (!strchr(ints[i], '-'))
      printf("; base 16 %lu", strtoul(ints[i], NULL, 16)); /* negated: modulo 2^32 here */
    printf("\n");
  }
  static const char *longs[] = {"9223372036854775807",
                                "9223372036854775808",
                                "-9223372036854775808",
                                "-9223372036854775809",
                                "18446744073709551615",
                                "18446744073709551616",
                                "0x7fffffffffffffff",
                                "-1",
                                "4294967296"};
  for (int i = 0; i < N(longs); i++) {
    char *end;
    errno = 0;
    long long ll = strtoll(longs[i], &end, 0);
    /* The first call's results are kept before errno is cleared for the second. */
    int e1 = errno == ERANGE, used = (int)(end - longs[i]);
    errno = 0;
    /* Base 10 here, so "0x7fffffffffffffff" ends after its 0. "-1" is no range error for strtoull:
       it is negated in the unsigned type and gives 18446744073709551615. */
    unsigned long long ull = strtoull(longs[i], NULL, 10);
    printf("strtoll \"%s\": %lld used %d erange %d; strtoull %llu erange %d\n", longs[i], ll, used, e1, ull,
           errno == ERANGE);
  }
}

static void heap(void) {
  enum { BLOCKS = 64 };
  unsigned char *p[BLOCKS];
  size_t size[BLOCKS];
  int bad = 0;
  for (int i = 0; i < BLOCKS; i++) {
    /* Sizes from 1 to 500 bytes, with every fifth block 64 times as large: block 5 has 186 * 64 =
       11904 bytes. */
    size[i] = (size_t)(i * 37 % 500 + 1) * (i % 5 == 0 ? 64 : 1);
    p[i] = malloc(size[i]);
    if (!p[i]) {
      printf("malloc %zu failed\n", size[i]);
      return;
    }
    /* Each block is filled with its own number, at most 63, so a block that runs into another
       leaves a wrong byte there. */
    memset(p[i], i, size[i]);
  }
  /* Freeing every other block leaves holes between blocks in use. Where calloc takes such memory
     again, it has to clear the old pattern, which the next loop checks. */
  for (int i = 0; i < BLOCKS; i += 2) free(p[i]);
  for (int i = 0; i < BLOCKS; i += 2) {
    p[i] = calloc(size[i], 1);
    for (size_t k = 0; k < size[i]; k++) bad += p[i][k] != 0;
    memset(p[i], i, size[i]);
  }
  /* Blocks 1, 5, 9 and so on grow to three times their size; they are refilled and size is
     updated, so the last check covers the new part too. */
  for (int i = 1; i < BLOCKS; i += 4) {
    p[i] = realloc(p[i], size[i] * 3);
    for (size_t k = 0; k < size[i]; k++) bad += p[i][k] != i; /* the old contents came along */
    memset(p[i], i, size[i] * 3);
    size[i] *= 3;
  }
  unsigned long total = 0;
  for (int i = 0; i < BLOCKS; i++) {
    /* Checks all the blocks after the last change, including 3, 7, 11 and so on, untouched since
       they were first filled. */
    for (size_t k = 0; k < size[i]; k++) bad += p[i][k] != i;
    total += size[i];
    free(p[i]);
  }
  void *big = malloc(512 * 1024);
  printf("heap: %d blocks, %lu bytes, %d bytes wrong; 512 KiB block %s\n", BLOCKS, total, bad,
         big ? "allocated" : "refused");
  /* free accepts a null pointer, so a refused block needs no case of its own. */
  free(big);
}

static void maths(void) {
  static const double xs[] = {0.0, 0.5, 1.0, 2.0, 3.0, -1.25, 10.0, 100.0, 1e-3, 0.7853981633974483, 1e6};
  for (int i = 0; i < N(xs); i++) {
    double x = xs[i];
    printf("exact %g:", x);
    /* fabs keeps -1.25 from giving a NaN, whose bits need not agree between libraries. */
    bits(sqrt(fabs(x)));
    bits(floor(x * 1.7));
    bits(ceil(x * 1.7));
    bits(fmod(x * 7.3, 2.5));
    bits(ldexp(x, 5));
    bits(trunc(-x * 1.3));
    bits(round(x * 2.5));
    int e;
    /* frexp splits x into a fraction of at least 0.5 and below 1 and a power of two, 10 = 0.625 *
       2^4; modf stores the whole part in ip and returns the rest. Zero gives 0 and exponent 0. */
    double m = frexp(x, &e), ip, frac = modf(x * 3.3, &ip);
    bits(m);
    printf(" %d", e);
    bits(ip);
    bits(frac);
    /* Arguments are kept where the functions are defined: pow gets a positive base for its
       fractional power, and log is replaced by -HUGE_VAL for x of 0 or less. */
    printf("\nrounded %g: %.12e %.12e %.12e %.12e %.12e %.12e %.12e\n", x, sin(x), cos(x), atan2(x, 1.5 - x),
           pow(fabs(x) + 0.5, 2.5), exp(x / 10), x > 0 ? log(x) : -HUGE_VAL, tan(x / 4));
  }
  printf("pow exact: %.17g %.17g %.17g %.17g\n", pow(2.0, 10.0), pow(10.0, 3.0), pow(2.0, -3.0),
         pow(-3.0, 3.0));
  /* isnan and isinf promise no more than a nonzero value for true, so each is reduced to 0 or 1
     before printing. */
  printf("specials: %g %g %g %d %d %d\n", exp(0.0), log(1.0), sqrt(0.0), isnan(sqrt(-1.0)) != 0,
         isinf(exp(1000.0)) != 0, isnan(log(-1.0)) != 0);
  float f = 2.0f;
  printf("float: %.7e %.7e %.7e\n", (double)sqrtf(f), (double)sinf(f), (double)expf(f));
}

static jmp_buf back;
/* jump(0) calls itself up to jump(4), which leaves all these calls at once and makes setjmp return
   4. */
static int jump(int n) {
  if (n > 3) longjmp(back, n);
  return n < 0 ? n : jump(n + 1);
}

/* strcmp and its relatives fix the sign of their result but not its size, so the sign alone is
   compared. */
static int sign(int v) { return (v > 0) - (v < 0); }

static void strings(void) {
  char buf[64] = "0123456789abcdef";
  /* The regions share 8 bytes, which a plain forward copy would overwrite before reading. The
     result is "010123456789cdef", and the move downward then makes it "123456786789cdef". */
  memmove(buf + 2, buf, 10); /* overlapping, upward */
  printf("memmove up: %s\n", buf);
  memmove(buf, buf + 3, 8); /* and downward */
  printf("memmove down: %s\n", buf);
  char copy[64];
  /* 14 characters and the terminator, which strcat needs to find the end. */
  memcpy(copy, "hello, console", 15);
  strcat(copy, "!");
  printf("memcpy strcat: %s %d\n", copy, (int)strlen(copy));
  /* Characters compare as unsigned, so "\xff" comes after "a" even where char is signed. */
  printf("strcmp: %d %d %d %d %d\n", sign(strcmp("abc", "abd")), sign(strcmp("abc", "abc")),
         sign(strcmp("b", "abc")), sign(strcmp("", "a")), sign(strcmp("\xff", "a")));
  printf("strncmp memcmp: %d %d %d\n", sign(strncmp("abcx", "abcy", 3)), sign(strncmp("abcx", "abcy", 4)),
         sign(memcmp("\x01\x80", "\x01\x7f", 2)));
  printf("strchr strrchr strstr: %d %d %d %s\n", (int)(strchr(copy, 'o') - copy),
         (int)(strrchr(copy, 'o') - copy), (int)(strstr(copy, "con") - copy),
         strchr(copy, 'z') ? "z" : "no z");
  /* strncpy fills the rest of the field with zeros, which also wipes out what the moves above left
     in buf. */
  strncpy(buf, "abc", sizeof buf);
  printf("strncpy: %s, rest zero %d\n", buf, buf[10] == 0 && buf[63] == 0);
  /* An array and not a pointer to a literal, because strtok writes terminators into it. It takes a
     run of separators as one, so the two spaces give no empty word. */
  char words[] = "split  these,words;here";
  printf("strtok:");
  for (char *w = strtok(words, " ,;"); w; w = strtok(NULL, " ,;")) printf(" [%s]", w);
  printf("\nctype: %d %d %d %d %c %c\n", !!isalpha('q'), !!isdigit('7'), !!isspace('\t'), !!isupper('a'),
         toupper('m'), tolower('Q'));
  /* Reached twice: setjmp first returns 0 and jump(0) is called, then longjmp returns here with 4,
     so the call is skipped and 4 is printed. */
  int got = setjmp(back);
  if (!got) jump(0);
  printf("longjmp: %d\n", got);
}

int main(void) {
  formatting();
  sorting();
  parsing();
  heap();
  maths();
  strings();
  /* The last line of a complete run; output without it shows that the program stopped early. */
  printf("end\n");
  return 0;
}
