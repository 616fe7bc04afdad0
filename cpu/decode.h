// The fields of an instruction word, and the branches and jumps among
// instructions, for the code that looks at instructions before they run: the
// recompiler and the judge of waiting loops.
#pragma once

#include <cstdint>

namespace decode {

constexpr uint32_t op_of(uint32_t w) { return w >> 26; }
constexpr uint32_t rs_of(uint32_t w) { return (w >> 21) & 31; }
constexpr uint32_t rt_of(uint32_t w) { return (w >> 16) & 31; }
constexpr uint32_t rd_of(uint32_t w) { return (w >> 11) & 31; }
constexpr uint32_t sa_of(uint32_t w) { return (w >> 6) & 31; }
constexpr uint32_t simm_of(uint32_t w) { return static_cast<uint32_t>(static_cast<int16_t>(w)); }

// Whether w is a branch or jump (with a delay slot).
constexpr bool is_jump(uint32_t w) {
  switch (op_of(w)) {
    case 0x00: return (w & 0x3f) == 0x08 || (w & 0x3f) == 0x09;  // JR JALR
    case 0x01: return (rt_of(w) & ~0x11u) == 0;                  // BLTZ BGEZ BLTZAL BGEZAL
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07: return true;
    default: return false;
  }
}

// Whether the branch or jump w writes a link register (JAL JALR BLTZAL BGEZAL).
constexpr bool links(uint32_t w) {
  return op_of(w) == 0x03 || (op_of(w) == 0x00 && (w & 0x3f) == 0x09) ||
         (op_of(w) == 0x01 && (rt_of(w) & 0x10));
}

// The target of the branch or jump w at pc, or 1 for a jump through a register.
constexpr uint32_t jump_target(uint32_t w, uint32_t pc) {
  if (op_of(w) == 0x00) return 1;
  if (op_of(w) == 0x02 || op_of(w) == 0x03) return ((pc + 4) & 0xf0000000) | ((w << 2) & 0x0fffffff);
  return pc + 4 + (simm_of(w) << 2);
}

}  // namespace decode
