// Any guest program: the bytes become registers and memory, and the real
// interpreter (or the recompiler) runs them for 20000 instructions in four frames, so that every
// instruction, register-page access, GTE command, GP0/GP1 word and DMA start
// can be reached. There is no display; GL draws into VRAM.
//
// Input, little-endian words first:
//   0      bits 0-7 the trace mask; bit 8 -n, bit 9 -b, bit 10 -p; bit 11:
//          our firmware in ROM and RAM as its boot run left it (else both 0);
//          bit 12: on the recompiler
//   1      pc0
//   2      where the program goes: its RAM offset, or its ROM offset when
//          above 0xafffffff (where the fetch reads ROM)
//   3, 4   HI, LO
//   5      cp0 register 12 (status: bit 16 isolates the cache)
//   6-36   r1 to r31
//   then   the program, wrapping within its array
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "driver/machine.h"
#include "fuzz/harness.h"

namespace {

constexpr int FRAMES = 4;
constexpr int32_t FRAME_INSTRUCTIONS = 5000;

std::vector<uint32_t> booted_ram;  // RAM after our firmware's boot run

void place(uint8_t *mem, uint32_t size, uint32_t at, Bytes &in) {
  for (uint32_t i = 0; !in.empty(); i++) mem[(at + i) & (size - 1)] = in.byte();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_init();
  fuzz_reset();
  const std::vector<uint8_t> &fw = firmware_image();
  memcpy(ROM, fw.data(), fw.size());
  if (!boot_bounded()) abort();  // our firmware reaches its shell
  booted_ram.assign(RAM32, RAM32 + RAM_SIZE / 4);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_reset();
  Bytes in{data, size};
  const uint32_t flags = in.word();
  if (flags & 0x800) {
    const std::vector<uint8_t> &fw = firmware_image();
    memcpy(ROM, fw.data(), fw.size());
    memcpy(RAM32, booted_ram.data(), RAM_SIZE);
  }
  V_Count = 0x1e767;  // where every boot run leaves it
  pc0 = in.word();
  const uint32_t at = in.word();
  HI = in.word();
  LO = in.word();
  cp0[12] = in.word();
  for (int r = 1; r < 32; r++) gpr[r] = in.word();
  if (at > 0xafffffff)
    place(ROM, ROM_SIZE, at & 0x7ffff, in);
  else
    place(RAM, RAM_SIZE, at & 0x1fffff, in);
  debug_flag = flags & 0xff;
  notextures = (flags >> 8) & 1;
  anti_alias = (flags >> 9) & 1;
  force_pal = (flags >> 10) & 1;
  cpu = flags & 0x1000 ? &recompiler : &interpreter;
  until_quit([] { run_frames(FRAMES, FRAME_INSTRUCTIONS); });
  cpu = &interpreter;
  fuzz_check();
  return 0;
}
