/* Pad initialisation (B0 0x12-0x15): the buffers named are filled with 0xFF
   (nothing pressed) over the sizes given, and nothing beyond them. With no
   window open the machine writes nothing into them, so what is read back is
   what the firmware left. */
#include "check.h"

static uint8_t buf1[40], buf2[40];
static uint8_t words[12];

static int count(const uint8_t *p, int value, int n) {
  int k = 0;
  for (int i = 0; i < n; i++) k += p[i] == value;
  return k;
}

int main(void) {
  InitPad(buf1, 34, buf2, 20);
  CHECK("buf1: 0xFF over its size", count(buf1, 0xff, 34), 34);
  CHECK("buf1: untouched past its size", count(buf1 + 34, 0, 6), 6);
  CHECK("buf2: 0xFF over its size", count(buf2, 0xff, 20), 20);
  CHECK("buf2: untouched past its size", count(buf2 + 20, 0, 20), 20);
  CHECK("status and id bytes", buf1[0] << 8 | buf1[1], 0xffff);
  CHECK("buttons: none pressed", buf1[2] << 8 | buf1[3], 0xffff);

  StartPad();
  StopPad();
  CHECK("StartPad/StopPad leave buf1", count(buf1, 0xff, 34) + count(buf1 + 34, 0, 6), 40);

  CHECK("old init: type 0x20000001 accepted", InitPadOld(0x20000001, words + 4), 2);
  CHECK("old init: button word 0xFFFFFFFF", count(words + 4, 0xff, 4), 4);
  CHECK("old init: neighbours untouched", count(words, 0, 4) + count(words + 8, 0, 4), 8);
  CHECK("old init: type 0x20000000 accepted", InitPadOld(0x20000000, words + 8), 2);
  CHECK("old init: other types refused", InitPadOld(0x10000000, words), 0);
  CHECK("old init: refused leaves the word", count(words, 0, 4), 4);
  return done("pad");
}
