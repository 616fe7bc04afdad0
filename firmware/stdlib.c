/* Numbers of table A0: string to number (0x0c-0x11), abs (0x0e, 0x0f) and the
   console's random generator (0x2f, 0x30). Conversions follow the C library:
   leading blanks, an optional sign, base 0 picks 0x (hex), 0 (octal) or
   decimal, base 16 accepts a 0x prefix; overflow wraps. */
#include "firmware.h"

static int is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static int digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

/* Converts the digits after the sign; *negative tells whether there was a '-'. */
static uint32_t convert(const char *s, char **end, int base, int *negative) {
  const char *p = s;
  while (is_blank(*p)) p++;
  *negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = *p == '0' ? 8 : 10;
  }
  uint32_t v = 0;
  const char *first = p;
  for (; digit_value(*p) < base; p++) v = v * base + digit_value(*p);
  if (end) *end = (char *)(p == first ? s : p); /* no digits: nothing was converted */
  return v;
}

unsigned long strtoul(const char *s, char **end, int base) {
  int negative;
  if (!s) return 0;
  uint32_t v = convert(s, end, base, &negative);
  return negative ? -v : v;
}

long strtol(const char *s, char **end, int base) { return (long)strtoul(s, end, base); }

int atoi(const char *s) { return (int)strtol(s, 0, 10); }

long atol(const char *s) { return strtol(s, 0, 10); }

int abs(int v) { return v < 0 ? -v : v; }

long labs(long v) { return v < 0 ? -v : v; }

static uint32_t seed;

int rand(void) {
  seed = seed * 0x41c64e6d + 0x3039;
  return (seed >> 16) & 0x7fff;
}

void srand(uint32_t s) { seed = s; }
