// The GPU's DMA channels: blocks between RAM and the transfer rectangle and
// packet lists into GP0 (DMA2), and the ordering-table clear (DMA6).
//
// One guest store may start a transfer of millions of words or draw
// thousands of packets from a list: a stop request (SIGINT, SIGTERM) is looked
// at after every transfer and list node (stop_point), so that it ends the
// program within one such piece of work rather than at the end of the
// instruction slice.
#include "gpu/dma.h"

#include <cstdio>
#include <cstring>

#include "cpu/memio.h"
#include "drawing/pixel.h"
#include "drawing/vram.h"
#include "driver/machine.h"
#include "driver/quit.h"
#include "gpu/gpu.h"

enum : uint32_t {
  DMA_GPU_CHCR_BUSY = 0x10ab,  // byte holding bit 24 of DMA2 CHCR (0x10a8)
  DMA_OTC_CHCR_BUSY = 0x10eb,  // byte holding bit 24 of DMA6 CHCR (0x10e8)
  DMA_VRAM2MEM = 0x01000200,   // DMA2 block, VRAM -> RAM
  DMA_MEM2VRAM = 0x01000201,   // DMA2 block, RAM -> VRAM
  DMA_LIST = 0x01000401,       // DMA2 linked list of packets
  DMA_OTC_CLEAR = 0x11000002,  // DMA6 reverse clear of an ordering table
  LIST_END = 0xffffff,         // next-field ending a packet list
};

// ---- GPU DMA (DMA2) ---------------------------------------------------------

// n pixels between RAM from madr and the transfer rectangle from c2g_c on,
// row by row past its last row if need be. RAM addresses wrap within RAM.
static void dma_block(uint32_t madr, uint32_t n, bool to_vram) {
  gp0mode = 0;
  uint32_t w = xfer_w();
  if (w == 0 || xfer_size() == 0) return;  // an empty rectangle takes nothing
  uint32_t x0 = static_cast<uint32_t>(c2g_x), first = xfer_count(), base = madr & 0x1ffffe;
  uint32_t col = first % w, row = first / w;
  if (!to_vram) xfer_sync(vram_cpu_read, x0, first, n);
  for (uint32_t i = 0; i < n; i++) {
    uint32_t *pixel = &glbuf[vram_index(x0 + col, static_cast<uint32_t>(c2g_y) + row)];
    uint16_t *half = &RAM16[((base + 2 * i) & 0x1ffffe) >> 1];
    if (to_vram)
      *pixel = hitt(*half);
    else
      *half = static_cast<uint16_t>(tthi(*pixel));
    if (++col == w) {
      col = 0;
      row++;
    }
  }
  if (to_vram)
    xfer_sync(vram_cpu_wrote, x0, first, n);
  else
    ram_written(base, 2 * n);
  // Positions repeat every VRAM_H rows: keep the count below that, so that it never overflows.
  uint64_t period = static_cast<uint64_t>(w) * VRAM_H;
  c2g_c = static_cast<int32_t>((static_cast<uint64_t>(first) + n) % period);
}

// A RAM word that starts a node in the list being walked; one bit per word.
static uint8_t list_seen[RAM_SIZE / 4 / 8];

// Returns true the second time the node at a is reached: the list is a cycle.
static bool list_revisits(uint32_t a) {
  uint32_t top = a >> 24;
  if (top != 0x00 && top != 0x80 && top != 0xa0) return false;  // not RAM: only the first node can be
  uint32_t k = (a & 0x1fffff) >> 2;
  uint8_t bit = static_cast<uint8_t>(1u << (k & 7));
  if (list_seen[k >> 3] & bit) return true;
  list_seen[k >> 3] |= bit;
  return false;
}

// A list whose nodes do not overlap delivers at most one word per word of
// RAM. Overlapping nodes (a header among another node's words) feed the same
// words again, up to 255 times each: 2^27 words from one store. Such a list
// is cut off there too.
constexpr uint32_t LIST_MAX_WORDS = RAM_SIZE / 4;

// Packets linked by 24-bit next fields, each node's words fed to GP0 in order.
// RAM does not change under the walk, so a node reached twice is a cycle: the
// list is cut off there.
static void dma_list(uint32_t madr) {
  memset(list_seen, 0, sizeof list_seen);
  uint32_t a = madr, nodes = 0, words = 0;
  for (;;) {
    if (list_revisits(a)) {
      printf("GPU DMA linked list cut off after %u nodes\n", nodes);
      return;
    }
    uint32_t header = rm_32u(a);
    nodes++;
    for (uint32_t k = header >> 24; k > 0; k--) {
      if (words++ == LIST_MAX_WORDS) {
        printf("GPU DMA linked list cut off after %u nodes\n", nodes);
        return;
      }
      a += 4;
      gp0write(rm_32u(a));
    }
    stop_point();
    uint32_t next = header & 0xffffff;
    if (next == LIST_END || next == 0) return;
    a = next;
  }
}

void gpudma(uint32_t madr, uint32_t bcr, uint32_t chcr) {
  uint32_t n = (bcr >> 16) * 32;  // blocks of 32 halfwords; the low half is not used
  switch (chcr) {
    case DMA_VRAM2MEM:
      if (debug_flag & DBG_DMA) printf("VRAM2MEM %8.8x,%8.8x\n", madr, bcr);
      dma_block(madr, n, false);
      break;
    case DMA_MEM2VRAM:
      if (debug_flag & DBG_DMA) printf("MEM2VRAM %8.8x,%8.8x\n", madr, bcr);
      dma_block(madr, n, true);
      break;
    case DMA_LIST: dma_list(madr); break;
    default:
      if (debug_flag & DBG_DMA) printf("GPU DMA function %8.8x not impl...\n", chcr);
      break;
  }
  HRM[DMA_GPU_CHCR_BUSY] &= 0xfe;  // transfer done
  if (debug_flag & DBG_DMA) printf("DMA transfer OK\n");
  stop_point();
}

// ---- ordering-table clear (DMA6) ---------------------------------------------

// Most entries one clear writes: as many as RAM has words. The whole 32-bit
// count would let one guest store run 2^32 stores; a larger table cannot fit
// in RAM anyway. Below this cap no value stored equals a DMA start word, so a
// table reaching into the register page never starts a transfer itself.
constexpr uint32_t OTC_MAX_ENTRIES = RAM_SIZE / 4;

// Each entry, from madr downwards, gets the physical address of the one below.
void otcdma(uint32_t madr, uint32_t bcr, uint32_t chcr) {
  if (chcr == DMA_OTC_CLEAR) {
    if (debug_flag & DBG_DMA) printf("Clear Reverse stuff %u\n", bcr);
    uint32_t top = madr & 0x1fffff;
    uint32_t n = bcr < OTC_MAX_ENTRIES ? bcr : OTC_MAX_ENTRIES;
    for (uint32_t i = 0; i < n; i++) wm_32(top - 4 * (i + 1), madr - 4 * i);
  } else if (chcr != 0) {
    printf("OTC DMA function %8.8x not impl...\n", chcr);
  }
  HRM[DMA_OTC_CHCR_BUSY] &= 0xfe;  // transfer done
  stop_point();
}
