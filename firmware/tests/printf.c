/* printf (A0 0x3F): each row is printed between brackets, followed by the
   count printf returned. */
#include <bios.h>

static const struct {
  const char *format;
  uint32_t value;
} numbers[] = {
    {"%d", 0},
    {"%d", 42},
    {"%d", (uint32_t)-42},
    {"%i", 12345},
    {"%d", 0x7fffffff},
    {"%d", 0x80000000},
    {"%u", 0xffffffff},
    {"%u", 3000000000u},
    {"%x", 0xdeadbeef},
    {"%X", 0xdeadbeef},
    {"%x", 0},
    {"%p", 0x80010000},
    {"%p", 0xbeef},
    {"%5d", 42},
    {"%-5d|", 42},
    {"%05d", 42},
    {"%05d", (uint32_t)-42},
    {"%-05d|", (uint32_t)-42},
    {"%2d", 12345},
    {"%08x", 0xbeef},
    {"%8X", 0xbeef},
    {"%-8x|", 0xbeef},
    {"%010u", 4000000000u},
    {"%ld", (uint32_t)-7},
    {"%lx", 255},
    {"%lu", 7},
    {"%c", 'A'},
    {"%3c", 'B'},
    {"%-3c|", 'C'},
    {"%%", 0},
    {"100%% of %d", 5},
    {"no conversion", 0},
};

static const struct {
  const char *format;
  const char *value;
} strings[] = {
    {"%s", "hello"}, {"%8s", "hi"}, {"%-8s|", "hi"}, {"%s", ""}, {"%3s", "longer"}, {"<%s>", "inside"},
};

int main(void) {
  for (size_t i = 0; i < sizeof numbers / sizeof numbers[0]; i++) {
    printf("[");
    int n = printf(numbers[i].format, numbers[i].value);
    printf("] %d\n", n);
  }
  for (size_t i = 0; i < sizeof strings / sizeof strings[0]; i++) {
    printf("[");
    int n = printf(strings[i].format, strings[i].value);
    printf("] %d\n", n);
  }
  printf("[");
  int n = printf("%d %s %c %x %u", -1, "two", '3', 0x4f, 5u);
  printf("] %d\n", n);
  return 0;
}
