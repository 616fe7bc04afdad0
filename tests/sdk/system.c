/* The system calls under newlib (sdk/syscalls.c): the heap's bounds, the
   frame counter's word kept out of it, what malloc gets of it, standard
   output's kind, and abort(), which ends the run with a line on standard
   error. A check that fails says what was expected and what came. */
#include <bios.h>
#include <errno.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#define FRAME_COUNTER ((volatile uint32_t *)0x80079d9c) /* the machine adds 1 every frame */

extern char *__sdk_stack_top;
extern char __stack_size[];

static void check(const char *what, uintptr_t got, uintptr_t want) {
  if (got == want)
    printf("%s: ok\n", what);
  else
    printf("%s: FAIL, expected 0x%08lx, got 0x%08lx\n", what, (unsigned long)want, (unsigned long)got);
}

static void wait_frames(int n) {
  for (int i = 0; i < n; i++) {
    uint32_t now = *FRAME_COUNTER;
    while (*FRAME_COUNTER == now) continue;
  }
}

int main(void) {
  /* sbrk first, before printf's buffer takes from the heap; the break goes
     back to the start before malloc's first call */
  char *start = sbrk(0);
  char *limit = __sdk_stack_top - (uintptr_t)__stack_size;
  char *first = sbrk(0x80079d9c - (uintptr_t)start); /* up to the frame counter's word, not over it */
  char *over = sbrk(8);
  char *rest = sbrk(limit - (over + 8));
  char *at_limit = sbrk(0);
  errno = 0;
  char *one_more = sbrk(1);
  int one_more_errno = errno;
  char *back = sbrk(start - limit);
  char *at_start = sbrk(0);
  errno = 0;
  char *below = sbrk(-8);
  int below_errno = errno;

  check("the heap starts after the bss", (uintptr_t)start, (uintptr_t)__heap_start);
  check("the stack's top is where the program started", (uintptr_t)__sdk_stack_top, 0x801ffff0);
  check("sbrk up to the frame counter's word", (uintptr_t)first, (uintptr_t)start);
  check("the next sbrk starts after that word", (uintptr_t)over, 0x80079da0);
  check("sbrk up to __stack_size below the stack's top", (uintptr_t)rest, (uintptr_t)over + 8);
  check("the break there", (uintptr_t)at_limit, (uintptr_t)limit);
  check("one byte more fails", (uintptr_t)one_more, (uintptr_t)-1);
  check("with ENOMEM", (uintptr_t)one_more_errno, ENOMEM);
  check("back to the start", (uintptr_t)back, (uintptr_t)limit);
  check("the break at the start", (uintptr_t)at_start, (uintptr_t)start);
  check("below the start fails", (uintptr_t)below, (uintptr_t)-1);
  check("with ENOMEM", (uintptr_t)below_errno, ENOMEM);

  /* malloc's blocks never hold the counter's word, which counts on */
  enum { BLOCK = 0x10000 };
  char *blocks[64];
  int n = 0;
  while (n < 64 && (blocks[n] = malloc(BLOCK)) != NULL) n++;
  size_t room = (size_t)(limit - start);
  /* less than three blocks of it left: what lies before the counter's word
     and at the end go to smaller blocks */
  check("64 KiB blocks until malloc refuses: all the heap but less than three",
        (size_t)n * BLOCK <= room && (size_t)(n + 3) * BLOCK > room, 1);
  int over_counter = -1;
  for (int i = 0; i < n; i++) {
    memset(blocks[i], 0x5a, BLOCK);
    if ((char *)FRAME_COUNTER >= blocks[i] && (char *)FRAME_COUNTER < blocks[i] + BLOCK) over_counter = i;
  }
  check("no block holds the counter's word", (uintptr_t)over_counter, (uintptr_t)-1);
  wait_frames(3);
  size_t changed = 0;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < BLOCK; k++) changed += blocks[i][k] != 0x5a;
  check("three frames later the blocks are as written", changed, 0);
  for (int i = 0; i < n; i++) free(blocks[i]);
  int again = 0;
  while (again < 64 && (blocks[again] = malloc(BLOCK)) != NULL) again++;
  check("after free, as many again", again, n);

  struct stat st;
  check("standard output is a character device", fstat(1, &st) == 0 && S_ISCHR(st.st_mode), 1);
  check("and a terminal, so lines go out as they end", isatty(1), 1);
  check("no file 3", isatty(3) == 0 && errno == EBADF, 1);
  check("standard input is at its end", read(0, blocks[0], 16), 0);
  fflush(stdout);
  abort();
}
