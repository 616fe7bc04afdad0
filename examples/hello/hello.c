/* Prints through the firmware, uses its string functions and its heap, and
   returns to the start-up code, which ends the run. */
#include <bios.h>

#define HEAP_SIZE 0x10000 /* well below the stack at the top of RAM */

static int sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int main(void) {
  printf("Hello from the console!\n");
  printf("%d %d %u %x %c %s %%\n", 42, -7, 3000000000u, 0xbeef, 'Z', "done");
  printf("[%5d] [%-5d] [%08x]\n", 12, 34, 0x1a2b);

  char word[32];
  strcpy(word, "console");
  printf("\"%s\" has %d letters\n", word, (int)strlen(word));
  printf("compare: %d %d %d\n", sign(strcmp("abc", "abd")), sign(strcmp("abc", "abc")),
         sign(strcmp("b", "abc")));

  InitHeap(__heap_start, HEAP_SIZE);
  int *squares = malloc(10 * sizeof *squares);
  char *copy = malloc(strlen(word) + 1);
  if (!squares || !copy) {
    printf("out of memory\n");
    return 1;
  }
  int sum = 0;
  for (int i = 0; i < 10; i++) squares[i] = i * i;
  for (int i = 0; i < 10; i++) sum += squares[i];
  memcpy(copy, word, strlen(word) + 1);
  memset(word, 0, sizeof word);
  printf("sum of squares below 10: %d; copy: %s\n", sum, copy);
  free(copy);
  free(squares);

  printf("Bye.\n");
  return 0;
}
