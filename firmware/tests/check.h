/* The checks of check.c: a check that fails prints what was expected and
   what came; main ends with done(), which prints the tally. */
#ifndef TESTS_CHECK_H
#define TESTS_CHECK_H

#include <bios.h>

#define CHECK(what, got, want) check_u32(__LINE__, what, (uint32_t)(got), (uint32_t)(want))
#define CHECK_STR(what, got, want) check_str(__LINE__, what, got, want)

void check_u32(int line, const char *what, uint32_t got, uint32_t want);
void check_str(int line, const char *what, const char *got, const char *want);
int done(const char *name); /* prints the tally; the number of failures */

#endif
