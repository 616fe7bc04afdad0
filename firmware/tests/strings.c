/* String, memory, character and number functions of table A0, case by case. */
#include "check.h"

static int sign(int v) { return v < 0 ? -1 : v > 0; }

static void compares(void) {
  static const struct {
    const char *a, *b;
    size_t n;      /* for strncmp */
    int cmp, ncmp; /* expected signs */
  } rows[] = {
      {"abc", "abc", 3, 0, 0},
      {"abc", "abd", 3, -1, -1},
      {"abd", "abc", 2, 1, 0},
      {"ab", "abc", 3, -1, -1},
      {"abc", "ab", 5, 1, 1},
      {"", "", 1, 0, 0},
      {"abcdef", "abcxyz", 3, -1, 0},
      {"abc", "xyz", 0, -1, 0},
      {"\x80", "a", 1, -1, -1}, /* bytes compare as signed */
      {0, 0, 1, 0, 0},          /* null strings: 0 if both, else the null one is smaller */
      {0, "a", 1, -1, -1},
      {"a", 0, 1, 1, 1},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
    CHECK("strcmp sign", sign(strcmp(rows[i].a, rows[i].b)), rows[i].cmp);
    CHECK("strncmp sign", sign(strncmp(rows[i].a, rows[i].b, rows[i].n)), rows[i].ncmp);
  }
}

static void copies(void) {
  char buf[16];
  static const char *lengths[] = {"", "a", "hello world"};
  static const size_t want_length[] = {0, 1, 11};
  for (int i = 0; i < 3; i++) CHECK("strlen", strlen(lengths[i]), want_length[i]);
  CHECK("strlen of null", strlen(0), 0);

  CHECK("strcpy result", strcpy(buf, "copy"), buf);
  CHECK_STR("strcpy", buf, "copy");
  CHECK("strcpy refuses null", strcpy(0, "x"), 0);

  CHECK("strcat result", strcat(buf, "cat"), buf);
  CHECK_STR("strcat", buf, "copycat");
  strcpy(buf, "foo");
  CHECK("strncat result", strncat(buf, "barbaz", 3), buf);
  CHECK_STR("strncat cut", buf, "foobar");
  strncat(buf, "!?", 10);
  CHECK_STR("strncat whole", buf, "foobar!?");

  memset(buf, 'x', sizeof buf);
  CHECK("strncpy result", strncpy(buf, "abc", 6), buf);
  static const char padded[8] = {'a', 'b', 'c', 0, 0, 0, 'x', 'x'};
  CHECK("strncpy pads with zeros to n", memcmp(buf, padded, 8), 0);
  memset(buf, 'x', sizeof buf);
  strncpy(buf, "abcdef", 3);
  CHECK("strncpy of a longer source adds no terminator", memcmp(buf, "abcx", 4), 0);
}

static void searches(void) {
  static const char s[] = "hello";
  CHECK("strchr", strchr(s, 'l'), s + 2);
  CHECK("index", index(s, 'l'), s + 2);
  CHECK("strchr missing", strchr(s, 'z'), 0);
  CHECK("strchr terminator", strchr(s, 0), s + 5);
  CHECK("strrchr", strrchr(s, 'l'), s + 3);
  CHECK("rindex", rindex(s, 'l'), s + 3);
  CHECK("strrchr first", strrchr(s, 'h'), s);
  CHECK("strrchr missing", strrchr(s, 'z'), 0);
  CHECK("strchr of null", strchr(0, 'a'), 0);

  static const char w[] = "hello world";
  CHECK("strpbrk", strpbrk(w, "ow"), w + 4);
  CHECK("strpbrk missing", strpbrk(w, "xyz"), 0);
  CHECK("strspn", strspn("aabbcx", "ab"), 4);
  CHECK("strspn none", strspn("xab", "ab"), 0);
  CHECK("strcspn", strcspn("hello, world", ",!"), 5);
  CHECK("strcspn empty set", strcspn("abc", ""), 3);

  static const char a[] = "aaab";
  CHECK("strstr after a partial match", strstr(a, "aab"), a + 1);
  CHECK("strstr", strstr(s, "lo"), s + 3);
  CHECK("strstr missing", strstr(s, "low"), 0);
  CHECK("strstr empty", strstr(s, ""), s);

  char t[] = "  one, two,,three ";
  CHECK_STR("strtok 1", strtok(t, " ,"), "one");
  CHECK_STR("strtok 2", strtok(0, " ,"), "two");
  CHECK_STR("strtok 3", strtok(0, " ,"), "three");
  CHECK("strtok end", strtok(0, " ,"), 0);
  CHECK("strtok after the end", strtok(0, " ,"), 0);
  CHECK("strtok leaves the text in place", t + 2, strchr(t, 'o'));
}

static void characters(void) {
  static const struct {
    int c, upper, lower;
  } rows[] = {
      {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'}, {'Z', 'Z', 'z'},   {'0', '0', '0'}, {'@', '@', '@'},
      {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'}, {0x161, 'A', 'a'}, /* only the low byte counts */
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
    CHECK("toupper", toupper(rows[i].c), rows[i].upper);
    CHECK("tolower", tolower(rows[i].c), rows[i].lower);
  }
}

static void memory(void) {
  char buf[12];
  memset(buf, '.', sizeof buf);
  CHECK("memset result", memset(buf + 1, 0x15a, 7), buf + 1);
  CHECK("memset low byte, n bytes", memcmp(buf, ".ZZZZZZZ....", 12), 0);
  CHECK("memcpy result", memcpy(buf + 2, "12345", 5), buf + 2);
  CHECK("memcpy", memcmp(buf, ".Z12345Z....", 12), 0);
  static const char ab[] = "ab";
  CHECK("bcopy result is the source", bcopy(ab, buf + 9, 2), ab);
  CHECK("bcopy", memcmp(buf, ".Z12345Z.ab.", 12), 0);
  CHECK("bzero result", bzero(buf, 3), buf);
  CHECK("bzero",
        memcmp(buf,
               "\0\0\0"
               "2345Z.ab.",
               12),
        0);

  memcpy(buf, "abcdefghij", 10);
  CHECK("memmove result", memmove(buf + 2, buf, 5), buf + 2);
  CHECK("memmove up over itself", memcmp(buf, "ababcdehij", 10), 0);
  memcpy(buf, "abcdefghij", 10);
  memmove(buf, buf + 2, 5);
  CHECK("memmove down over itself", memcmp(buf, "cdefgfghij", 10), 0);

  CHECK("memcmp equal", memcmp("abc", "abc", 3), 0);
  CHECK("memcmp only n bytes", memcmp("abcX", "abcY", 3), 0);
  CHECK("memcmp smaller", sign(memcmp("abc", "abd", 3)), -1);
  CHECK("memcmp bytes are unsigned", sign(memcmp("\x80", "\x01", 1)), 1);
  CHECK("bcmp equal", bcmp("xyz", "xyz", 3), 0);
  CHECK("bcmp differs", bcmp("xyz", "xya", 3) != 0, 1);

  static const char m[] = "abc\0abc";
  CHECK("memchr", memchr(m, 'c', 7), m + 2);
  CHECK("memchr first byte", memchr(m, 'a', 7), m);
  CHECK("memchr zero byte", memchr(m, 0, 7), m + 3);
  CHECK("memchr within n only", memchr(m, 'c', 2), 0);
}

static void numbers(void) {
  static const struct {
    const char *s;
    int base;
    uint32_t value;
    int used; /* characters consumed; 0 when nothing converts */
  } rows[] = {
      {"123", 10, 123, 3},
      {"  -42xyz", 10, (uint32_t)-42, 5},
      {"+7", 10, 7, 2},
      {"\t\n 9", 10, 9, 4},
      {"0x1F", 16, 31, 4},
      {"0x1F", 0, 31, 4},
      {"017", 0, 15, 3},
      {"99", 0, 99, 2},
      {"ff", 16, 255, 2},
      {"z", 36, 35, 1},
      {"101", 2, 5, 3},
      {"12", 8, 10, 2},
      {"9", 8, 0, 0},
      {"abc", 10, 0, 0},
      {"  -x", 10, 0, 0},
      {"4294967295", 10, 0xffffffff, 10},
      {"-2147483648", 10, 0x80000000, 11},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
    char *end = 0;
    CHECK(rows[i].s, strtol(rows[i].s, &end, rows[i].base), rows[i].value);
    CHECK("strtol end", end - rows[i].s, rows[i].used);
    end = 0;
    CHECK(rows[i].s, strtoul(rows[i].s, &end, rows[i].base), rows[i].value);
    CHECK("strtoul end", end - rows[i].s, rows[i].used);
  }
  CHECK("strtol without end pointer", strtol("55", 0, 10), 55);
  CHECK("atoi", atoi("  -123abc"), -123);
  CHECK("atoi decimal only", atoi("017"), 17);
  CHECK("atol", atol("2147483647"), 0x7fffffff);
  CHECK("atoi nothing", atoi("x1"), 0);

  static const int32_t abs_rows[][2] = {{-5, 5}, {5, 5}, {0, 0}, {-100000, 100000}, {INT32_MIN, INT32_MIN}};
  for (size_t i = 0; i < sizeof abs_rows / sizeof abs_rows[0]; i++) {
    CHECK("abs", abs(abs_rows[i][0]), abs_rows[i][1]);
    CHECK("labs", labs(abs_rows[i][0]), abs_rows[i][1]);
  }

  /* x = x * 0x41C64E6D + 0x3039; result (x >> 16) & 0x7FFF */
  srand(1);
  CHECK("rand 1", rand(), 16838);
  CHECK("rand 2", rand(), 5758);
  CHECK("rand 3", rand(), 10113);
  srand(1);
  CHECK("srand restarts", rand(), 16838);
  srand(0x12345678);
  CHECK("rand after srand", rand(), 2929);
}

int main(void) {
  compares();
  copies();
  searches();
  characters();
  memory();
  numbers();
  return done("strings");
}
