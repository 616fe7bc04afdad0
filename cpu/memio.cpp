// Guest memory access: address decoding, mirrors, and the two hooks that keep
// the pad buffer and the vblank counter in step with the guest's reads.
#include "cpu/memio.h"

#include <cstdio>
#include <cstring>

#include "driver/machine.h"
#include "driver/quit.h"
#include "driver/state.h"
#include "hardware/hwr.h"
#include "peripherals/pad.h"

static inline bool in_rom(uint32_t a) { return (a >> 24) == 0xbf; }
static inline bool in_par(uint32_t a) { return (a >> 16) == 0x1f00; }
static inline bool in_hwr(uint32_t a) { return (a >> 16) == 0x1f80; }

[[noreturn]] static void bad_read(uint32_t addr, const char *what) {
  fatal(fault::bad_read, "%8.8x Error in reading %smemory!\n", addr, what);
}

// Each access is a short RAM path, which the interpreter inlines, and the
// hooks and the other regions out of line.
#define OUT_OF_LINE [[gnu::noinline]] static

OUT_OF_LINE void pad_hook() { get_pad_buf(); }

OUT_OF_LINE uint32_t rm_8u_other(uint32_t addr) {
  if (in_rom(addr)) return ROM[addr & 0x7ffff];
  if (in_par(addr)) return PAR[addr & 0xffff];
  if (in_hwr(addr)) {
    uint32_t v = hread_byte(addr & 0xffff) & 0xff;
    if (debug_flag & DBG_BYTE) printf("----> %2.2x \n", v);
    return v;
  }
  bad_read(addr, "byte ");
}

uint32_t rm_8u(uint32_t addr) {
  uint32_t m = addr & 0x1fffff;
  if (m - static_cast<uint32_t>(pad_buf) < 4) pad_hook();
  if (in_ram(addr)) return RAM[m];
  return rm_8u_other(addr);
}

OUT_OF_LINE uint32_t rm_8s_other(uint32_t addr) {
  if (in_rom(addr)) return static_cast<uint32_t>(SROM[addr & 0x7ffff]);
  if (in_par(addr)) return static_cast<uint32_t>(SPAR[addr & 0xffff]);
  if (in_hwr(addr)) return static_cast<uint32_t>(static_cast<int8_t>(hread_byte(addr & 0xffff)));
  bad_read(addr, "sbyte ");
}

uint32_t rm_8s(uint32_t addr) {
  if (in_ram(addr)) return static_cast<uint32_t>(SRAM[addr & 0x1fffff]);
  return rm_8s_other(addr);
}

OUT_OF_LINE uint32_t rm_16u_other(uint32_t addr) {
  if (in_rom(addr)) return ROM16[(addr & 0x7ffff) >> 1];
  if (in_par(addr)) return PAR16[(addr & 0xffff) >> 1];
  if (in_hwr(addr)) return hread_word(addr & 0xffff) & 0xffff;
  bad_read(addr, "short ");
}

uint32_t rm_16u(uint32_t addr) {
  uint32_t m = addr & 0x1fffff;
  if (m == static_cast<uint32_t>(pad_buf) || m == static_cast<uint32_t>(pad_buf) + 2) pad_hook();
  if (in_ram(addr)) return RAM16[m >> 1];
  return rm_16u_other(addr);
}

OUT_OF_LINE uint32_t rm_16s_other(uint32_t addr) {
  if (in_rom(addr)) return static_cast<uint32_t>(SROM16[(addr & 0x7ffff) >> 1]);
  if (in_par(addr)) return static_cast<uint32_t>(SPAR16[(addr & 0xffff) >> 1]);
  if (in_hwr(addr)) return static_cast<uint32_t>(static_cast<int16_t>(hread_word(addr & 0xffff)));
  bad_read(addr, "sshort ");
}

uint32_t rm_16s(uint32_t addr) {
  if (in_ram(addr)) return static_cast<uint32_t>(SRAM16[(addr & 0x1fffff) >> 1]);
  return rm_16s_other(addr);
}

OUT_OF_LINE uint32_t rm_32u_other(uint32_t addr) {
  if (in_rom(addr)) return ROM32[(addr & 0x7ffff) >> 2];
  if (in_par(addr)) return PAR32[(addr & 0xffff) >> 2];
  if (in_hwr(addr)) return hread(addr & 0xffff);
  bad_read(addr, "");
}

uint32_t rm_32u(uint32_t addr) {
  uint32_t m = addr & 0x1fffff;
  if (m == static_cast<uint32_t>(pad_buf)) pad_hook();
  if (cacamode == 1 && m == static_cast<uint32_t>(V_Count) * 4) {  // m is in RAM
    RAM32[m >> 2]++;
    ram_written(m, 4);
  }
  if (in_ram(addr)) return RAM32[m >> 2];
  return rm_32u_other(addr);
}

// Stores: hardware page and PAR always, RAM and ROM unless the cache is
// isolated. The regions are disjoint, so RAM, the common case, is tested first.
static inline bool isolated() { return cp0[12] & 0x10000; }

OUT_OF_LINE void wm_8_other(uint32_t value, uint32_t addr) {
  if (in_hwr(addr))
    hwrite_byte(value & 0xff, addr & 0xffff);
  else if (in_par(addr))
    PAR[addr & 0xffff] = static_cast<uint8_t>(value);
  else if (in_rom(addr) && !isolated())
    ROM[addr & 0x7ffff] = static_cast<uint8_t>(value);
}

void wm_8(uint32_t value, uint32_t addr) {
  if (!in_ram(addr))
    wm_8_other(value, addr);
  else if (!isolated()) {
    RAM[addr & 0x1fffff] = static_cast<uint8_t>(value);
    ram_written(addr & 0x1fffff, 1);
  }
}

OUT_OF_LINE void wm_16_other(uint32_t value, uint32_t addr) {
  if (in_hwr(addr))
    hwrite_word(value & 0xffff, addr & 0xffff);
  else if (in_par(addr))
    PAR16[(addr & 0xffff) >> 1] = static_cast<uint16_t>(value);
  else if (in_rom(addr) && !isolated())
    ROM16[(addr & 0x7ffff) >> 1] = static_cast<uint16_t>(value);
}

void wm_16(uint32_t value, uint32_t addr) {
  if (!in_ram(addr))
    wm_16_other(value, addr);
  else if (!isolated()) {
    RAM16[(addr & 0x1fffff) >> 1] = static_cast<uint16_t>(value);
    ram_written(addr & 0x1ffffe, 2);
  }
}

OUT_OF_LINE void wm_32_other(uint32_t value, uint32_t addr) {
  if (in_hwr(addr))
    hwrite(value, addr & 0xffff);
  else if (in_par(addr))
    PAR32[(addr & 0xffff) >> 2] = value;
  else if (in_rom(addr) && !isolated())
    ROM32[(addr & 0x7ffff) >> 2] = value;
}

void wm_32(uint32_t value, uint32_t addr) {
  if (!in_ram(addr))
    wm_32_other(value, addr);
  else if (!isolated()) {
    RAM32[(addr & 0x1fffff) >> 2] = value;
    ram_written(addr & 0x1ffffc, 4);
  }
}

// Where the byte at addr is kept, for the peeks: RAM, the firmware image, the
// expansion region or the hardware page; nullptr where nothing is mapped.
static const uint8_t *stored_at(uint32_t addr) {
  if (in_ram(addr)) return RAM + (addr & 0x1fffff);
  if (in_rom(addr)) return ROM + (addr & 0x7ffff);
  if (in_par(addr)) return PAR + (addr & 0xffff);
  if (in_hwr(addr)) return HRM + (addr & 0xffff);
  return nullptr;
}

uint32_t peek_32(uint32_t addr) {
  const uint8_t *p = stored_at(addr & ~3u);
  uint32_t word = 0;
  if (p) memcpy(&word, p, 4);
  return word;
}

bool peek_8(uint32_t addr, uint8_t *value) {
  const uint8_t *p = stored_at(addr);
  if (p) *value = *p;
  return p != nullptr;
}

bool poke_8(uint32_t addr, uint8_t value) {
  if (in_ram(addr)) {
    RAM[addr & 0x1fffff] = value;
    ram_written(addr & 0x1fffff, 1);
  } else if (in_rom(addr))
    ROM[addr & 0x7ffff] = value;
  else if (in_par(addr))
    PAR[addr & 0xffff] = value;
  else if ((addr & 0xfffffc00) == 0x1f800000)  // the scratchpad
    HRM[addr & 0x3ff] = value;
  else
    return false;
  return true;
}

void memory_reset() {
  memset(RAM32, 0, sizeof RAM32);
  memset(ROM32, 0, sizeof ROM32);
  memset(PAR32, 0, sizeof PAR32);
}

void memory_state(StateIO &s) {
  s.array(RAM32, RAM_SIZE, "RAM");  // not the spare word after it, which stays 0
  s.array(ROM32, sizeof ROM32, "ROM");
  s.array(PAR32, sizeof PAR32, "PAR");
  if (s.loading()) ram_written(0, RAM_SIZE);  // all of RAM is new: nothing translated from it stands
}
