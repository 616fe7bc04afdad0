// Helpers shared by the geometry engine tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Coprocessor 2 words the engine has no command for: each stops the program
// with "<text> unknown GTE command at <pc>", text being the word's low 25
// bits in hexadecimal.
struct UnknownGteCommand {
  uint32_t word;
  const char *text;
};

inline constexpr UnknownGteCommand unknown_gte_commands[] = {
    {0x4a100001, "100001"},   // RTPS without bit 19
    {0x4b08001b, "108001b"},  // NCCS without bit 10
    {0x4a280031, "280031"},   // RTPT + 1
    {0x4a180003, "180003"},   // RTPS's option bits, another command number
    {0x4a00002d, "2d"},       // AVSZ3's command number alone
    {0x4bf8002d, "1f8002d"},  // AVSZ3 with bit 24 set too
    {0x4a000000, "0"},        // the command bit alone
    {0x4bffffff, "1ffffff"},  // every bit set
    {0x48200000, "200000"},   // sel 1
    {0x48600000, "600000"},   // sel 3
    {0x48a00000, "a00000"},   // sel 5
    {0x48e00000, "e00000"},   // sel 7
};

// What the program prints when it stops on c at pc.
inline std::string unknown_gte_command_message(const UnknownGteCommand &c, uint32_t pc) {
  char at[16];
  snprintf(at, sizeof at, "%8.8x", pc);
  return std::string(c.text) + " unknown GTE command at " + at + "\n";
}
