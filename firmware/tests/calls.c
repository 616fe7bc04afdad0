/* The call tables themselves: numbers without a function return 0 in v0
   (never hang), the calls that have nothing behind them answer and return,
   and the console output calls print. */
#include "regs.h"

typedef uint32_t (*caller)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

/* The firmware's own output calls; bios.h's putchar is B0 0x3D, which the
   machine answers before the firmware sees it. */
static void putchar_a0(int c) { bios_a0(0x3c, (uint32_t)c, 0, 0, 0); }
static void puts_b0(const char *s) { bios_b0(0x3f, (uintptr_t)s, 0, 0, 0); }

static jmp_buf exit_hook;

int main(void) {
  static const struct {
    const char *table;
    caller call;
    uint32_t function;
  } empty[] = {
      {"A0", call_a0, 0x00},                              /* file open: no files here */
      {"A0", call_a0, 0x12},       {"A0", call_a0, 0x3b}, /* getchar: no keyboard console */
      {"A0", call_a0, 0x45},       {"A0", call_a0, 0xb4}, {"A0", call_a0, 0x100}, {"A0", call_a0, 0xffffffff},
      {"B0", call_b0, 0x00},       {"B0", call_b0, 0x16}, {"B0", call_b0, 0x40},  {"B0", call_b0, 0x5b},
      {"B0", call_b0, 0x80000000}, {"C0", call_c0, 0x00}, {"C0", call_c0, 0x07},  {"C0", call_c0, 0x1000},
  };
  for (size_t i = 0; i < sizeof empty / sizeof empty[0]; i++) {
    uint32_t v = empty[i].call(empty[i].function, 1, 2, 3, 0);
    if (v) printf("%s %x: ", empty[i].table, empty[i].function);
    CHECK("no function: v0", v, 0);
  }

  uint32_t e1 = OpenEvent(0xf0000001, 2, 0x2000, 0), e2 = OpenEvent(0xf2000003, 2, 0x1000, 0);
  CHECK("OpenEvent: descriptor 0xF1xxxxxx", e1 >> 24, 0xf1);
  CHECK("OpenEvent: descriptor 0xF1xxxxxx", e2 >> 24, 0xf1);
  CHECK("OpenEvent: two events, two descriptors", e1 != e2, 1);
  CHECK("EnableEvent", EnableEvent(e1), 1);
  CHECK("TestEvent", TestEvent(e1), 1);
  CHECK("WaitEvent", WaitEvent(e1), 1);
  DeliverEvent(0xf0000001, 2);
  CHECK("DisableEvent", DisableEvent(e1), 1);
  CHECK("CloseEvent", CloseEvent(e1), 1);
  CHECK("CloseEvent", CloseEvent(e2), 1);

  volatile int reached = 0;
  ReturnFromException();
  reached++;
  SetDefaultExitFromException();
  reached++;
  SetCustomExitFromException(exit_hook);
  reached++;
  FlushCache();
  reached++;
  CHECK("hooks and FlushCache return to the caller", reached, 4);

  putchar_a0('x');
  puts("abc");
  puts_b0("def");
  puts("");
  puts(0);
  putchar_a0('\n');
  return done("calls");
}
