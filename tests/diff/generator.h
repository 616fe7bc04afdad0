// Random MIPS-I sequences on which Tixa and Unicorn must agree.
//
// Every sequence runs forward only: branches and jumps land on the start of a
// later item or on the address after the last word, their delay slots hold a
// plain one-word instruction, and the last word is never a branch. Loads and
// stores stay in the data page around k0, which the code never writes;
// halfword and word accesses are aligned. DIV/DIVU divisors are forced
// non-zero and never -1, and ADD/ADDI/SUB only see operands that cannot
// overflow.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/diff/engines.h"

namespace diff {

// What a generated item is made of.
enum Kind {
  ALU_R,          // ADDU SUBU AND OR XOR NOR SLT SLTU
  ALU_I,          // ADDIU SLTI SLTIU ANDI ORI XORI
  LUI_K,          // LUI
  ADD_TRAPPING,   // SRA pair, then ADD, ADDI or SUB on the narrowed values
  SHIFT_I,        // SLL SRL SRA
  SHIFT_V,        // SLLV SRLV SRAV
  LOAD_K0,        // any load at an offset from k0
  STORE_K0,       // any store at an offset from k0
  LOAD_INDEXED,   // ANDI/ADDU address from a register, then a load
  STORE_INDEXED,  // the same, then a store
  MULTIPLY,       // MULT MULTU
  DIVIDE,         // divisor guard, then DIV or DIVU
  HILO,           // MFHI MFLO MTHI MTLO
  BRANCH,         // BEQ BNE BLEZ BGTZ BLTZ BGEZ BLTZAL BGEZAL + delay slot
  JUMP,           // J JAL + delay slot
  JUMP_REG,       // LUI/ORI target, JR or JALR + delay slot
  KIND_COUNT
};

struct Sequence {
  std::vector<uint32_t> code;
  CpuState init;
};

// The sequence for one seed, drawn from kinds with the given weights; at least
// min_words long.
Sequence generate(uint64_t seed, const int (&weights)[KIND_COUNT], uint32_t min_words);

}  // namespace diff
