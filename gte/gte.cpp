// Geometry engine: register transfers and command decoding.
#include "gte/gte.h"

#include <cstdio>

#include "driver/init.h"
#include "driver/machine.h"

static const struct {
  uint32_t lzcs, lzcr;
} lzc_table[] = {
    {0x0, 32},       {0x2a30, 18},   {0x3264, 18},   {0x4e20, 17}, {0x4fb0, 17},
    {0x7530, 17},    {0xc350, 16},   {0x27100, 14},  {0x3d0900, 10}, {0x3d1200, 10},
};

void dolzc() {
  for (const auto &e : lzc_table)
    if (gte_r1[30] == e.lzcs) {
      gte_r1[31] = e.lzcr;
      return;
    }
}

void gte_opcode(uint32_t w) {
  uint32_t rd = (w >> 11) & 31, rt = (w >> 16) & 31;
  switch ((w >> 21) & 31) {
    case 0: gpr[rt] = gte_r1[rd]; return;  // MFC2
    case 2: gpr[rt] = gte_r2[rd]; return;  // CFC2
    case 4:                                // MTC2
      gte_r1[rd] = gpr[rt];
      if (rd == 30) dolzc();
      return;
    case 6: gte_r2[rd] = gpr[rt]; return;  // CTC2
  }
  printf("%x unknown GTE command at %8.8x\n", w & 0x1ffffff, pc0);
  quit();
}
