/* SYSCALL through the handler at 0x80: EnterCriticalSection (a0 = 1) clears
   the interrupt enables (status bits 0 and 10) and returns 1 only if both
   were set; ExitCriticalSection (a0 = 2) sets them. Every other register
   comes back unchanged and execution goes on after the SYSCALL. */
#include "regs.h"

#define ENABLES 0x401
#define OTHER 0x40000000 /* coprocessor 2 usable: a bit the calls must keep */

int main(void) {
  uint32_t after[34];
  static const struct {
    uint32_t sr_before;
    uint32_t function;
    uint32_t result; /* v0; ~0 when v0 must be unchanged */
    uint32_t sr_after;
  } rows[] = {
      {OTHER | ENABLES, 1, 1, OTHER},   /* enabled: Enter returns 1 */
      {OTHER, 1, 0, OTHER},             /* already disabled: 0 */
      {OTHER | 0x001, 1, 0, OTHER},     /* only IEc */
      {OTHER | 0x400, 1, 0, OTHER},     /* only the mask bit */
      {OTHER, 2, ~0u, OTHER | ENABLES}, /* Exit enables */
      {OTHER | ENABLES, 2, ~0u, OTHER | ENABLES},
      {OTHER | 0x001, 0, ~0u, OTHER | 0x001},     /* 0: no function */
      {OTHER | ENABLES, 7, ~0u, OTHER | ENABLES}, /* unknown: nothing */
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
    set_sr(rows[i].sr_before);
    syscall_check(rows[i].function, after);
    uint32_t sr = get_sr();
    set_sr(0);
    CHECK("status after", sr, rows[i].sr_after);
    CHECK("v0", after[V0], rows[i].result == ~0u ? pattern(V0) : rows[i].result);
    CHECK("a0", after[A0], rows[i].function);
    check_registers("registers changed (bit n = rn, then HI 1 LO 2)", after, 1ull << V0 | 1ull << A0);
  }

  set_sr(ENABLES);
  syscall_check(1, after);
  CHECK("round trip: Enter from enabled", after[V0], 1);
  syscall_check(1, after);
  CHECK("round trip: Enter again", after[V0], 0);
  syscall_check(2, after);
  syscall_check(1, after);
  CHECK("round trip: Enter after Exit", after[V0], 1);
  set_sr(0);
  return done("syscall");
}
