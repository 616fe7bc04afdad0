// MIPS I instruction encoders for test programs placed in guest memory.
#pragma once

#include <cstdint>

// clang-format off
enum : uint32_t {  // funct of op 0
  F_SLL = 0x00, F_SRL = 0x02, F_SRA = 0x03, F_SLLV = 0x04, F_SRLV = 0x06, F_SRAV = 0x07,
  F_JR = 0x08, F_JALR = 0x09, F_SYSCALL = 0x0c, F_BREAK = 0x0d, F_MFHI = 0x10, F_MTHI = 0x11,
  F_MFLO = 0x12, F_MTLO = 0x13, F_MULT = 0x18, F_MULTU = 0x19, F_DIV = 0x1a, F_DIVU = 0x1b,
  F_ADD = 0x20, F_ADDU = 0x21, F_SUB = 0x22, F_SUBU = 0x23, F_AND = 0x24, F_OR = 0x25,
  F_XOR = 0x26, F_NOR = 0x27, F_SLT = 0x2a, F_SLTU = 0x2b,
};
enum : uint32_t {  // rt of op 1
  RI_BLTZ = 0x00, RI_BGEZ = 0x01, RI_BLTZAL = 0x10, RI_BGEZAL = 0x11,
};
enum : uint32_t {  // primary opcodes
  OP_J = 0x02, OP_JAL = 0x03, OP_BEQ = 0x04, OP_BNE = 0x05, OP_BLEZ = 0x06, OP_BGTZ = 0x07,
  OP_ADDI = 0x08, OP_ADDIU = 0x09, OP_SLTI = 0x0a, OP_SLTIU = 0x0b, OP_ANDI = 0x0c, OP_ORI = 0x0d,
  OP_XORI = 0x0e, OP_LUI = 0x0f, OP_COP0 = 0x10, OP_COP1 = 0x11, OP_COP2 = 0x12, OP_LB = 0x20,
  OP_LH = 0x21, OP_LWL = 0x22, OP_LW = 0x23, OP_LBU = 0x24, OP_LHU = 0x25, OP_LWR = 0x26,
  OP_SB = 0x28, OP_SH = 0x29, OP_SWL = 0x2a, OP_SW = 0x2b, OP_SWR = 0x2e, OP_LWC2 = 0x32,
  OP_SWC2 = 0x3a,
};
// clang-format on

constexpr uint32_t rtype(uint32_t funct, uint32_t rd, uint32_t rs, uint32_t rt, uint32_t sa = 0) {
  return rs << 21 | rt << 16 | rd << 11 | sa << 6 | funct;
}
constexpr uint32_t itype(uint32_t op, uint32_t rt, uint32_t rs, uint32_t imm) {
  return op << 26 | rs << 21 | rt << 16 | (imm & 0xffff);
}
constexpr uint32_t regimm(uint32_t kind, uint32_t rs, uint32_t imm) { return itype(1, kind, rs, imm); }
constexpr uint32_t jtype(uint32_t op, uint32_t target) { return op << 26 | ((target >> 2) & 0x3ffffff); }
constexpr uint32_t cop(uint32_t op, uint32_t sub, uint32_t rt, uint32_t rd) {
  return op << 26 | sub << 21 | rt << 16 | rd << 11;
}
constexpr uint32_t NOP = 0;
constexpr uint32_t addiu(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_ADDIU, rt, rs, imm); }
constexpr uint32_t addu(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_ADDU, rd, rs, rt); }
constexpr uint32_t lui(uint32_t rt, uint32_t imm) { return itype(OP_LUI, rt, 0, imm); }
constexpr uint32_t ori(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_ORI, rt, rs, imm); }
constexpr uint32_t jr(uint32_t rs) { return rtype(F_JR, 0, rs, 0); }
constexpr uint32_t beq(uint32_t rs, uint32_t rt, uint32_t imm) { return itype(OP_BEQ, rt, rs, imm); }
constexpr uint32_t j(uint32_t target) { return jtype(OP_J, target); }
constexpr uint32_t jal(uint32_t target) { return jtype(OP_JAL, target); }
constexpr uint32_t lw(uint32_t rt, uint32_t base, uint32_t imm) { return itype(OP_LW, rt, base, imm); }
constexpr uint32_t sw(uint32_t rt, uint32_t base, uint32_t imm) { return itype(OP_SW, rt, base, imm); }
constexpr uint32_t sh(uint32_t rt, uint32_t base, uint32_t imm) { return itype(OP_SH, rt, base, imm); }
constexpr uint32_t sb(uint32_t rt, uint32_t base, uint32_t imm) { return itype(OP_SB, rt, base, imm); }
constexpr uint32_t mfc0(uint32_t rt, uint32_t rd) { return cop(OP_COP0, 0, rt, rd); }

// clang-format off
enum : uint32_t {  // register numbers
  ZERO, AT, V0, V1, A0, A1, A2, A3, T0, T1, T2, T3, T4, T5, T6, T7,
  S0, S1, S2, S3, S4, S5, S6, S7, T8, T9, K0, K1, GP, SP, FP, RA,
};
// clang-format on
