// Disassembler for traces.
#pragma once

#include <cstdint>

// Writes " 0x<pc0>: <word>  <mnemonic operands>" into distring and returns it.
char *dasm(uint32_t word);
