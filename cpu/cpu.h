// The R3000A as the rest of the machine sees it: the rules that every CPU
// backend follows, one function each; the backends behind one small
// interface; the firmware boot run and the multiply helpers.
#pragma once

#include <cstdint>
#include <cstring>

#include "bios/syscall.h"
#include "driver/machine.h"

// ---- the rules ---------------------------------------------------------------

constexpr uint32_t EXC_VECTOR = 0x80;         // the exception handler, in RAM
constexpr uint32_t CAUSE_SYSCALL = 0x20;      // cp0 13 after SYSCALL
constexpr uint32_t SHELL_ENTRY = 0x80030000;  // the boot run ends when the firmware gets here

// The instruction fetch: ROM above 0xafffffff, else RAM, with no hooks and
// no failure.
inline uint32_t fetch(uint32_t pc) {
  if (pc > 0xafffffff) [[unlikely]]
    return ROM32[(pc & 0x7ffff) >> 2];  // the firmware, at boot
  uint32_t w;
  memcpy(&w, RAM + (pc & 0x1ffffc), 4);  // RAM32[(pc & 0x1fffff) >> 2], one instruction shorter
  return w;
}

// The firmware's call entries: a jump there is offered to the call layer.
inline bool firmware_entry(uint32_t target) { return target == 0xa0 || target == 0xb0 || target == 0xc0; }

// Exception entry (SYSCALL, the CD-ROM stub's pseudo-interrupt), raised by
// the instruction at pc0 while it runs: cp0 13 = cause, cp0 14 = epc, and the
// instruction's successor (npc) becomes the vector. When the instruction is
// a delay slot, the pending jump still follows it (delay_slot_step).
inline void exception_entry(uint32_t cause, uint32_t epc) {
  cp0[13] = cause;
  cp0[14] = epc;
  npc = EXC_VECTOR;
}

// The end of an instruction that left a jump pending (na or nc set), after r0
// is cleared. pc is the instruction's successor (npc) and count() the
// instructions executed with it (what nstp must hold), asked for only when the
// call layer runs; returns the address of the next instruction. Afterwards na
// is 0 and nc is set only for a new delay slot.
//   nc: the instruction was a delay slot: the jump to nb is taken, a jump to a
//       firmware entry first offered to the call layer (appelle, which reads
//       pc0 and nstp: both are written first), which may answer the call and
//       return to r31 itself;
//   na: the instruction requested a jump: its delay slot is armed.
template <class Count>
inline uint32_t delay_slot_step(uint32_t pc, Count count) {
  if (nc) {
    if (firmware_entry(nb)) {
      pc0 = pc;
      nstp = count();
      pc = appelle(nb) ? pc0 : nb;  // answered: pc0 holds the return address
    } else {
      saute = 0;
      pc = nb;
    }
    nc = 0;
  }
  if (na) {
    nc = 1;
    na = 0;
  }
  return pc;
}

// ---- loops that wait ------------------------------------------------------------

// Whether waiting loops are skipped (wait_loop_skip); off: --no-wait-skip.
inline bool wait_skip = true;

// The longest loop body looked at, in instructions.
constexpr uint32_t WAIT_LOOP_MAX = 16;

// Instructions accounted for by wait_loop_skip without being run, in all.
inline uint64_t wait_skipped;

// Whether the last frame skipped a wait: a program that waits each frame
// is looked at in slices of WAIT_SEARCH_SLICE instructions, so that fewer
// iterations of its wait run before it is found.
inline bool waited_last_frame;
constexpr int32_t WAIT_SEARCH_SLICE = 2048;

// Called by the frame loops between runs of the backend, with left the
// instructions the frame still has. When pc0 is inside a loop that only
// waits, the loop is run to its head and for one iteration, and the rest of
// the frame's whole iterations are accounted for without running them: nstp
// grows by them, and the machine is exactly as after running them (at the
// head, nothing pending, every register as it was). Returns the instructions
// the frame has had: those run and those accounted for, at most left; the
// partial iteration at the frame's end is left to run.
//
// A loop only waits when its body (head to the delay slot of its one jump,
// a branch or J back to the head, at most WAIT_LOOP_MAX instructions, in
// RAM) holds nothing else but ALU operations and loads from plain RAM: no
// store, no multiply or divide, no coprocessor, no load of the pad buffer's
// bytes (those reads take key events), of the vblank counter's word while
// the CD-ROM flag is set (those reads advance it), or outside RAM (the
// register page); no load's base register written in the body; and when an
// iteration from the head leaves every register (r0-r31, HI, LO) as it found
// it. Never while a trace bit is set, nor when switched off.
int32_t wait_loop_skip(int32_t left);

// Forgets what wait_loop_skip has seen (cpu_reset).
void wait_loop_reset();

// ---- the backends ----------------------------------------------------------------

// A way of running guest instructions. Every backend fetches with fetch(),
// goes through the memory operations of cpu/memio.h with pc0 at the
// instruction and npc at pc0 + 4, continues at npc, and follows the rules
// above, so that all of them leave the machine in the same state after the
// same count.
struct cpu_backend {
  const char *name;
  void (*run)(int32_t n);  // runs n >= 1 instructions from pc0; nstp counts them
};

extern const cpu_backend interpreter;  // the reference

// Every backend this build has, the interpreter first; nullptr ends the list.
extern const cpu_backend *const cpu_backends[];

// The backend the machine runs on (the interpreter unless one is selected).
inline const cpu_backend *cpu = &interpreter;

// Selects the backend of that name; false, and nothing changed, when there is none.
bool select_cpu(const char *name);

// Runs n instructions on the selected backend (none when n <= 0).
inline void run_instructions(int32_t n) {
  if (n > 0) cpu->run(n);
}

// ---- the interpreter, the boot run, the multiplies ------------------------------

// Executes one instruction with the interpreter; word must be the one fetched at pc0.
void opcode(uint32_t word);

// HI:LO = the exact 64-bit product, signed and unsigned.
inline void r3k_mult(int32_t a, int32_t b) {
  uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(a) * b);
  HI = static_cast<uint32_t>(p >> 32);
  LO = static_cast<uint32_t>(p);
}
inline void r3k_multu(uint32_t a, uint32_t b) {
  uint64_t p = static_cast<uint64_t>(a) * b;
  HI = static_cast<uint32_t>(p >> 32);
  LO = static_cast<uint32_t>(p);
}

// Runs the firmware from pc0 until pc0 reaches SHELL_ENTRY, then resets nstp,
// sets the default vblank counter location and returns true. Every
// STOP_CHECK_INTERVAL instructions a stop request ends the program, and once
// limit instructions have run without the shell it returns false, the
// machine as it stands; a firmware that runs for long without getting there
// is reported once on standard error.
bool bootrom(uint64_t limit = UINT64_MAX);

// Puts the registers, the delay-slot state and the instruction count back to 0.
void cpu_reset();

struct StateIO;
// Saves or loads the registers, the delay-slot state and the instruction
// count; a load forgets what wait_loop_skip has seen (driver/state.h).
void cpu_state(StateIO &s);
