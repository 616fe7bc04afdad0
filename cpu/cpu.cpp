// R3000A interpreter: one call of opcode() is one instruction, with branch
// delay slots kept in na/nb/nc and every taken jump offered to the firmware
// call layer once its delay slot has run.
#include "cpu/cpu.h"

#include <cstdio>

#include "bios/syscall.h"
#include "cpu/dasm.h"
#include "cpu/memio.h"
#include "driver/init.h"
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

static inline void jump(uint32_t target) {
  na = 1;
  nb = target;
}
static inline void branch(uint32_t w, bool taken) {
  if (taken) jump(pc0 + 4 + (SIMM << 2));
}

static void divide(int32_t a, int32_t b) {
  if (b == 0) {
    printf("caca");
    LO = a < 0 ? 1 : 0xffffffff;  // what the CPU leaves for a zero divisor
    HI = static_cast<uint32_t>(a);
  } else if (a == INT32_MIN && b == -1) {
    LO = 0x80000000;  // the quotient overflows; the host would trap
    HI = 0;
  } else {
    *SLO = a / b;
    *SHI = a % b;
  }
}

static void divide_u(uint32_t a, uint32_t b) {
  if (b == 0) {
    printf("caca");
    LO = 0xffffffff;
    HI = a;
  } else {
    LO = a / b;
    HI = a % b;
  }
}

static void special(uint32_t w) {
  switch (FUNCT) {
    case 0x00: rd = rt << SA; break;                                     // SLL
    case 0x02: rd = rt >> SA; break;                                     // SRL
    case 0x03: rd = static_cast<uint32_t>(srt >> SA); break;             // SRA
    case 0x04: rd = rt << (rs & 31); break;                              // SLLV
    case 0x06: rd = rt >> (rs & 31); break;                              // SRLV
    case 0x07: rd = static_cast<uint32_t>(srt >> (rs & 31)); break;      // SRAV
    case 0x08: jump(rs); break;                                          // JR
    case 0x09: rd = pc0 + 8; jump(rs); break;                            // JALR: rs read after rd
    case 0x0c:                                                           // SYSCALL
      cp0[14] = pc0;
      cp0[13] = 0x20;
      pc0 = 0x7c;  // the tail adds 4: the handler at 0x80
      break;
    case 0x0d: printf("Break occured...Bye!\n"); quit();                 // BREAK
    case 0x10: rd = HI; break;                                           // MFHI
    case 0x11: HI = rs; break;                                           // MTHI
    case 0x12: rd = LO; break;                                           // MFLO
    case 0x13: LO = rs; break;                                           // MTLO
    case 0x18: r3k_mult(srs, srt); break;                                // MULT
    case 0x19: r3k_multu(rs, rt); break;                                 // MULTU
    case 0x1a: divide(srs, srt); break;                                  // DIV
    case 0x1b: divide_u(rs, rt); break;                                  // DIVU
    case 0x20: case 0x21: rd = rs + rt; break;                           // ADD, ADDU: no trap
    case 0x22: case 0x23: rd = rs - rt; break;                           // SUB, SUBU
    case 0x24: rd = rs & rt; break;                                      // AND
    case 0x25: rd = rs | rt; break;                                      // OR
    case 0x26: rd = rs ^ rt; break;                                      // XOR
    case 0x27: rd = ~(rs | rt); break;                                   // NOR
    case 0x2a: rd = srs < srt; break;                                    // SLT
    case 0x2b: rd = rs < rt; break;                                      // SLTU
    default: printf("%u: Invalid special opcode at: 0x%8.8x\n", FUNCT, pc0);
  }
}

static void regimm(uint32_t w) {
  switch (RT) {
    case 0x00: branch(w, srs < 0); break;                                // BLTZ
    case 0x01: branch(w, srs >= 0); break;                               // BGEZ
    case 0x10: gpr[31] = pc0 + 8; branch(w, srs < 0); break;   // BLTZAL: links before rs is read
    case 0x11: gpr[31] = pc0 + 8; branch(w, srs >= 0); break;  // BGEZAL
    default: printf("%u: Invalid regimm opcode at 0x%8.8x", RT, pc0);
  }
}

static void cop0(uint32_t w) {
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

// Unaligned word access: n = address & 3, w = the aligned word containing it.
static uint32_t lwl(uint32_t r, uint32_t m, uint32_t n) { return n == 3 ? m : (r & (0x00ffffffu >> (8 * n))) | (m << (24 - 8 * n)); }
static uint32_t lwr(uint32_t r, uint32_t m, uint32_t n) { return n == 0 ? m : (r & (0xffffff00u << (24 - 8 * n))) | (m >> (8 * n)); }
static uint32_t swl(uint32_t r, uint32_t m, uint32_t n) { return n == 3 ? r : (m & (0xffffff00u << (8 * n))) | (r >> (24 - 8 * n)); }
static uint32_t swr(uint32_t r, uint32_t m, uint32_t n) { return n == 0 ? r : (m & (0x00ffffffu >> (24 - 8 * n))) | (r << (8 * n)); }

void opcode(uint32_t w) {
  nstp++;
  switch (OP) {
    case 0x00: special(w); break;
    case 0x01: regimm(w); break;
    case 0x02: jump(((pc0 + 4) & 0xf0000000) | ((w << 2) & 0x0fffffff)); break;                    // J
    case 0x03: gpr[31] = pc0 + 8; jump(((pc0 + 4) & 0xf0000000) | ((w << 2) & 0x0fffffff)); break; // JAL
    case 0x04: branch(w, rs == rt); break;                     // BEQ
    case 0x05: branch(w, rs != rt); break;                     // BNE
    case 0x06: branch(w, srs <= 0); break;                     // BLEZ
    case 0x07: branch(w, srs > 0); break;                      // BGTZ
    case 0x08: case 0x09: rt = rs + SIMM; break;               // ADDI, ADDIU: no trap
    case 0x0a: rt = srs < static_cast<int32_t>(SIMM); break;   // SLTI
    case 0x0b: rt = rs < SIMM; break;                          // SLTIU
    case 0x0c: rt = rs & UIMM; break;                          // ANDI
    case 0x0d: rt = rs | UIMM; break;                          // ORI
    case 0x0e: rt = rs ^ UIMM; break;                          // XORI
    case 0x0f: rt = UIMM << 16; break;                         // LUI
    case 0x10: cop0(w); break;                                 // COP0
    case 0x11: printf("%u: Invalid FPU opcode !!!!\n", w & 0x3f); break;  // COP1
    case 0x12: gte_opcode(w); break;                           // COP2
    case 0x20: rt = rm_8s(ADDR); break;                        // LB
    case 0x21: rt = rm_16s(ADDR); break;                       // LH
    case 0x22: { uint32_t a = ADDR; rt = lwl(rt, rm_32u(a & ~3u), a & 3); break; }  // LWL
    case 0x23: rt = rm_32u(ADDR); break;                       // LW
    case 0x24: rt = rm_8u(ADDR); break;                        // LBU
    case 0x25: rt = rm_16u(ADDR); break;                       // LHU
    case 0x26: { uint32_t a = ADDR; rt = lwr(rt, rm_32u(a & ~3u), a & 3); break; }  // LWR
    case 0x28: wm_8(rt & 0xff, ADDR); break;                   // SB
    case 0x29: wm_16(rt & 0xffff, ADDR); break;                // SH
    case 0x2a: { uint32_t a = ADDR & ~3u; wm_32(swl(rt, rm_32u(a), ADDR & 3), a); break; }  // SWL
    case 0x2b: wm_32(rt, ADDR); break;                         // SW
    case 0x2e: { uint32_t a = ADDR & ~3u; wm_32(swr(rt, rm_32u(a), ADDR & 3), a); break; }  // SWR
    case 0x32: gte_r1[RT] = rm_32u(ADDR); break;               // LWC2: raw
    case 0x3a: wm_32(gte_r1[RT], ADDR); break;                 // SWC2: raw
    default: printf("%u: Invalid normal opcode at: 0x%8.8x\n", OP, pc0);
  }
  gpr[0] = 0;
  pc0 += 4;
  if (nc | na) {
    if (nc) {
      if (!appelle(nb)) pc0 = nb;
      nc = 0;
    }
    if (na) {
      nc = 1;
      na = 0;
    }
  }
}

void run_instructions(int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    oc = fetch(pc0);
    opcode(oc);
  }
}
