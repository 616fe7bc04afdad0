/* Ordinary C on the console: 64-bit integers, floating point, the C
   library's formatting, conversions, sorting and searching, the heap and
   <math.h>. The R3000A has no 64-bit arithmetic and no floating-point unit:
   64-bit division and every float and double operation are calls into the
   SDK's runtime, the rest is newlib. The inputs come as text, read by
   strtoll and strtod, so that the compiler cannot work the results out
   while it compiles: the console computes every one of them. The same
   source built for the host prints the same lines. */
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define N(a) (sizeof(a) / sizeof(a)[0])

static const double pi = 3.14159265358979323846;

/* ---- 64-bit integers ------------------------------------------------------------------ */

/* C rounds a quotient toward zero and gives the remainder the dividend's
   sign: a == a / b * b + a % b, |a % b| < |b|. */
static void divisions(const char *text) {
  printf("64-bit division, toward zero\n");
  for (char *end;; text = end) {
    long long a = strtoll(text, &end, 10);
    if (end == text) break;
    long long b = strtoll(text = end, &end, 10);
    long long q = a / b, r = a % b;
    int sound = q * b + r == a && llabs(r) < llabs(b) && (r == 0 || (r < 0) == (a < 0));
    printf("  %20lld / %-11lld = %19lld rem %-11lld %s\n", a, b, q, r, sound ? "ok" : "WRONG");
  }
}

static void unsigned_divisions(const char *text) {
  printf("unsigned 64-bit division\n");
  for (char *end;; text = end) {
    unsigned long long a = strtoull(text, &end, 10);
    if (end == text) break;
    unsigned long long b = strtoull(text = end, &end, 10);
    printf("  %llu / %llu = %llu rem %llu (0x%llx)\n", a, b, a / b, a % b, a / b);
  }
}

static long long gcd(long long a, long long b) {
  while (b != 0) {
    long long r = a % b;
    a = b;
    b = r;
  }
  return a;
}

/* n! up to 20, the largest that fits in 64 bits; Fibonacci numbers, whose
   greatest common divisors are Fibonacci numbers again: gcd(F(m), F(n)) =
   F(gcd(m, n)). */
static void products(const char *text) {
  char *end;
  int last = (int)strtol(text, &end, 10), m = (int)strtol(end, &end, 10), n = (int)strtol(end, &end, 10);
  printf("factorials and Fibonacci numbers\n");
  if (last > 20 || m < 0 || m > 92 || n < 0 || n > 92) {
    printf("  only up to 20! and F(92)\n");
    return;
  }
  unsigned long long f = 1;
  for (int i = 1; i <= last; i++) {
    f *= (unsigned long long)i;
    if (i % 5 == 0) printf("  %2d! = %llu = 0x%llx\n", i, f, f);
  }
  long long fib[93] = {0, 1}; /* F(92) is the last below 2^63 */
  for (int i = 2; i < (int)N(fib); i++) fib[i] = fib[i - 1] + fib[i - 2];
  long long g = gcd(fib[m], fib[n]);
  printf("  F(%d) = %lld, F(%d) = %lld\n", m, fib[m], n, fib[n]);
  printf("  gcd = %lld = F(%lld): %s\n", g, gcd(m, n), g == fib[gcd(m, n)] ? "yes" : "no");
  printf("  F(92) = %lld, F(92) %% 1000000007 = %lld\n", fib[92], fib[92] % 1000000007);
}

/* Between 64-bit integers and doubles, which hold 53 bits: 2^53 + 1 goes to
   the even neighbour; large doubles come back to integers exactly. */
static void conversions(const char *text) {
  char *end;
  long long i = strtoll(text, &end, 10);
  double d = strtod(end, &end), u = strtod(end, &end);
  printf("conversions\n");
  printf("  (double)%lld = %.1f\n", i, (double)i);
  printf("  (long long)%g = %lld, (long long)%g = %lld\n", d, (long long)d, -d / 3, (long long)(-d / 3));
  printf("  (unsigned long long)%g = %llu\n", u, (unsigned long long)u);
  printf("  (double)%llu = %.1f\n", (unsigned long long)u + 1, (double)((unsigned long long)u + 1));
}

/* ---- floating point ------------------------------------------------------------------- */

/* printf's three ways with a double. */
static void formats(const char *text) {
  printf("%%e, %%g and %%f\n");
  for (char *end;; text = end) {
    while (*text == ' ') text++;
    double x = strtod(text, &end);
    if (end == text) break;
    char shown[24]; /* the number as it was written */
    snprintf(shown, sizeof shown, "%.*s", (int)(end - text), text);
    printf("  %-15s %-14e %-12g %.6f\n", shown, x, x, x);
  }
}

static void maths(const char *text) {
  char *end;
  double two = strtod(text, &end), rate = strtod(end, &end), years = strtod(end, &end);
  int from = (int)strtol(end, &end, 10), step = (int)strtol(end, &end, 10), to = (int)strtol(end, &end, 10);
  printf("<math.h>\n");
  /* sqrt, floor and fmod are exact (or correctly rounded): every digit */
  printf("  sqrt(%g) = %.17g, squared %.17g\n", two, sqrt(two), sqrt(two) * sqrt(two));
  printf("  floor(-%g) = %g, floor(%g) = %g\n", two + 0.5, floor(-(two + 0.5)), two + 0.5, floor(two + 0.5));
  printf("  fmod(-7.5, %g) = %g, fmod(10, 0.3) = %.17g\n", two, fmod(-7.5, two), fmod(10.0, 0.3 * (two - 1)));
  /* the others to 10 places */
  printf("  pi = 4 atan2(1, 1) = %.10f, e = exp(1) = %.10f\n", 4 * atan2(1.0, two - 1), exp(two - 1));
  printf("  pow(%g, 0.5) = %.10f, log(%g) = %.10f\n", two, pow(two, 0.5), two, log(two));
  for (int deg = from; deg <= to; deg += step) {
    double a = deg * pi / 180;
    printf("  %4d degrees: sin %9.6f cos %9.6f atan2(sin, cos) %7.2f degrees\n", deg, sin(a), cos(a),
           atan2(sin(a), cos(a)) * 180 / pi);
  }
  printf("  1000 at %g%% for %g years: %.2f, compounded continuously %.2f, doubled after %.4f years\n",
         rate * 100, years, 1000 * pow(1 + rate, years), 1000 * exp(rate * years), log(two) / log(1 + rate));
}

/* Rounding: 0.1 is not a binary fraction. */
static void sums(const char *text) {
  float tenth_f = strtof(text, NULL);
  double tenth = strtod(text, NULL);
  float sum_f = 0;
  double sum = 0;
  for (int i = 0; i < 10; i++) {
    sum_f += tenth_f;
    sum += tenth;
  }
  printf("ten %s added: as float %.9g, as double %.17g\n", text, (double)sum_f, sum);
}

/* strtod reads what it can and says where it stopped. */
static void parsing(void) {
  static const char *const texts[] = {"2.99792458e8 m/s", "-.5e-3", "  42abc", "1e400", "nothing"};
  printf("strtod\n");
  for (size_t i = 0; i < N(texts); i++) {
    char *end;
    errno = 0;
    double x = strtod(texts[i], &end);
    printf("  \"%s\": %g, then \"%s\"%s\n", texts[i], x, end, errno == ERANGE ? " (out of range)" : "");
  }
}

/* ---- sorting, searching and the heap --------------------------------------------------- */
struct city {
  const char *name;
  double lat, lon;  /* degrees */
  long long people; /* metropolitan area */
};

static struct city cities[] = {
    {"Lagos", 6.5244, 3.3792, 15388000},     {"Tokyo", 35.6762, 139.6503, 37400068},
    {"Lima", -12.0464, -77.0428, 10719000},  {"Oslo", 59.9139, 10.7522, 1064235},
    {"Sydney", -33.8688, 151.2093, 5312163}, {"Cairo", 30.0444, 31.2357, 21750000},
    {"Quito", -0.1807, -78.4678, 2011388},   {"Reykjavik", 64.1466, -21.9426, 233034},
};

static int by_people(const void *a, const void *b) {
  long long x = ((const struct city *)a)->people, y = ((const struct city *)b)->people;
  return x < y ? 1 : x > y ? -1 : 0; /* most first */
}
static int by_name(const void *a, const void *b) {
  return strcmp(((const struct city *)a)->name, ((const struct city *)b)->name);
}

/* Great-circle distance in km (haversine), on a sphere of the Earth's mean radius. */
static double distance(const struct city *a, const struct city *b) {
  const double rad = pi / 180, r = 6371.0088;
  double dlat = (b->lat - a->lat) * rad, dlon = (b->lon - a->lon) * rad;
  double h =
      sin(dlat / 2) * sin(dlat / 2) + cos(a->lat * rad) * cos(b->lat * rad) * sin(dlon / 2) * sin(dlon / 2);
  return 2 * r * atan2(sqrt(h), sqrt(1 - h));
}

static struct city *find(const char *name) {
  struct city key = {name, 0, 0, 0};
  return bsearch(&key, cities, N(cities), sizeof cities[0], by_name);
}

static void places(void) {
  printf("cities by people (qsort)\n");
  qsort(cities, N(cities), sizeof cities[0], by_people);
  long long total = 0;
  for (size_t i = 0; i < N(cities); i++) {
    printf("  %-10s %10lld\n", cities[i].name, cities[i].people);
    total += cities[i].people;
  }
  printf("  %-10s %10lld, %.1f%% of them in %s\n", "together", total, 100.0 * cities[0].people / total,
         cities[0].name);

  printf("distances (bsearch by name)\n");
  qsort(cities, N(cities), sizeof cities[0], by_name);
  static const char *const pairs[][2] = {{"Oslo", "Cairo"},
                                         {"Lima", "Tokyo"},
                                         {"Quito", "Reykjavik"},
                                         {"Sydney", "Lagos"},
                                         {"Oslo", "Atlantis"}};
  for (size_t i = 0; i < N(pairs); i++) {
    const struct city *a = find(pairs[i][0]), *b = find(pairs[i][1]);
    char line[32];
    snprintf(line, sizeof line, "%s - %s", pairs[i][0], pairs[i][1]);
    if (a && b)
      printf("  %-18s %8.1f km\n", line, distance(a, b));
    else
      printf("  %-18s %s not found\n", line, a ? pairs[i][1] : pairs[i][0]);
  }
}

/* The primes below n by the sieve of Eratosthenes, in a block from calloc;
   i * i in 64 bits, since long has 32 here. Then a line made to measure:
   snprintf(NULL, 0, ...) counts its characters. */
static void heap(const char *text) {
  long n = strtol(text, NULL, 10);
  char *composite = calloc((size_t)n, 1);
  if (!composite) {
    printf("out of memory\n");
    exit(1);
  }
  long count = 0, last = 0;
  long long sum = 0;
  for (long i = 2; i < n; i++) {
    if (composite[i]) continue;
    count++;
    last = i;
    sum += i;
    for (long long j = (long long)i * i; j < n; j += i) composite[j] = 1;
  }
  free(composite);
#define PRIMES "%ld primes below %ld, the last %ld, their sum %lld"
  int length = snprintf(NULL, 0, PRIMES, count, n, last, sum);
  char *line = malloc((size_t)length + 1);
  if (!line) exit(1);
  snprintf(line, (size_t)length + 1, PRIMES, count, n, last, sum);
  printf("%s (%d characters)\n", line, length);
  free(line);
}

int main(void) {
  divisions(
      "9223372036854775807 1000003  -1000000000000 7  -7 2  7 -2  -7 -2  "
      "-9223372036854775808 10  -9223372036854775807 -4294967296  123456789012345678 -1");
  unsigned_divisions(
      "18446744073709551615 10  18446744073709551615 4294967295  12345678901234567890 987654321");
  products("20 90 60");
  conversions("9007199254740993 1e18 1.8e19");
  formats("6.02214076e23 0.333333333333 1e-5 123456789 100000 1000000 -2.5 0.0001");
  maths("2 0.05 30  -135 45 180");
  sums("0.1");
  parsing();
  places();
  heap("100000");
  return 0;
}
