// GPU command layer: GP0 packet assembly and the drawing state, GP1 display
// control, image transfers through GP0 and by DMA, VRAM-to-VRAM copies, and
// the ordering-table clear.
#include "gpu/gpu.h"

#include <cstdio>
#include <cstring>

#include "cpu/memio.h"
#include "drawing/drawing.h"
#include "drawing/pixel.h"
#include "drawing/prims.h"
#include "drawing/vram.h"
#include "driver/init.h"
#include "driver/machine.h"

constexpr int32_t PAK_WORDS = sizeof pak / sizeof pak[0];

enum : uint32_t {
  DMA_GPU_CHCR_BUSY = 0x10ab,  // byte holding bit 24 of DMA2 CHCR (0x10a8)
  DMA_OTC_CHCR_BUSY = 0x10eb,  // byte holding bit 24 of DMA6 CHCR (0x10e8)
  DMA_VRAM2MEM = 0x01000200,   // DMA2 block, VRAM -> RAM
  DMA_MEM2VRAM = 0x01000201,   // DMA2 block, RAM -> VRAM
  DMA_LIST = 0x01000401,       // DMA2 linked list of packets
  DMA_OTC_CLEAR = 0x11000002,  // DMA6 reverse clear of an ordering table
  LIST_END = 0xffffff,         // next-field ending a packet list
};

// One guest store may start a transfer of millions of words, copy all of
// VRAM or draw thousands of packets from a list: a stop request (SIGINT,
// SIGTERM) is looked at after every packet, transfer and list node, so that it
// ends the program within one such piece of work rather than at the end of
// the instruction slice.
static void stop_point() {
  if (stop_requested) quit();
}

// clang-format off
constexpr uint8_t NI = CPMAX_NONE;
const uint8_t cpmax[256] = {
//  x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xa  xb  xc  xd  xe  xf
     0,  0,  2, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0x00 nop, nop, fill
    NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0x10
     3, NI, NI, NI, NI, NI, NI, NI,  4, NI, NI, NI,  8,  8,  8,  8,  // 0x20 flat triangle, quad, textured quads
     5, NI, NI, NI,  8, NI, NI, NI,  7, NI,  7, NI, 11, NI, 11, NI,  // 0x30 shaded triangles and quads
     2, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0x40 flat line
     3, NI,  3, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0x50 shaded lines
     2, NI, NI, NI,  3,  3,  3, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0x60 rectangle, sprites
    NI, NI, NI, NI,  2, NI, NI, NI, NI, NI, NI, NI,  2,  2, NI, NI,  // 0x70 8x8 and 16x16 sprites
     3, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0x80 VRAM to VRAM
    NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0x90
     2, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0xa0 CPU to VRAM
    NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0xb0
     2, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0xc0 VRAM to CPU
    NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0xd0
    NI,  0,  0,  0,  0,  0,  0, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0xe0 drawing state
    NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI,  // 0xf0
};
// clang-format on

// ---- the image-transfer rectangle ------------------------------------------
// Pixel i of the rectangle, in row order, is at column i mod w and row i / w
// from its corner; positions wrap at the edges of VRAM.

static uint32_t xfer_w() { return static_cast<uint32_t>(c2g_w) & 0xffff; }
static uint32_t xfer_size() { return xfer_w() * (static_cast<uint32_t>(c2g_h) & 0xffff); }
static uint32_t xfer_count() { return static_cast<uint32_t>(c2g_c); }  // held unsigned in c2g_c

static uint32_t vram_index(uint32_t x, uint32_t y) { return (y & 511) * 1024 + (x & 1023); }

// glbuf element of pixel i; x0 is the corner's column.
static uint32_t xfer_pixel(uint32_t x0, uint32_t i) {
  uint32_t w = xfer_w();
  return vram_index(x0 + i % w, static_cast<uint32_t>(c2g_y) + i / w);
}

// Calls sync on the VRAM rectangles covering pixels first..first+n-1 of the
// transfer rectangle: a partial row, a block of whole rows, a partial row.
static void xfer_sync(void (*sync)(int, int, int, int), uint32_t x0, uint32_t first, uint32_t n) {
  uint32_t w = xfer_w();
  if (n == 0 || w == 0) return;
  auto rect = [&](uint32_t col, uint32_t row, uint32_t cols, uint32_t rows) {
    sync(static_cast<int>((x0 + col) & 1023), static_cast<int>((static_cast<uint32_t>(c2g_y) + row) & 511),
         static_cast<int>(cols < 1024 ? cols : 1024), static_cast<int>(rows < 512 ? rows : 512));
  };
  uint32_t row = first / w, col = first % w;
  if (col) {
    uint32_t k = n < w - col ? n : w - col;
    rect(col, row++, k, 1);
    n -= k;
  }
  if (n >= w) {
    rect(0, row, w, n / w);
    row += n / w;
    n %= w;
  }
  if (n) rect(0, row, n, 1);
}

static void xfer_setup(const char *direction) {
  c2g_x = static_cast<int32_t>(pak[1] & 0xffff);
  c2g_y = static_cast<int32_t>(pak[1] >> 16);
  c2g_c = 0;
  c2g_w = static_cast<int32_t>(pak[2] & 0xffff);
  c2g_h = static_cast<int32_t>(pak[2] >> 16);
  if (debug_flag & DBG_GPU) printf("%s transfert %u,%u  %u,%u\n", direction, c2g_x, c2g_y, c2g_w, c2g_h);
  gp0mode = xfer_size() ? 2 : 0;  // an empty rectangle is complete at once
}

// Two pixels of image data from the CPU, the low halfword first.
static void xfer_data(uint32_t word) {
  uint32_t total = xfer_size(), first = xfer_count(), c = first;
  for (int half = 0; half < 2 && c < total; half++, c++)
    glbuf[xfer_pixel(static_cast<uint32_t>(c2g_x), c)] = hitt(word >> (16 * half));
  xfer_sync(vram_cpu_wrote, static_cast<uint32_t>(c2g_x), first, c - first);
  c2g_c = static_cast<int32_t>(c);
  if (c >= total) gp0mode = 0;  // a high halfword past the end is dropped
}

// ---- GP0 --------------------------------------------------------------------

void gp0write(uint32_t word) {
  switch (gp0mode) {
    case 1:
      if (debug_flag & DBG_GPU) printf("GP0 primitive %8.8x\n", word);
      primitive(word);
      break;
    case 0:
      if (debug_flag & DBG_GPU) printf("GP0 pak data %8.8x\n", word);
      if (cpnum < PAK_WORDS) pak[cpnum] = word;  // words after a finished transfer stop at the end of pak
      if (cpnum == cpmax[cp & 0xff]) execprim(static_cast<uint32_t>(cp));
      if (cpnum < PAK_WORDS) cpnum++;
      break;
    case 2:
      if (debug_flag & DBG_GPU) printf("GP0 transfert data %8.8x\n", word);
      xfer_data(word);
      break;
    default: break;
  }
}

void primitive(uint32_t word) {
  cp = static_cast<int32_t>(word >> 24);
  if (cpmax[cp] == CPMAX_NONE) {
    printf("---%8.8x---GPU primitive %2.2x not implemented\n", word, cp);
    quit();
  }
  gp0mode = 0;
  pak[0] = word;
  if (cpmax[cp] == 0) execprim(static_cast<uint32_t>(cp));  // one-word packet
  cpnum = 1;
}

uint32_t setts(uint32_t word) {
  switch ((word >> 7) & 3) {
    case 0: return 1;  // 4-bit palette
    case 1: return 2;  // 8-bit palette
    case 2: return 0;  // direct 15-bit
    default: printf("tex stuff error\n"); quit();
  }
}

static void texture_page(uint32_t w) {
  if (w & 0x1f) {  // page (0, 0) keeps the previous page
    tp_y = static_cast<int32_t>(((w >> 4) & 1) * 256);
    tp_x = static_cast<int32_t>((w & 0xf) * 64);
  }
  tp_pal = static_cast<int32_t>(setts(w));
  if (debug_flag & DBG_GPU)
    printf("texture page defining...tpx: %u tpy: %u tppal: %u txpal: %u\n", tp_x, tp_y, tp_pal, tx_pal);
}

static void scissor() { set_scissor(clip_x, clip_y, clip_w - clip_x + 1, clip_h - clip_y + 1); }

static void area_top_left(uint32_t w) {
  clip_x = static_cast<int32_t>(w & 0x3ff);
  clip_y = static_cast<int32_t>((w >> 10) & 0x3ff);
  oxi = static_cast<int16_t>(clip_x);
  oyi = static_cast<int16_t>(clip_y);
  scissor();
  if (debug_flag & DBG_GPU) printf("Clip Area Begin  : clip_x: %u  clip_y: %u\n", clip_x, clip_y);
}

static void area_bottom_right(uint32_t w) {
  clip_w = static_cast<int32_t>(w & 0x3ff);  // inclusive corner, not a width
  clip_h = static_cast<int32_t>((w >> 10) & 0x3ff);
  oxf = static_cast<int16_t>(clip_w + 1);
  oyf = static_cast<int16_t>(clip_h + 1);
  scissor();
  if (debug_flag & DBG_GPU) printf("Clip Area End  : clip_w: %u  clip_h: %u\n", clip_w, clip_h);
}

static void draw_offset(uint32_t w) {
  ofs_x = static_cast<int32_t>(w & 0x7ff);  // unsigned: no sign extension
  ofs_y = static_cast<int32_t>((w >> 11) & 0x7ff);
  if (debug_flag & DBG_GPU) printf("Drawing offsets: ofs_x: %u  ofs_y: %u\n", ofs_x, ofs_y);
}

static void gpu_trace(const char *text) {
  if (debug_flag & DBG_GPU) fputs(text, stdout);
}

void execprim(uint32_t command) {
  gp0mode = 1;
  switch (command) {
    case 0x00: gpu_trace("Nothing...\n"); break;
    case 0x01: break;
    case 0x02: blockfill(); break;
    case 0x20: fs_triangle(); break;
    case 0x28: fs_quadrangle(); break;
    case 0x2c: fst_quadrangle(0, 0); break;
    case 0x2d: fst_quadrangle(0, 1); break;
    case 0x2e: fst_quadrangle(1, 0); break;
    case 0x2f: fst_quadrangle(0, 0); break;  // drawn like 0x2c
    case 0x30: gs_triangle(); break;
    case 0x34: gst_triangle(); break;
    case 0x38: gs_quadrangle(0); break;
    case 0x3a: gs_quadrangle(1); break;
    case 0x3c:
    case 0x3e: gst_quadrangle(); break;
    case 0x40: fs_line(); break;
    case 0x50: gs_line(0); break;
    case 0x52: gs_line(1); break;
    case 0x60: tile(); break;
    case 0x64: sprite(0, 0, 0, 0); break;
    case 0x65: sprite(0, 0, 0, 1); break;
    case 0x66: sprite(0, 0, 1, 0); break;
    case 0x74: sprite(8, 8, 0, 0); break;
    case 0x7c: sprite(16, 16, 0, 0); break;
    case 0x7d: sprite(16, 16, 0, 1); break;
    case 0x80: moveimage(); break;
    case 0xa0: xfer_setup("CPU 2 GPU"); break;
    case 0xc0: xfer_setup("GPU 2 CPU"); break;
    case 0xe1: texture_page(pak[0]); break;
    case 0xe2: gpu_trace("e2...\n"); break;
    case 0xe3: area_top_left(pak[0]); break;
    case 0xe4: area_bottom_right(pak[0]); break;
    case 0xe5: draw_offset(pak[0]); break;
    case 0xe6: gpu_trace("e6...\n"); break;
    default: break;
  }
  stop_point();
}

// Image data to the CPU: the next two pixels of the rectangle, the first in
// the low halfword. Pixels are read in pairs from the even column at or
// before c2g_x; a rectangle of odd width runs on into the next row within a
// word, and the high halfword past the last pixel reads 0.
uint32_t gp0read() {
  if (gp0mode != 2) return 2;
  if (debug_flag & DBG_GPU) printf("GP0 reading transfert data\n");
  uint32_t total = xfer_size(), c = xfer_count(), x0 = static_cast<uint32_t>(c2g_x) & ~1u;
  uint32_t n = c < total ? (total - c < 2 ? total - c : 2) : 0;
  xfer_sync(vram_cpu_read, x0, c, n);
  uint32_t result = 0;
  for (uint32_t k = 0; k < n; k++) result |= tthi(glbuf[xfer_pixel(x0, c + k)]) << (16 * k);
  c += 2;
  c2g_c = static_cast<int32_t>(c);
  if (c >= total) gp0mode = 0;
  return result;
}

// ---- GP1 --------------------------------------------------------------------

void gpufunc(uint32_t word) {
  if (debug_flag & DBG_GPU) printf("GP1 command %8.8x\n", word);
  uint32_t c = word >> 24;
  switch (c) {
    case 0x04:  // DMA direction: 0 off and 2 CPU to GPU take commands again
      if ((word & 0xffffff) == 0 || (word & 0xffffff) == 2) gp0mode = 1;
      break;
    case 0x05:  // start of the display area
      dofs_x = static_cast<int32_t>(word & 0x3ff);
      dofs_y = static_cast<int32_t>((word >> 10) & 0x3ff);
      if (debug_flag & DBG_GPU) printf("Display offsets: dofs_x:%u dofs_y:%u\n", dofs_x, dofs_y);
      break;
    case 0x08: initscreen(word & 0xff); break;  // display mode
    default:
      if (c > 8 && (debug_flag & DBG_GPU)) printf("GPU command %8.8x not implemented\n", word);
      break;
  }
}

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
  if (to_vram) xfer_sync(vram_cpu_wrote, x0, first, n);
  // Positions repeat every 512 rows: keep the count below that, so that it never overflows.
  uint64_t period = static_cast<uint64_t>(w) * 512;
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

// ---- VRAM to VRAM (GP0 0x80) ----------------------------------------------------

// Row by row, left to right, so an overlapping destination below or right of
// the source reads pixels it has already copied. A copy is never larger than
// VRAM; both rectangles wrap at its edges.
void moveimage() {
  uint32_t sx = pak[1] & 0xffff, sy = pak[1] >> 16, dx = pak[2] & 0xffff, dy = pak[2] >> 16;
  uint32_t w = pak[3] & 0xffff, h = pak[3] >> 16;
  if (debug_flag & DBG_GPU) printf("Moveimage %u,%u ---> %u,%u : (%u,%u)\n", sx, sy, dx, dy, w, h);
  if (w == 0 || h == 0) return;
  if (w > 1024) w = 1024;
  if (h > 512) h = 512;
  vram_cpu_read(static_cast<int>(sx & 1023), static_cast<int>(sy & 511), static_cast<int>(w),
                static_cast<int>(h));
  for (uint32_t r = 0; r < h; r++)
    for (uint32_t c = 0; c < w; c++) glbuf[vram_index(dx + c, dy + r)] = glbuf[vram_index(sx + c, sy + r)];
  vram_cpu_wrote(static_cast<int>(dx & 1023), static_cast<int>(dy & 511), static_cast<int>(w),
                 static_cast<int>(h));
}
