// The GPU command layer and the rasteriser: GP0/GP1 words, GP0 and status
// reads, and DMA starts, all through the register page as guest stores and
// loads, over a RAM that holds the input itself (at offset 0, so that small
// DMA addresses point into it). There is no display; GL draws into VRAM.
//
// Input: a sequence of records, each a tag byte t and its operands
// (little-endian words). By t & 7:
//   0, 1, 2  one word to GP0
//   3        one word to GP1
//   4        (t >> 4) + 1 loads of GP0, or of GP1 (the status) when t & 8
//   5        GPU DMA: address; the block word, whole when t & 0x20, else a
//            byte giving the count of blocks (bits 16-23); then the control
//            word by (t >> 3) & 3: 0x01000200, 0x01000201, 0x01000401, or
//            one more word
//   6        OTC DMA: address; the count, a whole word when t & 0x20, else
//            a halfword; control 0x11000002, or one more word when t & 8
// Short counts by default: a transfer of a few thousand words exercises every
// path but the bounds, which the whole words still reach, and millions of
// words per record would leave little time for anything else.
//   7        by (t >> 3) & 3: 0 the trace mask (a byte); 1 options (a byte:
//            bit 0 -n, bit 1 -b); 2 a RAM word (offset, value); 3 a byte n,
//            then n words to GP0
#include <cstring>

#include "driver/machine.h"
#include "fuzz/harness.h"
#include "hardware/hwr.h"

namespace {

constexpr uint32_t GPU_CHCR[3] = {0x01000200, 0x01000201, 0x01000401};  // VRAM to RAM, RAM to VRAM, list
constexpr uint32_t OTC_CLEAR = 0x11000002;

void record(Bytes &in) {
  const uint8_t t = in.byte();
  switch (t & 7) {
    case 0:
    case 1:
    case 2: hwrite(in.word(), GP0); break;
    case 3: hwrite(in.word(), GP1); break;
    case 4:
      for (int k = 0; k <= t >> 4; k++) hread(t & 8 ? GP1 : GP0);
      break;
    case 5: {
      hwrite(in.word(), DMA_GPU_MADR);
      hwrite(t & 0x20 ? in.word() : static_cast<uint32_t>(in.byte()) << 16, DMA_GPU_BCR);
      uint32_t mode = (t >> 3) & 3;
      hwrite(mode < 3 ? GPU_CHCR[mode] : in.word(), DMA_GPU_CHCR);
      break;
    }
    case 6:
      hwrite(in.word(), DMA_OTC_MADR);
      hwrite(t & 0x20 ? in.word() : in.byte() | static_cast<uint32_t>(in.byte()) << 8, DMA_OTC_BCR);
      hwrite(t & 8 ? in.word() : OTC_CLEAR, DMA_OTC_CHCR);
      break;
    default:
      switch ((t >> 3) & 3) {
        case 0: debug_flag = in.byte(); break;
        case 1: {
          uint8_t b = in.byte();
          notextures = b & 1;
          anti_alias = (b >> 1) & 1;
          break;
        }
        case 2: {
          uint32_t at = in.word();
          RAM32[(at & 0x1fffff) >> 2] = in.word();
          break;
        }
        default:
          for (int k = in.byte(); k > 0; k--) hwrite(in.word(), GP0);
          break;
      }
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_reset();
  if (size) memcpy(RAM, data, size < RAM_SIZE ? size : RAM_SIZE);
  Bytes in{data, size};
  until_quit([&] {
    while (!in.empty()) record(in);
  });
  fuzz_check();
  return 0;
}
