// MIPS-I encoders for the instructions the differential tests generate, and a
// disassembler for the same subset (failure listings and coverage counts).
#pragma once

#include <cstdint>
#include <string>

namespace mips {

// ABI register numbers used by the hand-written cases.
enum : uint32_t {
  zero = 0,
  at = 1,
  v0 = 2,
  v1 = 3,
  a0 = 4,
  a1 = 5,
  t0 = 8,
  t1 = 9,
  t2 = 10,
  k0 = 26,
  ra = 31
};

constexpr uint32_t r_type(uint32_t funct, uint32_t rs, uint32_t rt, uint32_t rd, uint32_t sa = 0) {
  return (rs << 21) | (rt << 16) | (rd << 11) | (sa << 6) | funct;
}
constexpr uint32_t i_type(uint32_t op, uint32_t rs, uint32_t rt, uint32_t imm) {
  return (op << 26) | (rs << 21) | (rt << 16) | (imm & 0xffff);
}
constexpr uint32_t regimm(uint32_t sub, uint32_t rs, uint32_t offset) {
  return i_type(0x01, rs, sub, offset);
}
constexpr uint32_t j_type(uint32_t op, uint32_t target) { return (op << 26) | ((target >> 2) & 0x03ffffff); }

// SPECIAL, by funct
constexpr uint32_t sll(uint32_t rd, uint32_t rt, uint32_t sa) { return r_type(0x00, 0, rt, rd, sa); }
constexpr uint32_t srl(uint32_t rd, uint32_t rt, uint32_t sa) { return r_type(0x02, 0, rt, rd, sa); }
constexpr uint32_t sra(uint32_t rd, uint32_t rt, uint32_t sa) { return r_type(0x03, 0, rt, rd, sa); }
constexpr uint32_t sllv(uint32_t rd, uint32_t rt, uint32_t rs) { return r_type(0x04, rs, rt, rd); }
constexpr uint32_t srlv(uint32_t rd, uint32_t rt, uint32_t rs) { return r_type(0x06, rs, rt, rd); }
constexpr uint32_t srav(uint32_t rd, uint32_t rt, uint32_t rs) { return r_type(0x07, rs, rt, rd); }
constexpr uint32_t jr(uint32_t rs) { return r_type(0x08, rs, 0, 0); }
constexpr uint32_t jalr(uint32_t rd, uint32_t rs) { return r_type(0x09, rs, 0, rd); }
constexpr uint32_t mfhi(uint32_t rd) { return r_type(0x10, 0, 0, rd); }
constexpr uint32_t mthi(uint32_t rs) { return r_type(0x11, rs, 0, 0); }
constexpr uint32_t mflo(uint32_t rd) { return r_type(0x12, 0, 0, rd); }
constexpr uint32_t mtlo(uint32_t rs) { return r_type(0x13, rs, 0, 0); }
constexpr uint32_t mult(uint32_t rs, uint32_t rt) { return r_type(0x18, rs, rt, 0); }
constexpr uint32_t multu(uint32_t rs, uint32_t rt) { return r_type(0x19, rs, rt, 0); }
constexpr uint32_t div(uint32_t rs, uint32_t rt) { return r_type(0x1a, rs, rt, 0); }
constexpr uint32_t divu(uint32_t rs, uint32_t rt) { return r_type(0x1b, rs, rt, 0); }
constexpr uint32_t add(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x20, rs, rt, rd); }
constexpr uint32_t addu(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x21, rs, rt, rd); }
constexpr uint32_t sub(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x22, rs, rt, rd); }
constexpr uint32_t subu(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x23, rs, rt, rd); }
constexpr uint32_t and_(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x24, rs, rt, rd); }
constexpr uint32_t or_(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x25, rs, rt, rd); }
constexpr uint32_t xor_(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x26, rs, rt, rd); }
constexpr uint32_t nor(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x27, rs, rt, rd); }
constexpr uint32_t slt(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x2a, rs, rt, rd); }
constexpr uint32_t sltu(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x2b, rs, rt, rd); }
constexpr uint32_t nop() { return 0; }

// REGIMM, by rt; offset in instructions from the delay slot
constexpr uint32_t bltz(uint32_t rs, uint32_t off) { return regimm(0x00, rs, off); }
constexpr uint32_t bgez(uint32_t rs, uint32_t off) { return regimm(0x01, rs, off); }
constexpr uint32_t bltzal(uint32_t rs, uint32_t off) { return regimm(0x10, rs, off); }
constexpr uint32_t bgezal(uint32_t rs, uint32_t off) { return regimm(0x11, rs, off); }

// primary opcodes
constexpr uint32_t j(uint32_t target) { return j_type(0x02, target); }
constexpr uint32_t jal(uint32_t target) { return j_type(0x03, target); }
constexpr uint32_t beq(uint32_t rs, uint32_t rt, uint32_t off) { return i_type(0x04, rs, rt, off); }
constexpr uint32_t bne(uint32_t rs, uint32_t rt, uint32_t off) { return i_type(0x05, rs, rt, off); }
constexpr uint32_t blez(uint32_t rs, uint32_t off) { return i_type(0x06, rs, 0, off); }
constexpr uint32_t bgtz(uint32_t rs, uint32_t off) { return i_type(0x07, rs, 0, off); }
constexpr uint32_t addi(uint32_t rt, uint32_t rs, uint32_t imm) { return i_type(0x08, rs, rt, imm); }
constexpr uint32_t addiu(uint32_t rt, uint32_t rs, uint32_t imm) { return i_type(0x09, rs, rt, imm); }
constexpr uint32_t slti(uint32_t rt, uint32_t rs, uint32_t imm) { return i_type(0x0a, rs, rt, imm); }
constexpr uint32_t sltiu(uint32_t rt, uint32_t rs, uint32_t imm) { return i_type(0x0b, rs, rt, imm); }
constexpr uint32_t andi(uint32_t rt, uint32_t rs, uint32_t imm) { return i_type(0x0c, rs, rt, imm); }
constexpr uint32_t ori(uint32_t rt, uint32_t rs, uint32_t imm) { return i_type(0x0d, rs, rt, imm); }
constexpr uint32_t xori(uint32_t rt, uint32_t rs, uint32_t imm) { return i_type(0x0e, rs, rt, imm); }
constexpr uint32_t lui(uint32_t rt, uint32_t imm) { return i_type(0x0f, 0, rt, imm); }
constexpr uint32_t lb(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x20, base, rt, off); }
constexpr uint32_t lh(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x21, base, rt, off); }
constexpr uint32_t lwl(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x22, base, rt, off); }
constexpr uint32_t lw(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x23, base, rt, off); }
constexpr uint32_t lbu(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x24, base, rt, off); }
constexpr uint32_t lhu(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x25, base, rt, off); }
constexpr uint32_t lwr(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x26, base, rt, off); }
constexpr uint32_t sb(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x28, base, rt, off); }
constexpr uint32_t sh(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x29, base, rt, off); }
constexpr uint32_t swl(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x2a, base, rt, off); }
constexpr uint32_t sw(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x2b, base, rt, off); }
constexpr uint32_t swr(uint32_t rt, uint32_t off, uint32_t base) { return i_type(0x2e, base, rt, off); }

// Upper-case mnemonic of word, or nullptr outside the generated subset.
const char *mnemonic(uint32_t word);

// "BEQ t0,t1,0x00010020"-style text of word placed at addr.
std::string disasm(uint32_t word, uint32_t addr);

// ABI name of register r.
const char *reg_name(uint32_t r);

}  // namespace mips
