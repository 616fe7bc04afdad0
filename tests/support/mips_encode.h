// MIPS I instruction encoders for test programs: the unit tests' guest code
// and the differential tests' generated and hand-picked sequences.
//
// The field builders take their fields in assembler order (rtype: rd, rs, rt;
// itype: rt, rs, imm); the mnemonics take their operands as the assembler
// writes them, so a load or store is lw(rt, offset, base) for "lw rt, offset(base)".
#pragma once

#include <cstdint>

namespace mips {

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
enum : uint32_t {  // rs of a coprocessor op: register moves
  COP_MF = 0x00, COP_CF = 0x02, COP_MT = 0x04, COP_CT = 0x06,
};
enum : uint32_t {  // register numbers
  ZERO, AT, V0, V1, A0, A1, A2, A3, T0, T1, T2, T3, T4, T5, T6, T7,
  S0, S1, S2, S3, S4, S5, S6, S7, T8, T9, K0, K1, GP, SP, FP, RA,
};
// clang-format on

constexpr uint32_t rtype(uint32_t funct, uint32_t rd, uint32_t rs, uint32_t rt, uint32_t sa = 0) {
  return rs << 21 | rt << 16 | rd << 11 | sa << 6 | funct;
}
constexpr uint32_t itype(uint32_t op, uint32_t rt, uint32_t rs, uint32_t imm) {
  return op << 26 | rs << 21 | rt << 16 | (imm & 0xffff);
}
// kind: one of RI_*; imm: offset in instructions from the delay slot
constexpr uint32_t regimm(uint32_t kind, uint32_t rs, uint32_t imm) { return itype(1, kind, rs, imm); }
constexpr uint32_t jtype(uint32_t op, uint32_t target) { return op << 26 | ((target >> 2) & 0x3ffffff); }
constexpr uint32_t cop(uint32_t op, uint32_t sub, uint32_t rt, uint32_t rd) {
  return op << 26 | sub << 21 | rt << 16 | rd << 11;
}

constexpr uint32_t NOP = 0;

// op 0, by funct
constexpr uint32_t sll(uint32_t rd, uint32_t rt, uint32_t sa) { return rtype(F_SLL, rd, 0, rt, sa); }
constexpr uint32_t srl(uint32_t rd, uint32_t rt, uint32_t sa) { return rtype(F_SRL, rd, 0, rt, sa); }
constexpr uint32_t sra(uint32_t rd, uint32_t rt, uint32_t sa) { return rtype(F_SRA, rd, 0, rt, sa); }
constexpr uint32_t sllv(uint32_t rd, uint32_t rt, uint32_t rs) { return rtype(F_SLLV, rd, rs, rt); }
constexpr uint32_t srlv(uint32_t rd, uint32_t rt, uint32_t rs) { return rtype(F_SRLV, rd, rs, rt); }
constexpr uint32_t srav(uint32_t rd, uint32_t rt, uint32_t rs) { return rtype(F_SRAV, rd, rs, rt); }
constexpr uint32_t jr(uint32_t rs) { return rtype(F_JR, 0, rs, 0); }
constexpr uint32_t jalr(uint32_t rd, uint32_t rs) { return rtype(F_JALR, rd, rs, 0); }
constexpr uint32_t mfhi(uint32_t rd) { return rtype(F_MFHI, rd, 0, 0); }
constexpr uint32_t mthi(uint32_t rs) { return rtype(F_MTHI, 0, rs, 0); }
constexpr uint32_t mflo(uint32_t rd) { return rtype(F_MFLO, rd, 0, 0); }
constexpr uint32_t mtlo(uint32_t rs) { return rtype(F_MTLO, 0, rs, 0); }
constexpr uint32_t mult(uint32_t rs, uint32_t rt) { return rtype(F_MULT, 0, rs, rt); }
constexpr uint32_t multu(uint32_t rs, uint32_t rt) { return rtype(F_MULTU, 0, rs, rt); }
constexpr uint32_t div(uint32_t rs, uint32_t rt) { return rtype(F_DIV, 0, rs, rt); }
constexpr uint32_t divu(uint32_t rs, uint32_t rt) { return rtype(F_DIVU, 0, rs, rt); }
constexpr uint32_t add(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_ADD, rd, rs, rt); }
constexpr uint32_t addu(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_ADDU, rd, rs, rt); }
constexpr uint32_t sub(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_SUB, rd, rs, rt); }
constexpr uint32_t subu(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_SUBU, rd, rs, rt); }
constexpr uint32_t and_(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_AND, rd, rs, rt); }
constexpr uint32_t or_(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_OR, rd, rs, rt); }
constexpr uint32_t xor_(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_XOR, rd, rs, rt); }
constexpr uint32_t nor(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_NOR, rd, rs, rt); }
constexpr uint32_t slt(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_SLT, rd, rs, rt); }
constexpr uint32_t sltu(uint32_t rd, uint32_t rs, uint32_t rt) { return rtype(F_SLTU, rd, rs, rt); }

// op 1, by rt; off in instructions from the delay slot
constexpr uint32_t bltz(uint32_t rs, uint32_t off) { return regimm(RI_BLTZ, rs, off); }
constexpr uint32_t bgez(uint32_t rs, uint32_t off) { return regimm(RI_BGEZ, rs, off); }
constexpr uint32_t bltzal(uint32_t rs, uint32_t off) { return regimm(RI_BLTZAL, rs, off); }
constexpr uint32_t bgezal(uint32_t rs, uint32_t off) { return regimm(RI_BGEZAL, rs, off); }

// primary opcodes
constexpr uint32_t j(uint32_t target) { return jtype(OP_J, target); }
constexpr uint32_t jal(uint32_t target) { return jtype(OP_JAL, target); }
constexpr uint32_t beq(uint32_t rs, uint32_t rt, uint32_t off) { return itype(OP_BEQ, rt, rs, off); }
constexpr uint32_t bne(uint32_t rs, uint32_t rt, uint32_t off) { return itype(OP_BNE, rt, rs, off); }
constexpr uint32_t blez(uint32_t rs, uint32_t off) { return itype(OP_BLEZ, 0, rs, off); }
constexpr uint32_t bgtz(uint32_t rs, uint32_t off) { return itype(OP_BGTZ, 0, rs, off); }
constexpr uint32_t addi(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_ADDI, rt, rs, imm); }
constexpr uint32_t addiu(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_ADDIU, rt, rs, imm); }
constexpr uint32_t slti(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_SLTI, rt, rs, imm); }
constexpr uint32_t sltiu(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_SLTIU, rt, rs, imm); }
constexpr uint32_t andi(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_ANDI, rt, rs, imm); }
constexpr uint32_t ori(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_ORI, rt, rs, imm); }
constexpr uint32_t xori(uint32_t rt, uint32_t rs, uint32_t imm) { return itype(OP_XORI, rt, rs, imm); }
constexpr uint32_t lui(uint32_t rt, uint32_t imm) { return itype(OP_LUI, rt, 0, imm); }
constexpr uint32_t lb(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_LB, rt, base, off); }
constexpr uint32_t lh(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_LH, rt, base, off); }
constexpr uint32_t lwl(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_LWL, rt, base, off); }
constexpr uint32_t lw(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_LW, rt, base, off); }
constexpr uint32_t lbu(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_LBU, rt, base, off); }
constexpr uint32_t lhu(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_LHU, rt, base, off); }
constexpr uint32_t lwr(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_LWR, rt, base, off); }
constexpr uint32_t sb(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_SB, rt, base, off); }
constexpr uint32_t sh(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_SH, rt, base, off); }
constexpr uint32_t swl(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_SWL, rt, base, off); }
constexpr uint32_t sw(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_SW, rt, base, off); }
constexpr uint32_t swr(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_SWR, rt, base, off); }

// coprocessors 0 and 2: rt is the CPU register, rd the coprocessor's
constexpr uint32_t mfc0(uint32_t rt, uint32_t rd) { return cop(OP_COP0, COP_MF, rt, rd); }
constexpr uint32_t mtc0(uint32_t rt, uint32_t rd) { return cop(OP_COP0, COP_MT, rt, rd); }
constexpr uint32_t syscall_() { return rtype(F_SYSCALL, 0, 0, 0); }
constexpr uint32_t mfc2(uint32_t rt, uint32_t rd) { return cop(OP_COP2, COP_MF, rt, rd); }
constexpr uint32_t cfc2(uint32_t rt, uint32_t rd) { return cop(OP_COP2, COP_CF, rt, rd); }
constexpr uint32_t mtc2(uint32_t rt, uint32_t rd) { return cop(OP_COP2, COP_MT, rt, rd); }
constexpr uint32_t ctc2(uint32_t rt, uint32_t rd) { return cop(OP_COP2, COP_CT, rt, rd); }
constexpr uint32_t lwc2(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_LWC2, rt, base, off); }
constexpr uint32_t swc2(uint32_t rt, uint32_t off, uint32_t base) { return itype(OP_SWC2, rt, base, off); }

}  // namespace mips
