// The crash report: the instruction and the registers, then the symbols.
#include "driver/crash.h"

#include "cpu/cpu.h"
#include "cpu/dasm.h"
#include "driver/machine.h"
#include "driver/quit.h"

bool firmware_code(uint32_t pc) {
  // The shift leaves the top 12 bits, so 0xbfc00000 to 0xbfcfffff all count as ROM.
  if ((pc >> 20) == 0xbfc) return true;  // the ROM
  uint32_t window = pc >> 24;
  // The top byte picks the RAM window and the low 24 bits give the offset: 0x8000ffff passes,
  // 0x80010000 does not.
  return (window == 0x00 || window == 0x80 || window == 0xa0) && (pc & 0xffffff) < 0x10000;
}

// A status without its own case reads "an error"; the report prints the number beside it, which
// still tells such cases apart.
static const char *reason(int status) {
  switch (status) {
    case QUIT_BAD_READ: return "a read from an unmapped address";
    case QUIT_BREAK: return "BREAK";
    case QUIT_GTE: return "a GTE error";
    case QUIT_GPU: return "a GPU error";
    default: return "an error";
  }
}

// clang-format off
static const char *const names[32] = {
    "zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0",   "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra"};
// clang-format on

void crash_report(FILE *out, int status, void (*symbols)(FILE *out)) {
  fprintf(out, "# Tixa # Crash report: the program ended by %s (status %d)\n", reason(status), status);
  fprintf(out, "pc%s\n", dasm(fetch(pc0)));
  // A nonzero nc means a jump is pending: pc0 is its delay slot and nb its target.
  if (nc) fprintf(out, "  in the delay slot of a jump to 0x%08x\n", nb);
  for (int i = 0; i < 32; i++)
    fprintf(out, "  r%-2d %-4s %08x%s", i, names[i], gpr[i], i % 4 == 3 ? "\n" : "");
  fprintf(out, "  hi %08x  lo %08x  pc %08x\n", HI, LO, pc0);
  fprintf(out, "  sr %08x  cause %08x  epc %08x  badvaddr %08x\n", cp0[12], cp0[13], cp0[14], cp0[8]);
  if (!symbols) return;
  // Only pc0 is tested, so a stop inside the firmware skips the symbols even when the program made
  // the call.
  if (firmware_code(pc0))
    fprintf(out, "pc is in the firmware's code: no program symbols\n");
  else
    symbols(out);
}
