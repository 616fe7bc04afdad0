/* String, memory and character functions of table A0 (0x15-0x2e), with the
   C library's meaning. As on the console, a null string pointer is refused
   (nothing is written, the result is 0), and strcmp compares bytes as signed. */
#include "firmware.h"

char *strcat(char *dst, const char *src) {
  if (!dst || !src) return 0;
  strcpy(dst + strlen(dst), src);
  return dst;
}

char *strncat(char *dst, const char *src, size_t n) {
  if (!dst || !src) return 0;
  char *d = dst + strlen(dst);
  while (n-- && *src) *d++ = *src++;
  *d = 0;
  return dst;
}

int strcmp(const char *a, const char *b) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  while (*a && *a == *b) a++, b++;
  return (signed char)*a - (signed char)*b;
}

int strncmp(const char *a, const char *b, size_t n) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  for (; n; n--, a++, b++)
    if (*a != *b || !*a) return (signed char)*a - (signed char)*b;
  return 0;
}

char *strcpy(char *dst, const char *src) {
  if (!dst || !src) return 0;
  char *d = dst;
  while ((*d++ = *src++)) {
  }
  return dst;
}

char *strncpy(char *dst, const char *src, size_t n) { /* pads with zeros; no terminator when src is n long */
  if (!dst || !src) return 0;
  char *d = dst;
  for (; n && *src; n--) *d++ = *src++;
  for (; n; n--) *d++ = 0;
  return dst;
}

size_t strlen(const char *s) {
  if (!s) return 0;
  const char *e = s;
  while (*e) e++;
  return e - s;
}

char *strchr(const char *s, int c) { /* also index; c = 0 finds the terminator */
  if (!s) return 0;
  for (;; s++) {
    if (*s == (char)c) return (char *)s;
    if (!*s) return 0;
  }
}

char *strrchr(const char *s, int c) { /* also rindex */
  if (!s) return 0;
  const char *found = 0;
  for (;; s++) {
    if (*s == (char)c) found = s;
    if (!*s) return (char *)found;
  }
}

char *strpbrk(const char *s, const char *set) {
  if (!s || !set) return 0;
  for (; *s; s++)
    if (strchr(set, *s)) return (char *)s;
  return 0;
}

size_t strspn(const char *s, const char *set) { /* length of the leading run of characters in set */
  size_t n = 0;
  if (!s || !set) return 0;
  while (s[n] && strchr(set, s[n])) n++;
  return n;
}

size_t strcspn(const char *s, const char *set) { /* length of the leading run of characters not in set */
  size_t n = 0;
  if (!s || !set) return 0;
  while (s[n] && !strchr(set, s[n])) n++;
  return n;
}

static char *tok_next; /* where the next strtok(0, set) goes on */

char *strtok(char *s, const char *set) {
  if (!s) s = tok_next;
  if (!s || !set) return 0;
  s += strspn(s, set);
  if (!*s) {
    tok_next = 0;
    return 0;
  }
  char *end = s + strcspn(s, set);
  if (*end) *end++ = 0;
  tok_next = end;
  return s;
}

char *strstr(const char *s, const char *sub) {
  if (!s || !sub) return 0;
  size_t n = strlen(sub);
  for (; *s; s++)
    if (!strncmp(s, sub, n)) return (char *)s;
  return *sub ? 0 : (char *)s;
}

int toupper(int c) {
  c &= 0xff;
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

int tolower(int c) {
  c &= 0xff;
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

/* Lengths with the top bit set are refused, as on the console. */
#define BAD_LENGTH(n) ((int32_t)(n) < 0)

void *memcpy(void *dst, const void *src, size_t n) {
  if (!dst || BAD_LENGTH(n)) return dst;
  uint8_t *d = dst;
  const uint8_t *s = src;
  while (n--) *d++ = *s++;
  return dst;
}

void *memmove(void *dst, const void *src, size_t n) {
  if (!dst || BAD_LENGTH(n)) return dst;
  uint8_t *d = dst;
  const uint8_t *s = src;
  if (d <= s || d >= s + n) return memcpy(dst, src, n);
  while (n--) d[n] = s[n]; /* overlapping with dst above src: copy from the end */
  return dst;
}

void *memset(void *dst, int c, size_t n) {
  if (!dst || BAD_LENGTH(n)) return dst;
  uint8_t *d = dst;
  while (n--) *d++ = (uint8_t)c;
  return dst;
}

int memcmp(const void *a, const void *b, size_t n) {
  if (!a || !b) return 0;
  const uint8_t *x = a, *y = b;
  for (; n; n--, x++, y++)
    if (*x != *y) return *x - *y;
  return 0;
}

void *memchr(const void *s, int c, size_t n) {
  if (!s || BAD_LENGTH(n)) return 0;
  for (const uint8_t *p = s; n; n--, p++)
    if (*p == (uint8_t)c) return (void *)p;
  return 0;
}

void *bcopy(const void *src, void *dst, size_t n) { /* memcpy with the pointers swapped; returns src */
  if (src) memcpy(dst, src, n);
  return (void *)src;
}

void *bzero(void *dst, size_t n) { return memset(dst, 0, n); }

int bcmp(const void *a, const void *b, size_t n) { return memcmp(a, b, n); }
