// Conversion of a MIPS little-endian ELF32 executable into the console's
// executable format: a 2048-byte header, then the memory image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr uint32_t EXE_HEADER_SIZE = 0x800;
constexpr uint32_t EXE_DEFAULT_STACK = 0x801ffff0;  // top of the 2 MiB of RAM

// Header fields (byte offsets).
constexpr uint32_t EXE_PC = 0x10, EXE_GP = 0x14, EXE_ADDR = 0x18, EXE_SIZE = 0x1c, EXE_SP = 0x30;

// Converts elf into exe with the stack address stack. Returns "" on success,
// otherwise a one-line reason, and exe is left empty.
std::string elf_to_exe(std::span<const uint8_t> elf, uint32_t stack, std::vector<uint8_t> &exe);
