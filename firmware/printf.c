/* Console output of tables A0 and B0: printf (A0 0x3f), putchar (A0 0x3c),
   puts (A0 0x3e, B0 0x3f). Every character goes out through B0 0x3D.
   printf knows %d %i %u %x %X %p %c %s %%, the flags '-' and '0', a decimal
   width and the 'l' size (ignored: int and long are both 32-bit). %p prints
   like %x; puts adds no newline; a null string prints as <NULL>. */
#include <stdarg.h>

#include "firmware.h"

int putchar(int c) {
  tty_putc(c);
  return c & 0xff;
}

int tty_discard(int c) { return c & 0xff; } /* B0 0x3D if it ever reaches the table */

static int emit(const char *s, int n) {
  for (int i = 0; i < n; i++) tty_putc(s[i]);
  return n;
}

static int pad(int c, int n) {
  for (int i = 0; i < n; i++) tty_putc(c);
  return n > 0 ? n : 0;
}

static const char null_text[] = "<NULL>";

void puts(const char *s) {
  if (!s) s = null_text;
  while (*s) tty_putc(*s++);
}

struct format {
  int left; /* '-': pad on the right */
  int zero; /* '0': pad numbers with zeros after the sign */
  int width;
};

/* Prints prefix (a sign, or nothing) and digits within the field. */
static int field(const struct format *f, const char *prefix, const char *s, int n) {
  int plen = 0;
  while (prefix[plen]) plen++;
  int fill = f->width - plen - n;
  if (f->left) return emit(prefix, plen) + emit(s, n) + pad(' ', fill);
  if (f->zero) return emit(prefix, plen) + pad('0', fill) + emit(s, n);
  int spaces = pad(' ', fill);
  return spaces + emit(prefix, plen) + emit(s, n);
}

/* Digits of v in base 10 or 16, written backwards from the end of buf. */
static char *digits(uint32_t v, int hex, int upper, char *end) {
  const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char *p = end;
  do {
    if (hex) {
      *--p = set[v & 15];
      v >>= 4;
    } else {
      *--p = set[v % 10];
      v /= 10;
    }
  } while (v);
  return p;
}

int printf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int count = 0;
  char buf[12], *end = buf + sizeof buf;
  for (; *fmt; fmt++) {
    if (*fmt != '%') {
      tty_putc(*fmt);
      count++;
      continue;
    }
    const char *start = fmt++;
    struct format f = {0, 0, 0};
    for (;; fmt++) {
      if (*fmt == '-')
        f.left = 1;
      else if (*fmt == '0')
        f.zero = 1;
      else
        break;
    }
    while (*fmt >= '0' && *fmt <= '9') f.width = f.width * 10 + *fmt++ - '0';
    if (*fmt == 'l') fmt++;
    switch (*fmt) {
      case 'd':
      case 'i': {
        int32_t v = va_arg(ap, int32_t);
        char *p = digits(v < 0 ? -(uint32_t)v : (uint32_t)v, 0, 0, end);
        count += field(&f, v < 0 ? "-" : "", p, end - p);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'p': {
        char *p = digits(va_arg(ap, uint32_t), *fmt != 'u', *fmt == 'X', end);
        count += field(&f, "", p, end - p);
        break;
      }
      case 'c': {
        char c = (char)va_arg(ap, int);
        f.zero = 0;
        count += field(&f, "", &c, 1);
        break;
      }
      case 's': {
        const char *s = va_arg(ap, const char *);
        if (!s) s = null_text;
        f.zero = 0;
        count += field(&f, "", s, strlen(s));
        break;
      }
      case '%':
        tty_putc('%');
        count++;
        break;
      default: /* unknown conversion: print it as written */
        if (!*fmt) fmt--;
        count += emit(start, fmt - start + 1);
    }
  }
  va_end(ap);
  return count;
}
