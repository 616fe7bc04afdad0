/* A table of scores: sorted with qsort, looked up with bsearch, totalled in
   64 bits and averaged in double, every line formatted by snprintf. */
#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct score {
  char name[8];
  int64_t points;
};

static struct score table[] = {
    {"ada", 3000000000LL}, {"bo", -125}, {"cy", 77777777777LL}, {"di", 42}, {"ed", 1LL << 40},
};
#define COUNT (sizeof table / sizeof table[0])

/* Compares instead of subtracting, because a difference of 64-bit points need not fit in the int
   that qsort expects. For 42 and -125 it gives 0 - 1 = -1, which puts 42 first. */
static int by_points(const void *a, const void *b) {
  int64_t x = ((const struct score *)a)->points, y = ((const struct score *)b)->points;
  return (x < y) - (x > y); /* highest first */
}

static int by_name(const void *a, const void *b) {
  return strcmp(((const struct score *)a)->name, ((const struct score *)b)->name);
}

int main(void) {
  char line[128];
  int64_t total = 0;
  qsort(table, COUNT, sizeof table[0], by_points);
  for (unsigned i = 0; i < COUNT; i++) {
    total += table[i].points;
    snprintf(line, sizeof line, "%u. %-4.7s%15" PRId64 " %8.3e", i + 1, table[i].name, table[i].points,
             (double)table[i].points);
    puts(line);
  }
  /* The cast makes this a division in double: 1180289405470 / 5 = 236057881094.00. */
  double mean = (double)total / COUNT;
  printf("total %lld, mean %.2f, per thousand %lld rest %lld\n", (long long)total, mean,
         (long long)(total / 1000), (long long)(total % 1000));
  printf("root of the mean %.6f\n", sqrt(mean));

  /* bsearch works on a table in the order of its own comparison, so the order by points has to be
     replaced before the lookups. */
  qsort(table, COUNT, sizeof table[0], by_name);
  /* by_name reads just the name, so the points of the key do not matter. */
  struct score key = {"di", 0};
  struct score *found = bsearch(&key, table, COUNT, sizeof table[0], by_name);
  printf("di: %s\n", found ? "found" : "missing");
  strcpy(key.name, "zz");
  printf("zz: %s\n", bsearch(&key, table, COUNT, sizeof table[0], by_name) ? "found" : "missing");
  return 0;
}
