// The register page: plain storage except for the offsets of hwr.h, whose stores
// and loads reach the interrupt, DMA, GPU, timer and CD-ROM hardware.
#include "hardware/hwr.h"

#include <cstdio>
#include <cstring>

#include "cpu/memio.h"
#include "driver/machine.h"
#include "driver/state.h"
#include "gpu/dma.h"
#include "gpu/gpu.h"
#include "peripherals/cdrom.h"

constexpr uint32_t GPUSTAT_IDLE = 0x74000000;   // ready for commands and DMA
constexpr uint32_t GPUSTAT_IMAGE = 0x7c000000;  // also ready to send VRAM to the CPU
constexpr uint32_t LINE_INSTRUCTIONS = 62;      // instructions per display line
constexpr uint32_t LINES = 480;                 // the line counter wraps here

// A counter word found by the search, unless it lies outside RAM.
static void set_vcount(int32_t index) {
  if (index >= 0 && index <= 0x7ffff) V_Count = index;
}

// The program's vblank wait follows its timer set-up: recognise the two ways
// its code builds the counter's address and take that word as the counter.
static void find_Vcount() {
  const uint32_t p = pc0;
  if (rm_16u(p + 0x1a) == 0x3c10) {  // lui s0 at p+0x18, immediate at p+0x1c; counter 8 bytes on
    int32_t hi = static_cast<int32_t>(rm_16u(p + 0x18) & 0x1f);
    int32_t lo = static_cast<int32_t>(rm_16s(p + 0x1c));
    set_vcount(((hi << 16) + lo + 8) / 4);
  }
  if (rm_16u(p + 6) == 0x3c01) {  // lui at at p+4, immediate at p+8
    int32_t hi = static_cast<int32_t>(rm_16u(p + 4) & 0x1f);
    int32_t lo = static_cast<int32_t>(rm_16s(p + 8));
    set_vcount(((hi << 16) + lo) / 4);
  }
}

void hwrite(uint32_t value, uint32_t offset) {
  offset &= 0xffff;
  if (offset > WRITE_LIMIT) return;
  if (debug_flag & DBG_HWR) printf("%8.8x: putting %8.8x in HR %4.4x\n", pc0, value, offset);
  if (offset == I_STAT) {
    HRM32[I_STAT >> 2] &= value;
    return;
  }
  HRM32[offset >> 2] = value;
  switch (offset) {
    case DMA_GPU_MADR:
    case DMA_OTC_MADR: dma1 = value; break;  // one latch for both channels
    case DMA_GPU_BCR:
    case DMA_OTC_BCR: dma2 = value; break;
    case DMA_GPU_CHCR:
      if (debug_flag & DBG_DMA) printf("GPU DMA Transfer\n");
      gpudma(dma1, dma2, value);
      break;
    case DMA_OTC_CHCR:
      if (debug_flag & DBG_DMA) printf("OTC DMA Transfer\n");
      otcdma(dma1, dma2, value);
      break;
    case TIMER1_MODE:
      if (value == 0x107) find_Vcount();
      break;
    case GP0: gp0write(value); break;
    case GP1: gpufunc(value); break;
    default: break;
  }
}

void hwrite_word(uint32_t value, uint32_t offset) {
  offset &= 0xffff;
  value &= 0xffff;
  if (offset > WRITE_LIMIT) return;
  if (debug_flag & DBG_HWR) printf("%8.8x: putting %4.4x in HR %4.4x\n", pc0, value, offset);
  if (offset == I_STAT)
    HRM16[I_STAT >> 1] &= static_cast<uint16_t>(value);
  else
    HRM16[offset >> 1] = static_cast<uint16_t>(value);
}

void hwrite_byte(uint32_t value, uint32_t offset) {
  offset &= 0xffff;
  value &= 0xff;
  HRM[offset] = static_cast<uint8_t>(value);
  if (offset > WRITE_LIMIT) return;
  if (debug_flag & DBG_BYTE) printf("%8.8x: putting %2.2x in HR %4.4x\n", pc0, value, offset);
  switch (offset) {
    case CD_INDEX: HRM[CD_INDEX] |= 0x20; break;  // response ready
    case CD_CMD: cdrom_command(value); break;
    case CD_REQ: r3r = 2 - r3r; break;
    default: break;
  }
}

uint32_t hread(uint32_t offset) {
  offset &= 0xffff;
  if (offset <= TRACE_LIMIT && (debug_flag & DBG_HWR))
    printf("%u %8.8x: Reading hardware register %4.4x\n", nstp, pc0, offset);
  switch (offset) {
    case TIMER1_COUNT: return (nstp / LINE_INSTRUCTIONS) % LINES;
    case GP0: return gp0read();
    case GP1: return gp0mode == 2 ? GPUSTAT_IMAGE : GPUSTAT_IDLE;
    default: return HRM32[offset >> 2];
  }
}

uint32_t hread_word(uint32_t offset) {
  offset &= 0xffff;
  if (offset <= TRACE_LIMIT && (debug_flag & DBG_HWR))
    printf("%8.8x: Reading word hardware register %4.4x\n", pc0, offset);
  if (offset == JOY_STAT) return 0xffff;
  return HRM16[offset >> 1];
}

uint32_t hread_byte(uint32_t offset) {
  offset &= 0xffff;
  if (offset <= TRACE_LIMIT && (debug_flag & DBG_BYTE))
    printf("%8.8x: Reading byte hardware register %4.4x\n", pc0, offset);
  switch (offset) {
    case CD_CMD: {  // the old index byte plus one; reading clears response ready
      uint32_t s = HRM[CD_INDEX];
      HRM[CD_INDEX] = static_cast<uint8_t>(s & 0xdf);
      return (s + 1) & 0xff;
    }
    case CD_PARAM: return 0;
    case CD_REQ: return r3r & 0xff;
    default: return HRM[offset];
  }
}

void hwr_reset() {
  memset(HRM32, 0, sizeof HRM32);
  dma1 = dma2 = r3r = 0;
}

void hwr_state(StateIO &s) {
  s.array(HRM32, sizeof HRM32, "HRM");
  s.value(dma1);
  s.value(dma2);
  uint32_t r = s.value(r3r, "r3r", 0, 2);
  s.require(r != 1, "r3r is 1, not 0 or 2");
}
