/* The heap of table A0: InitHeap (0x39) hands over a region, malloc (0x33),
   free (0x34), calloc (0x37) and realloc (0x38) manage it. Blocks lie end to
   end; each starts with a header word holding its size in bytes (header
   included, a multiple of 4) with bit 0 set while it is in use. malloc takes
   the first free block that fits, merging it with the free blocks after it
   first, and splits off what is left. Payloads are 4-byte aligned. */
#include "firmware.h"

#define USED 1u

static uint32_t *heap_start, *heap_end; /* no heap until InitHeap */

static uint32_t *next_block(uint32_t *b) { return b + (*b & ~USED) / 4; }

void InitHeap(void *addr, size_t size) {
  uintptr_t start = ((uintptr_t)addr + 3) & ~3u;
  uintptr_t end = ((uintptr_t)addr + size) & ~3u;
  heap_start = heap_end = (uint32_t *)start;
  if (end < start + 8) return; /* too small for one block */
  heap_end = (uint32_t *)end;
  *heap_start = end - start;
}

void *malloc(size_t n) {
  if (n > (size_t)((uint8_t *)heap_end - (uint8_t *)heap_start)) return 0;
  uint32_t need = (n + 4 + 3) & ~3u;
  for (uint32_t *b = heap_start; b < heap_end; b = next_block(b)) {
    if (*b & USED) continue;
    for (uint32_t *n2 = next_block(b); n2 < heap_end && !(*n2 & USED); n2 = next_block(b)) *b += *n2;
    if (*b < need) continue;
    if (*b - need >= 8) { /* room for another block after this one */
      b[need / 4] = *b - need;
      *b = need;
    }
    *b |= USED;
    return b + 1;
  }
  return 0;
}

void free(void *p) {
  uint32_t *b = (uint32_t *)p - 1;
  if (p && b >= heap_start && b < heap_end) *b &= ~USED;
}

void *calloc(size_t count, size_t size) {
  uint64_t total = (uint64_t)count * size;
  if (total >> 32) return 0;
  void *p = malloc((size_t)total);
  if (p) memset(p, 0, (size_t)total);
  return p;
}

void *realloc(void *p, size_t n) {
  if (!p) return malloc(n);
  if (!n) {
    free(p);
    return 0;
  }
  uint32_t have = (((uint32_t *)p)[-1] & ~USED) - 4;
  if (have >= n) return p;
  void *q = malloc(n);
  if (q) {
    memcpy(q, p, have);
    free(p);
  }
  return q;
}
