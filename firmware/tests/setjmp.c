/* setjmp and longjmp (A0 0x13, 0x14): the registers a call preserves come
   back, the buffer has the console's layout, longjmp's value is setjmp's
   second result (0 included), and a jump leaves nested calls. */
#include "regs.h"

static jmp_buf buf;
static volatile int depth;

/* longjmp(buf, value) as a call that may come back (bios.h's longjmp is
   noreturn), so that one that does shows in the checks. */
static void jump(int value) { bios_a0(0x14, (uintptr_t)buf, (uint32_t)value, 0, 0); }

static void __attribute__((noinline)) dive(int levels, int value) {
  depth++;
  if (levels) dive(levels - 1, value);
  jump(value);
}

int main(void) {
  uint32_t after[12];
  CHECK("setjmp's second result", jump_check(buf, after), 0x1234);
  for (int i = 0; i < 8; i++) CHECK("s0-s7 after longjmp", after[i], pattern(16 + i));
  CHECK("fp after longjmp", after[8], pattern(30));
  CHECK("gp after longjmp", after[9], pattern(28));
  CHECK("sp after longjmp", after[10], after[11]);

  uint32_t code = (uint32_t)jump_check;
  CHECK("buf 0x00 ra: the return address in the caller", buf[0] > code && buf[0] < code + 0x100, 1);
  CHECK("buf 0x04 sp", buf[1], after[11]);
  CHECK("buf 0x08 fp", buf[2], pattern(30));
  for (int i = 0; i < 8; i++) CHECK("buf 0x0c-0x28 s0-s7", buf[3 + i], pattern(16 + i));
  CHECK("buf 0x2c gp", buf[11], pattern(28));

  volatile int rounds = 0;
  volatile int kept = 41;
  int r = setjmp(buf);
  rounds++;
  if (rounds == 1) {
    kept++;
    dive(3, 7);
  }
  if (rounds == 2) {
    CHECK("value out of nested calls", r, 7);
    CHECK("the calls ran", depth, 4);
    CHECK("locals survive", kept, 42);
    jump(0);
  }
  CHECK("value 0 is passed as it is", r, 0);
  CHECK("rounds", rounds, 3);
  return done("setjmp");
}
