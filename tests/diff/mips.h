// A disassembler for the MIPS I subset the differential tests generate
// (failure listings and coverage counts); the encoders are in
// tests/support/mips_encode.h.
#pragma once

#include <cstdint>
#include <string>

namespace mips {

// Upper-case mnemonic of word, or nullptr outside the generated subset.
const char *mnemonic(uint32_t word);

// "BEQ t0,t1,0x00010020"-style text of word placed at addr.
std::string disasm(uint32_t word, uint32_t addr);

// ABI name of register r.
const char *reg_name(uint32_t r);

}  // namespace mips
