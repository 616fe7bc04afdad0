// GPU command layer: GP0 packet assembly and the drawing state, GP1 display
// control, image transfers through GP0 and VRAM-to-VRAM copies.
#include "gpu/gpu.h"

#include <cstdio>
#include <cstring>

#include "drawing/drawing.h"
#include "drawing/pixel.h"
#include "drawing/prims.h"
#include "drawing/vram.h"
#include "drawing/window.h"
#include "driver/machine.h"
#include "driver/quit.h"
#include "driver/state.h"

constexpr int32_t PAK_WORDS = sizeof pak / sizeof pak[0];

// One guest store may copy all of VRAM or draw a large primitive: a stop
// request (SIGINT, SIGTERM) is looked at after every packet (stop_point).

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

// glbuf element of pixel i; x0 is the corner's column.
static uint32_t xfer_pixel(uint32_t x0, uint32_t i) {
  uint32_t w = xfer_w();
  return vram_index(x0 + i % w, static_cast<uint32_t>(c2g_y) + i / w);
}

// A partial row, a block of whole rows, a partial row.
void xfer_sync(void (*sync)(int, int, int, int), uint32_t x0, uint32_t first, uint32_t n) {
  uint32_t w = xfer_w();
  if (n == 0 || w == 0) return;
  auto rect = [&](uint32_t col, uint32_t row, uint32_t cols, uint32_t rows) {
    sync(static_cast<int>((x0 + col) % VRAM_W),
         static_cast<int>((static_cast<uint32_t>(c2g_y) + row) % VRAM_H),
         static_cast<int>(cols < VRAM_W ? cols : VRAM_W), static_cast<int>(rows < VRAM_H ? rows : VRAM_H));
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
  if (cpmax[cp] == CPMAX_NONE)
    fatal(fault::gpu, "---%8.8x---GPU primitive %2.2x not implemented\n", word, cp);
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
    default: fatal(fault::gpu, "tex stuff error\n");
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

void initscreen(uint32_t mode) {
  mode &= 0xff;
  cacamode = 0;
  height = mode & 0x04 ? 480 : 240;
  if (force_pal && (mode & 0x08)) height = mode & 0x04 ? 512 : 256;
  static const int widths[4] = {256, 320, 512, 640};
  width = mode & 0x40 ? 368 : widths[mode & 3];
  if (mode == screen_mode) return;
  if (screen_mode != 0xff) closescreen();
  if (debug_flag & DBG_GPU)
    printf("# Tixa # gmode=%2.2x --> Opening %u x %u Window\n", mode, static_cast<unsigned>(width),
           static_cast<unsigned>(height));
  screen_mode =
      static_cast<uint8_t>(mode);  // set first: a window closed while it opens ends a run that has a mode
  openXwindow(width, height);
}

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

// ---- VRAM to VRAM (GP0 0x80) ----------------------------------------------------

// Row by row, left to right, so an overlapping destination below or right of
// the source reads pixels it has already copied. A copy is never larger than
// VRAM; both rectangles wrap at its edges.
void moveimage() {
  uint32_t sx = pak[1] & 0xffff, sy = pak[1] >> 16, dx = pak[2] & 0xffff, dy = pak[2] >> 16;
  uint32_t w = pak[3] & 0xffff, h = pak[3] >> 16;
  if (debug_flag & DBG_GPU) printf("Moveimage %u,%u ---> %u,%u : (%u,%u)\n", sx, sy, dx, dy, w, h);
  if (w == 0 || h == 0) return;
  if (w > VRAM_W) w = VRAM_W;
  if (h > VRAM_H) h = VRAM_H;
  vram_cpu_read(static_cast<int>(sx % VRAM_W), static_cast<int>(sy % VRAM_H), static_cast<int>(w),
                static_cast<int>(h));
  for (uint32_t r = 0; r < h; r++)
    for (uint32_t c = 0; c < w; c++) glbuf[vram_index(dx + c, dy + r)] = glbuf[vram_index(sx + c, sy + r)];
  vram_cpu_wrote(static_cast<int>(dx % VRAM_W), static_cast<int>(dy % VRAM_H), static_cast<int>(w),
                 static_cast<int>(h));
}

void gpu_reset() {
  memset(pak, 0, sizeof pak);
  gp0mode = cp = cpnum = 0;
  c2g_x = c2g_y = c2g_w = c2g_h = c2g_c = 0;
  clip_x = clip_y = clip_w = clip_h = 0;
  oxi = oyi = oxf = oyf = 0;
  ofs_x = ofs_y = tp_x = tp_y = tp_pal = tx_pal = 0;
  width = height = dofs_x = dofs_y = 0;
  screen_mode = 0xff;
}

void gpu_state(StateIO &s) {
  const uint8_t mode_before = screen_mode;
  const int32_t width_before = width, height_before = height;
  s.array(pak, sizeof pak, "pak");
  s.value(gp0mode, "gp0mode", 0, 2);
  int32_t c = s.value(cp, "cp", 0, 255);
  s.require(cpmax[c & 0xff] != CPMAX_NONE,
            "cp is " + std::to_string(c) + ", a command that is not implemented");
  s.value(cpnum, "cpnum", 0, PAK_WORDS);
  for (int32_t *v : {&c2g_x, &c2g_y, &c2g_w, &c2g_h}) s.value(*v, "transfer rectangle", 0, 0xffff);
  s.value(c2g_c);  // positions wrap: any count reads and writes inside VRAM
  for (int32_t *v : {&clip_x, &clip_y, &clip_w, &clip_h}) s.value(*v, "drawing area", 0, 0x3ff);
  for (int16_t *v : {&oxi, &oyi}) s.value(*v, "clip corner", 0, 0x3ff);
  for (int16_t *v : {&oxf, &oyf}) s.value(*v, "clip corner", 0, 0x400);
  for (int32_t *v : {&ofs_x, &ofs_y}) s.value(*v, "drawing offset", 0, 0x7ff);
  int32_t x = s.value(tp_x, "tp_x", 0, 960);
  s.require(x % 64 == 0, "tp_x is " + std::to_string(x) + ", not a multiple of 64");
  int32_t y = s.value(tp_y, "tp_y", 0, 256);
  s.require(y == 0 || y == 256, "tp_y is " + std::to_string(y) + ", not 0 or 256");
  s.value(tp_pal, "tp_pal", 0, 2);
  s.value(tx_pal, "tx_pal", 0, 2);
  int32_t w = s.value(width), h = s.value(height);
  s.require(w == 0 || w == 256 || w == 320 || w == 368 || w == 512 || w == 640,
            "width is " + std::to_string(w) + ", not one of a display mode");
  s.require(h == 0 || h == 240 || h == 256 || h == 480 || h == 512,
            "height is " + std::to_string(h) + ", not one of a display mode");
  for (int32_t *v : {&dofs_x, &dofs_y}) s.value(*v, "display offset", 0, 0x3ff);
  s.value(screen_mode);
  if (!s.loading()) return;
  if (screen_mode == mode_before &&
      (screen_mode == 0xff || (width == width_before && height == height_before)))
    return;
  closescreen();
  if (screen_mode != 0xff) openXwindow(width, height);
}
