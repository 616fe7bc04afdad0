// The crash report: what the machine held when the program ended by a fatal
// error of its own, written after the error's message.
#pragma once

#include <cstdint>
#include <cstdio>

// Whether code at pc is the firmware's: its RAM below 0x80010000 (through
// any of the RAM windows) or the ROM. No program file describes it.
bool firmware_code(uint32_t pc);

// Writes the report of a run ending with status: the instruction at pc0,
// disassembled, and every register. symbols, when given and pc0 is the
// program's code, adds what the program's file says of it (its function,
// source line and callers).
void crash_report(FILE *out, int status, void (*symbols)(FILE *out));
