// Disassembler for traces.
#pragma once

#include <cstdint>

inline char distring[256];  // the text of the last instruction disassembled

// Writes " 0x<pc0>: <word>  <mnemonic operands>" into distring and returns it.
char *dasm(uint32_t word);

// Forgets the last text.
void dasm_reset();
