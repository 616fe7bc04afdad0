/* GPU: display control through GP1, drawing through GP0, either word by word
   from the CPU or as packets linked into an ordering table and sent by DMA.

   Colours are 0xBBGGRR words; positions and sizes pack x (or width) in the
   low and y (or height) in the high halfword, signed 16-bit each. */
#ifndef CONSOLE_GPU_H
#define CONSOLE_GPU_H

#include <stddef.h>
#include <stdint.h>

#include "hw.h"

/* ---- GP1, display control ------------------------------------------------- */
#define GP1_RESET 0x00000000u
#define GP1_DISPLAY_ENABLE(on) (0x03000000u | ((on) ? 0u : 1u)) /* bit 0 set: off */
#define GP1_DMA_DIRECTION(d) (0x04000000u | ((d)&3u))           /* 0 off, 2 CPU to GP0, 3 GPUREAD */
#define GP1_DISPLAY_START(x, y) (0x05000000u | ((x)&0x3ffu) | ((y)&0x1ffu) << 10)
#define GP1_H_RANGE(x1, x2) (0x06000000u | ((x1)&0xfffu) | ((x2)&0xfffu) << 12)
#define GP1_V_RANGE(y1, y2) (0x07000000u | ((y1)&0x3ffu) | ((y2)&0x3ffu) << 10)
#define GP1_DISPLAY_MODE(m) (0x08000000u | ((m)&0xffu))

/* Display mode bits (GP1 0x08) */
#define MODE_H256 0x00u
#define MODE_H320 0x01u
#define MODE_H512 0x02u
#define MODE_H640 0x03u
#define MODE_V480 0x04u /* interlaced 480 lines; 240 without */
#define MODE_PAL 0x08u
#define MODE_24BIT 0x10u
#define MODE_INTERLACE 0x20u
#define MODE_H368 0x40u /* overrides bits 0-1 */

/* ---- GP0 command bytes ------------------------------------------------------ */
#define GP0_FILL 0x02u      /* VRAM fill, no drawing offset or clipping */
#define GP0_TRI_F 0x20u     /* flat triangle */
#define GP0_QUAD_F 0x28u    /* flat quadrangle */
#define GP0_QUAD_FT 0x2Cu   /* textured quadrangle, one modulation colour; | GP0_RAW or | GP0_SEMI */
#define GP0_TRI_G 0x30u     /* Gouraud triangle */
#define GP0_TRI_GT 0x34u    /* Gouraud textured triangle */
#define GP0_QUAD_G 0x38u    /* Gouraud quadrangle; | GP0_SEMI */
#define GP0_QUAD_GT 0x3Cu   /* Gouraud textured quadrangle */
#define GP0_LINE_F 0x40u    /* flat line */
#define GP0_LINE_G 0x50u    /* Gouraud line; | GP0_SEMI */
#define GP0_TILE 0x60u      /* rectangle of any size */
#define GP0_SPRITE 0x64u    /* textured rectangle of any size; | GP0_RAW or | GP0_SEMI */
#define GP0_SPRITE8 0x74u   /* 8 x 8 sprite */
#define GP0_SPRITE16 0x7Cu  /* 16 x 16 sprite; | GP0_RAW */
#define GP0_COPY 0x80u      /* VRAM to VRAM */
#define GP0_TO_VRAM 0xA0u   /* image from the CPU */
#define GP0_FROM_VRAM 0xC0u /* image to the CPU */
#define GP0_TEXPAGE 0xE1u   /* draw mode: texture page for sprites */
#define GP0_AREA_TL 0xE3u   /* drawing area, top-left corner */
#define GP0_AREA_BR 0xE4u   /* drawing area, bottom-right corner (inclusive) */
#define GP0_OFFSET 0xE5u    /* drawing offset */

#define GP0_RAW 0x01u  /* texels drawn as they are, not modulated */
#define GP0_SEMI 0x02u /* semi-transparent */

/* Texture colour depths */
#define TEX_4BIT 0u
#define TEX_8BIT 1u
#define TEX_15BIT 2u

static inline uint32_t gpu_color(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16;
}
static inline uint32_t gpu_cmd(uint32_t code, uint32_t color) { return code << 24 | (color & 0xffffff); }
static inline uint32_t gpu_xy(int x, int y) { return (uint16_t)x | (uint32_t)(uint16_t)y << 16; }

/* Texture page attribute: x a multiple of 64, y 0 or 256. */
static inline uint32_t gpu_tpage(int x, int y, uint32_t semi_mode, uint32_t depth) {
  return ((uint32_t)x >> 6 & 0xf) | ((uint32_t)y >> 8 & 1) << 4 | (semi_mode & 3) << 5 | (depth & 3) << 7;
}
/* Palette (CLUT) attribute: x a multiple of 16. */
static inline uint32_t gpu_clut(int x, int y) {
  return ((uint32_t)x >> 4 & 0x3f) | ((uint32_t)y & 0x1ff) << 6;
}
/* Texture word: texel u, v in the page, attribute in the high halfword
   (palette in a polygon's first texture word, page in its second). */
static inline uint32_t gpu_uv(uint32_t u, uint32_t v, uint32_t attribute) {
  return (u & 0xff) | (v & 0xff) << 8 | attribute << 16;
}

static inline uint32_t gp0_texpage(uint32_t tpage) { return GP0_TEXPAGE << 24 | (tpage & 0x7ff); }
static inline uint32_t gp0_area_tl(int x, int y) {
  return GP0_AREA_TL << 24 | (x & 0x3ff) | (y & 0x3ff) << 10;
}
static inline uint32_t gp0_area_br(int x, int y) {
  return GP0_AREA_BR << 24 | (x & 0x3ff) | (y & 0x3ff) << 10;
}
static inline uint32_t gp0_offset(int x, int y) { return GP0_OFFSET << 24 | (x & 0x7ff) | (y & 0x7ff) << 11; }

/* DMA reads and writes RAM behind the compiler's back: no RAM access may be
   moved across the start or the end of a transfer. */
#define dma_barrier() __asm__ volatile("" : : : "memory")

/* ---- ports -------------------------------------------------------------------- */
static inline void gpu_wait_cmd(void) {
  while (!(GPUSTAT & GPUSTAT_CMD_READY)) {
  }
}
static inline void gp0(uint32_t w) { GP0 = w; }
static inline void gp1(uint32_t w) { GP1 = w; }
static inline void gp0_words(const uint32_t *w, size_t n) {
  while (n--) GP0 = *w++;
}

/* Resets the GPU, enables the two DMA channels used here, and selects
   CPU-to-GP0 transfers, which also makes GP0 expect a command word. */
static inline void gpu_init(void) {
  gp1(GP1_RESET);
  DMA_DPCR |= DPCR_GPU | DPCR_OTC;
  gp1(GP1_DMA_DIRECTION(2));
}

/* Shows a w x h area of VRAM at (x, y) in the given mode (MODE_*), and
   sets the drawing area and offset to the same rectangle. */
static inline void gpu_display(uint32_t mode, int x, int y, int w, int h) {
  gp1(GP1_DISPLAY_MODE(mode));
  gp1(GP1_DISPLAY_START(x, y));
  gp0(gp0_area_tl(x, y));
  gp0(gp0_area_br(x + w - 1, y + h - 1));
  gp0(gp0_offset(x, y));
  gp1(GP1_DISPLAY_ENABLE(1));
}

/* Fills a rectangle of VRAM (x a multiple of 16) with a colour. */
static inline void gpu_fill(int x, int y, int w, int h, uint32_t color) {
  gp0(gpu_cmd(GP0_FILL, color));
  gp0(gpu_xy(x, y));
  gp0(gpu_xy(w, h));
}

/* Image transfers leave GP0 in data mode: re-selecting the DMA direction
   afterwards makes it take commands again. */

/* Copies w x h 16-bit pixels (two to a word, the left one in the low
   halfword) from the CPU to VRAM at (x, y). */
static inline void gpu_load_image(int x, int y, int w, int h, const uint32_t *pixels) {
  gp0(GP0_TO_VRAM << 24);
  gp0(gpu_xy(x, y));
  gp0(gpu_xy(w, h));
  gp0_words(pixels, ((size_t)w * (size_t)h + 1) / 2);
  gp1(GP1_DMA_DIRECTION(2));
}

/* The same by block DMA; w x h must be a multiple of 32 pixels. */
static inline void gpu_load_image_dma(int x, int y, int w, int h, const uint32_t *pixels) {
  uint32_t blocks = (uint32_t)w * (uint32_t)h / 32; /* 16 words each */
  gp0(GP0_TO_VRAM << 24);
  gp0(gpu_xy(x, y));
  gp0(gpu_xy(w, h));
  DMA_GPU_MADR = (uint32_t)pixels & 0xffffff;
  DMA_GPU_BCR = blocks << 16 | 16;
  dma_barrier();
  DMA_GPU_CHCR = CHCR_GPU_TO_VRAM;
  while (DMA_GPU_CHCR & CHCR_BUSY) {
  }
  dma_barrier();
  gp1(GP1_DMA_DIRECTION(2));
}

/* Copies a w x h rectangle of VRAM at (x, y) to the CPU, two pixels a word;
   w x h must be even. */
static inline void gpu_store_image(int x, int y, int w, int h, uint32_t *pixels) {
  size_t n = (size_t)w * (size_t)h / 2;
  gp0(GP0_FROM_VRAM << 24);
  gp0(gpu_xy(x, y));
  gp0(gpu_xy(w, h));
  while (!(GPUSTAT & GPUSTAT_READ_READY)) {
  }
  while (n--) *pixels++ = GPUREAD;
  gp1(GP1_DMA_DIRECTION(2));
}

/* ---- packets in RAM ------------------------------------------------------------ */
/* Each packet starts with a tag word: the number of command words that follow
   in bits 24-31 and the address of the next packet in bits 0-23. */
typedef struct {
  uint32_t tag, color, v0, v1, v2;
} gpu_tri_f;
typedef struct {
  uint32_t tag, color, v0, v1, v2, v3;
} gpu_quad_f;
typedef struct {
  uint32_t tag, c0, v0, c1, v1, c2, v2;
} gpu_tri_g;
typedef struct {
  uint32_t tag, c0, v0, c1, v1, c2, v2, c3, v3;
} gpu_quad_g;
typedef struct {
  uint32_t tag, color, v0, t0, v1, t1, v2, t2, v3, t3;
} gpu_quad_ft;
typedef struct {
  uint32_t tag, c0, v0, t0, c1, v1, t1, c2, v2, t2;
} gpu_tri_gt;
typedef struct {
  uint32_t tag, c0, v0, t0, c1, v1, t1, c2, v2, t2, c3, v3, t3;
} gpu_quad_gt;
typedef struct {
  uint32_t tag, color, v0, v1;
} gpu_line_f;
typedef struct {
  uint32_t tag, c0, v0, c1, v1;
} gpu_line_g;
typedef struct {
  uint32_t tag, color, xy, wh;
} gpu_tile; /* also GP0_FILL */
typedef struct {
  uint32_t tag, color, xy, uv, wh;
} gpu_sprite; /* uv: gpu_uv(u, v, clut) */
typedef struct {
  uint32_t tag, color, xy, uv;
} gpu_sprite_fixed; /* 8 x 8 and 16 x 16 */
typedef struct {
  uint32_t tag, word;
} gpu_state; /* one GP0 state word */

#define GPU_WORDS(packet) ((uint32_t)(sizeof *(packet) / 4 - 1))

/* Sends one packet's command words to GP0 directly. */
#define gpu_send(packet) gp0_words(&(packet)->tag + 1, GPU_WORDS(packet))

/* ---- ordering tables ------------------------------------------------------------- */
/* An ordering table of n entries is sent from entry n-1 down to entry 0:
   packets added at a higher index are drawn first. */

static inline void ot_clear(uint32_t *ot, size_t n) {
  DMA_OTC_MADR = (uint32_t)&ot[n - 1] & 0xffffff;
  DMA_OTC_BCR = (uint32_t)n;
  dma_barrier();
  DMA_OTC_CHCR = CHCR_OTC;
  while (DMA_OTC_CHCR & CHCR_BUSY) {
  }
  dma_barrier();
  ot[0] = 0x00ffffff; /* end of the list */
}

/* Links a packet of `words` command words in front of entry z. */
static inline void ot_add_words(uint32_t *ot, size_t z, void *packet, uint32_t words) {
  uint32_t *p = (uint32_t *)packet;
  p[0] = words << 24 | (ot[z] & 0xffffff);
  ot[z] = (uint32_t)p & 0xffffff;
}
#define ot_add(ot, z, packet) ot_add_words((ot), (z), (packet), GPU_WORDS(packet))

/* Draws the table by linked-list DMA and waits for the end. */
static inline void ot_draw(uint32_t *ot, size_t n) {
  gp1(GP1_DMA_DIRECTION(2));
  DMA_GPU_MADR = (uint32_t)&ot[n - 1] & 0xffffff;
  DMA_GPU_BCR = 0;
  dma_barrier();
  DMA_GPU_CHCR = CHCR_GPU_LIST;
  while (DMA_GPU_CHCR & CHCR_BUSY) {
  }
  dma_barrier();
}

#endif
