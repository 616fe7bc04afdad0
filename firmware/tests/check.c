/* The checks the test programs report through. */
#include "check.h"

static int checks, failures;

void check_u32(int line, const char *what, uint32_t got, uint32_t want) {
  checks++;
  if (got == want) return;
  failures++;
  printf("FAIL line %d: %s: expected 0x%08x (%d), got 0x%08x (%d)\n", line, what, want, want, got, got);
}

static int same(const char *a, const char *b) { /* not the firmware's strcmp, which is under test */
  if (!a || !b) return a == b;
  while (*a && *a == *b) a++, b++;
  return *a == *b;
}

void check_str(int line, const char *what, const char *got, const char *want) {
  checks++;
  if (same(got, want)) return;
  failures++;
  printf("FAIL line %d: %s: expected \"%s\", got \"%s\"\n", line, what, want, got);
}

int done(const char *name) {
  printf("%s: %d checks, %d failed\n", name, checks, failures);
  return failures;
}
