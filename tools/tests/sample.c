/* A program with text, read-only data, initialised data and bss, for the
   converter's tests. */
#include <bios.h>

static const char message[] = "sample\n";
int counter = 0x1234567;
int table[4] = {1, 2, 3, 4};
static char scratch[256];

int main(void) {
  strcpy(scratch, message);
  printf("%s", scratch);
  return counter + table[3];
}
