// R3000A interpreter, the reference backend: the rules of cpu.h applied
// after every instruction, the memory operations of memio.h inlined.
//
// Threaded dispatch: each instruction's handler ends with its own copy of the
// common tail, the next fetch and the jump to the next handler, so the host
// predicts each guest instruction's successor from that instruction's jump.
#include "cpu/cpu.h"

#include <cstdio>

#include "cpu/dasm.h"
#include "cpu/memio.h"
#include "driver/quit.h"
#include "gte/gte.h"

#define OP (w >> 26)
#define RS ((w >> 21) & 31)
#define RT ((w >> 16) & 31)
#define RD ((w >> 11) & 31)
#define SA ((w >> 6) & 31)
#define FUNCT (w & 0x3f)
#define UIMM (w & 0xffff)
#define SIMM (static_cast<uint32_t>(static_cast<int16_t>(w)))

#define rs gpr[RS]
#define rt gpr[RT]
#define rd gpr[RD]
#define srs SR[RS]
#define srt SR[RT]
#define ADDR (rs + SIMM)

#define COLD [[gnu::cold, gnu::noinline]]

COLD static void invalid(const char *format, uint32_t field) {
  offer_to_debugger(fault::invalid_instruction);
  printf(format, field, pc0);
}

// The cases a host division would get wrong or trap on: what the CPU leaves.
COLD static void divide(int32_t a, int32_t b) {
  if (b == 0) {
    printf("caca");
    LO = a < 0 ? 1 : 0xffffffff;
    HI = static_cast<uint32_t>(a);
  } else {  // -2^31 / -1 overflows
    LO = 0x80000000;
    HI = 0;
  }
}

COLD static void divide_u(uint32_t a) {  // by zero
  printf("caca");
  LO = 0xffffffff;
  HI = a;
}

COLD [[noreturn]] static void brk() { fatal(fault::brk, "Break occured...Bye!\n"); }

COLD static void regimm_invalid(uint32_t w) { invalid("%u: Invalid regimm opcode at 0x%8.8x", RT); }

// Kept out of execute(), which inlines everything else it calls.
[[gnu::noinline]] static void cop2(uint32_t w) { gte_opcode(w); }

COLD static void cop1(uint32_t w) {
  offer_to_debugger(fault::invalid_instruction);
  printf("%u: Invalid FPU opcode !!!!\n", w & 0x3f);
}

COLD static void cop0(uint32_t w) {
  if (debug_flag & DBG_COP0) {
    dasm(w);
    printf("CP0: %s\n", distring);
  }
  switch (RS) {
    case 0: rt = cp0[RD]; break;  // MFC0
    case 4: cp0[RD] = rt; break;  // MTC0
    default:                      // CFC0, CTC0, RFE...: nothing
      if (debug_flag & DBG_COP0) printf("Control Processor %u not Implemented at: 0x%8.8x\n", RS, pc0);
  }
}

// Unaligned word access: r the register, m the aligned word containing the
// address, n = address & 3.
static uint32_t lwl(uint32_t r, uint32_t m, uint32_t n) {
  return n == 3 ? m : (r & (0x00ffffffu >> (8 * n))) | (m << (24 - 8 * n));
}
static uint32_t lwr(uint32_t r, uint32_t m, uint32_t n) {
  return n == 0 ? m : (r & (0xffffff00u << (24 - 8 * n))) | (m >> (8 * n));
}
static uint32_t swl(uint32_t r, uint32_t m, uint32_t n) {
  return n == 3 ? r : (m & (0xffffff00u << (8 * n))) | (r >> (24 - 8 * n));
}
static uint32_t swr(uint32_t r, uint32_t m, uint32_t n) {
  return n == 0 ? r : (m & (0x00ffffffu >> (24 - 8 * n))) | (r << (8 * n));
}

#define op(x) op_##x  // handler labels, by op
#define fn(x) fn_##x  // and by funct for op 0

// Runs n >= 1 instructions: w, fetched at pc0 by the caller, then the ones it
// fetches into oc. Flattened, so that the RAM paths of the memory operations
// are inlined into the handlers.
//
// Meanwhile pc0 lives in pc and nstp is base - n + 1; CALL() writes both back,
// with npc, for the callee, which may read them or move npc (the CD-ROM stub
// enters the exception handler), and takes them up again after it. pend is
// false only while na and nc are both 0, which spares most tails from reading
// them.
[[gnu::flatten]] static void execute(uint32_t w, int32_t n) {
  // clang-format off
  static const void *const ops[64] = {  // by op
    &&op(0x00), &&op(0x01), &&op(0x02), &&op(0x03), &&op(0x04), &&op(0x05), &&op(0x06), &&op(0x07),
    &&op(0x08), &&op(0x09), &&op(0x0a), &&op(0x0b), &&op(0x0c), &&op(0x0d), &&op(0x0e), &&op(0x0f),
    &&op(0x10), &&op(0x11), &&op(0x12), &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,
    &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,
    &&op(0x20), &&op(0x21), &&op(0x22), &&op(0x23), &&op(0x24), &&op(0x25), &&op(0x26), &&bad_op,
    &&op(0x28), &&op(0x29), &&op(0x2a), &&op(0x2b), &&bad_op,   &&bad_op,   &&op(0x2e), &&bad_op,
    &&bad_op,   &&bad_op,   &&op(0x32), &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,
    &&bad_op,   &&bad_op,   &&op(0x3a), &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,   &&bad_op,
  };
  static const void *const special[64] = {  // op 0, by funct
    &&fn(0x00), &&bad_fn,   &&fn(0x02), &&fn(0x03), &&fn(0x04), &&bad_fn,   &&fn(0x06), &&fn(0x07),
    &&fn(0x08), &&fn(0x09), &&bad_fn,   &&bad_fn,   &&fn(0x0c), &&fn(0x0d), &&bad_fn,   &&bad_fn,
    &&fn(0x10), &&fn(0x11), &&fn(0x12), &&fn(0x13), &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,
    &&fn(0x18), &&fn(0x19), &&fn(0x1a), &&fn(0x1b), &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,
    &&fn(0x20), &&fn(0x21), &&fn(0x22), &&fn(0x23), &&fn(0x24), &&fn(0x25), &&fn(0x26), &&fn(0x27),
    &&bad_fn,   &&bad_fn,   &&fn(0x2a), &&fn(0x2b), &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,
    &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,
    &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,   &&bad_fn,
  };
  // clang-format on
  uint32_t pc = pc0, base = nstp + n;
  bool pend = nc | na;
#define SAVE (pc0 = pc, npc = pc + 4, nstp = base - n + 1)
// the tail adds 4 again: pc is npc after it
#define LOAD (pc = npc - 4, base = nstp + n - 1, pend = nc | na)
#define CALL(...) \
  do {            \
    SAVE;         \
    __VA_ARGS__;  \
    LOAD;         \
  } while (0)
#define JUMP(target) (na = 1, nb = (target), pend = true)
#define TARGET (pc + 4 + (SIMM << 2))                                 // of a branch
#define J_TARGET (((pc + 4) & 0xf0000000) | ((w << 2) & 0x0fffffff))  // of J, JAL
#define LINK (pc + 8)                                                 // after the delay slot
#define DISPATCH                       \
  do {                                 \
    if (OP == 0) goto *special[FUNCT]; \
    goto *ops[OP];                     \
  } while (0)
// The common tail, then the next instruction: r0 forced back to 0, the
// successor, and the rest of the tail when a jump is pending.
#define NEXT                                                        \
  do {                                                              \
    gpr[0] = 0;                                                     \
    pc += 4;                                                        \
    if (pend) [[unlikely]] {                                        \
      pc = delay_slot_step(pc, [base, n] { return base - n + 1; }); \
      pend = nc;                                                    \
    }                                                               \
    if (--n == 0) {                                                 \
      pc0 = pc;                                                     \
      nstp = base; /* base - n */                                   \
      return;                                                       \
    }                                                               \
    w = oc = fetch(pc);                                             \
    DISPATCH;                                                       \
  } while (0)

  DISPATCH;

  // clang-format off
  op(0x00): goto *special[FUNCT];                                   // SPECIAL
  fn(0x00): if (w) rd = rt << SA; NEXT;                             // SLL; 0 is NOP
  fn(0x02): rd = rt >> SA; NEXT;                                    // SRL
  fn(0x03): rd = static_cast<uint32_t>(srt >> SA); NEXT;            // SRA
  fn(0x04): rd = rt << (rs & 31); NEXT;                             // SLLV
  fn(0x06): rd = rt >> (rs & 31); NEXT;                             // SRLV
  fn(0x07): rd = static_cast<uint32_t>(srt >> (rs & 31)); NEXT;     // SRAV
  fn(0x08): JUMP(rs); NEXT;                                         // JR
  fn(0x09): rd = LINK; JUMP(rs); NEXT;                              // JALR: rs read after rd
  fn(0x0c): CALL(exception_entry(CAUSE_SYSCALL, pc)); NEXT;        // SYSCALL: epc is its own address
  fn(0x0d): CALL(brk());                                            // BREAK
  fn(0x10): rd = HI; NEXT;                                          // MFHI
  fn(0x11): HI = rs; NEXT;                                          // MTHI
  fn(0x12): rd = LO; NEXT;                                          // MFLO
  fn(0x13): LO = rs; NEXT;                                          // MTLO
  fn(0x18): CALL(r3k_mult(srs, srt)); NEXT;                         // MULT
  fn(0x19): CALL(r3k_multu(rs, rt)); NEXT;                          // MULTU
  fn(0x1a):                                                         // DIV
    if (srt != 0 && !(srs == INT32_MIN && srt == -1)) *SLO = srs / srt, *SHI = srs % srt;
    else CALL(divide(srs, srt));
    NEXT;
  fn(0x1b):                                                         // DIVU
    if (rt != 0) LO = rs / rt, HI = rs % rt;
    else CALL(divide_u(rs));
    NEXT;
  fn(0x20): fn(0x21): rd = rs + rt; NEXT;                           // ADD, ADDU: no trap
  fn(0x22): fn(0x23): rd = rs - rt; NEXT;                           // SUB, SUBU
  fn(0x24): rd = rs & rt; NEXT;                                     // AND
  fn(0x25): rd = rs | rt; NEXT;                                     // OR
  fn(0x26): rd = rs ^ rt; NEXT;                                     // XOR
  fn(0x27): rd = ~(rs | rt); NEXT;                                  // NOR
  fn(0x2a): rd = srs < srt; NEXT;                                   // SLT
  fn(0x2b): rd = rs < rt; NEXT;                                     // SLTU
  bad_fn: CALL(invalid("%u: Invalid special opcode at: 0x%8.8x\n", FUNCT)); NEXT;

  op(0x01):                                                         // REGIMM, by rt
    switch (RT) {
      case 0x00: if (srs < 0) JUMP(TARGET); break;                  // BLTZ
      case 0x01: if (srs >= 0) JUMP(TARGET); break;                 // BGEZ
      case 0x10: gpr[31] = LINK; if (srs < 0) JUMP(TARGET); break;  // BLTZAL: links before rs is read
      case 0x11: gpr[31] = LINK; if (srs >= 0) JUMP(TARGET); break; // BGEZAL
      default: CALL(regimm_invalid(w));
    }
    NEXT;
  op(0x02): JUMP(J_TARGET); NEXT;                                   // J
  op(0x03): gpr[31] = LINK; JUMP(J_TARGET); NEXT;                   // JAL
  op(0x04): if (rs == rt) JUMP(TARGET); NEXT;                       // BEQ
  op(0x05): if (rs != rt) JUMP(TARGET); NEXT;                       // BNE
  op(0x06): if (srs <= 0) JUMP(TARGET); NEXT;                       // BLEZ
  op(0x07): if (srs > 0) JUMP(TARGET); NEXT;                        // BGTZ
  op(0x08): op(0x09): rt = rs + SIMM; NEXT;                         // ADDI, ADDIU: no trap
  op(0x0a): rt = srs < static_cast<int32_t>(SIMM); NEXT;            // SLTI
  op(0x0b): rt = rs < SIMM; NEXT;                                   // SLTIU
  op(0x0c): rt = rs & UIMM; NEXT;                                   // ANDI
  op(0x0d): rt = rs | UIMM; NEXT;                                   // ORI
  op(0x0e): rt = rs ^ UIMM; NEXT;                                   // XORI
  op(0x0f): rt = UIMM << 16; NEXT;                                  // LUI
  op(0x10): CALL(cop0(w)); NEXT;                                    // COP0
  op(0x11): CALL(cop1(w)); NEXT;                                    // COP1: none
  op(0x12): CALL(cop2(w)); NEXT;                                    // COP2
  op(0x20): CALL(rt = rm_8s(ADDR)); NEXT;                           // LB
  op(0x21): CALL(rt = rm_16s(ADDR)); NEXT;                          // LH
  op(0x22): CALL(uint32_t a = ADDR; rt = lwl(rt, rm_32u(a & ~3u), a & 3)); NEXT;  // LWL
  op(0x23): CALL(rt = rm_32u(ADDR)); NEXT;                          // LW
  op(0x24): CALL(rt = rm_8u(ADDR)); NEXT;                           // LBU
  op(0x25): CALL(rt = rm_16u(ADDR)); NEXT;                          // LHU
  op(0x26): CALL(uint32_t a = ADDR; rt = lwr(rt, rm_32u(a & ~3u), a & 3)); NEXT;  // LWR
  op(0x28): CALL(wm_8(rt & 0xff, ADDR)); NEXT;                      // SB
  op(0x29): CALL(wm_16(rt & 0xffff, ADDR)); NEXT;                   // SH
  op(0x2a): CALL(uint32_t a = ADDR & ~3u; wm_32(swl(rt, rm_32u(a), ADDR & 3), a)); NEXT;  // SWL
  op(0x2b): CALL(wm_32(rt, ADDR)); NEXT;                            // SW
  op(0x2e): CALL(uint32_t a = ADDR & ~3u; wm_32(swr(rt, rm_32u(a), ADDR & 3), a)); NEXT;  // SWR
  op(0x32): CALL(gte_r1[RT] = rm_32u(ADDR)); NEXT;                  // LWC2: raw
  op(0x3a): CALL(wm_32(gte_r1[RT], ADDR)); NEXT;                    // SWC2: raw
  bad_op: CALL(invalid("%u: Invalid normal opcode at: 0x%8.8x\n", OP)); NEXT;
  // clang-format on
}

void opcode(uint32_t w) { execute(w, 1); }

static void interpret(int32_t n) {
  oc = fetch(pc0);
  execute(oc, n);
}

const cpu_backend interpreter = {"interpreter", interpret};
