// The geometry engine (coprocessor 2).
#pragma once

#include <cstdint>

// Executes one coprocessor-2 instruction word (transfer or command).
void gte_opcode(uint32_t word);

// LZCS lookup: after a write to register 30, sets LZCR for the values it knows.
void dolzc();
