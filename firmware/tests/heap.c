/* InitHeap, malloc, free, calloc and realloc (A0 0x39, 0x33, 0x34, 0x37, 0x38)
   on a 4 KiB region. */
#include "check.h"

#define HEAP ((uint8_t *)0x80100000)
#define HEAP_SIZE 0x1000

static int inside(void *p, size_t n) { return (uint8_t *)p >= HEAP && (uint8_t *)p + n <= HEAP + HEAP_SIZE; }

static int all(const uint8_t *p, int value, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (p[i] != value) return 0;
  return 1;
}

int main(void) {
  CHECK("malloc before InitHeap fails", malloc(16), 0);

  memset(HEAP, 0xee, HEAP_SIZE);
  InitHeap(HEAP, HEAP_SIZE);
  uint8_t *a = malloc(100), *b = malloc(200);
  CHECK("a inside the heap", inside(a, 100), 1);
  CHECK("b inside the heap", inside(b, 200), 1);
  CHECK("a aligned", (uintptr_t)a & 3, 0);
  CHECK("b aligned", (uintptr_t)b & 3, 0);
  CHECK("a and b apart", a + 100 <= b || b + 200 <= a, 1);
  memset(a, 0x11, 100);
  memset(b, 0x22, 200);

  free(a);
  uint8_t *c = malloc(100);
  CHECK("a freed block of the same size is reused", c, a);
  free(c);
  uint8_t *d = malloc(40);
  CHECK("a smaller block goes into the freed one", d, a);
  uint8_t *e = malloc(40);
  CHECK("the rest of the freed block is used next", inside(e, 40) && e > d && e + 40 <= b, 1);
  CHECK("b untouched", all(b, 0x22, 200), 1);

  free(d);
  free(e);
  free(b);
  free(0);                                    /* harmless */
  uint8_t *all_of_it = malloc(HEAP_SIZE - 4); /* one 4-byte header */
  CHECK("freed neighbours merge into the whole heap", all_of_it != 0 && inside(all_of_it, HEAP_SIZE - 4), 1);
  CHECK("nothing left", malloc(4), 0);
  free(all_of_it);
  CHECK("more than the heap", malloc(HEAP_SIZE), 0);
  CHECK("far more than the heap", malloc(0xfffffff0), 0);

  uint8_t *z = calloc(10, 10);
  CHECK("calloc inside", inside(z, 100), 1);
  CHECK("calloc zeroes", all(z, 0, 100), 1);
  CHECK("calloc size overflow", calloc(0x80000001, 2), 0); /* the product wraps to 2 */
  free(z);

  char *p = malloc(8);
  strcpy(p, "abcdefg");
  char *q = realloc(p, 300);
  CHECK("realloc inside", inside(q, 300), 1);
  CHECK_STR("realloc keeps the contents", q, "abcdefg");
  CHECK("realloc to 0 frees", realloc(q, 0), 0);
  char *r = realloc(0, 16);
  CHECK("realloc of null allocates", inside(r, 16), 1);

  InitHeap(HEAP, HEAP_SIZE); /* forgets every block */
  CHECK("InitHeap starts over", malloc(HEAP_SIZE - 4) != 0, 1);
  return done("heap");
}
