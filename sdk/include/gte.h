/* Geometry engine (coprocessor 2). Register numbers go into the instruction
   as immediates, so the macros need constant register arguments.

   Fixed point: matrix entries have 12 fractional bits (4096 = 1.0); OFX and
   OFY 16 (x << 16); vectors, translations and H are integers. */
#ifndef CONSOLE_GTE_H
#define CONSOLE_GTE_H

#include <stdint.h>

/* Data registers */
#define GTE_VXY0 0 /* x low, y high */
#define GTE_VZ0 1
#define GTE_VXY1 2
#define GTE_VZ1 3
#define GTE_VXY2 4
#define GTE_VZ2 5
#define GTE_RGBC 6 /* r, g, b, code bytes */
#define GTE_OTZ 7
#define GTE_IR0 8
#define GTE_IR1 9
#define GTE_IR2 10
#define GTE_IR3 11
#define GTE_SXY0 12 /* screen x low, y high */
#define GTE_SXY1 13
#define GTE_SXY2 14
#define GTE_SZ0 16
#define GTE_SZ1 17
#define GTE_SZ2 18
#define GTE_SZ3 19
#define GTE_RGB0 20
#define GTE_RGB1 21
#define GTE_RGB2 22
#define GTE_MAC0 24
#define GTE_MAC1 25
#define GTE_MAC2 26
#define GTE_MAC3 27
#define GTE_LZCS 30
#define GTE_LZCR 31

/* Control registers */
#define GTE_R11R12 0 /* rotation matrix, two entries a word */
#define GTE_R13R21 1
#define GTE_R22R23 2
#define GTE_R31R32 3
#define GTE_R33 4
#define GTE_TRX 5
#define GTE_TRY 6
#define GTE_TRZ 7
#define GTE_L11L12 8 /* light matrix */
#define GTE_L13L21 9
#define GTE_L22L23 10
#define GTE_L31L32 11
#define GTE_L33 12
#define GTE_RBK 13 /* background colour */
#define GTE_GBK 14
#define GTE_BBK 15
#define GTE_LR1LR2 16 /* colour matrix */
#define GTE_LR3LG1 17
#define GTE_LG2LG3 18
#define GTE_LB1LB2 19
#define GTE_LB3 20
#define GTE_RFC 21 /* far colour */
#define GTE_GFC 22
#define GTE_BFC 23
#define GTE_OFX 24
#define GTE_OFY 25
#define GTE_H 26 /* projection distance */
#define GTE_DQA 27
#define GTE_DQB 28
#define GTE_ZSF3 29
#define GTE_ZSF4 30
#define GTE_FLAG 31

/* Transfers. MFC2 and CFC2 have a load delay; the nop covers it. */
#define gte_write(reg, value) __asm__ volatile("mtc2 %0, $%1" : : "r"((uint32_t)(value)), "i"(reg))
#define gte_write_ctrl(reg, value) __asm__ volatile("ctc2 %0, $%1" : : "r"((uint32_t)(value)), "i"(reg))
#define gte_read(reg)                                                  \
  __extension__({                                                      \
    uint32_t gte_v_;                                                   \
    __asm__ volatile("mfc2 %0, $%1\n\tnop" : "=r"(gte_v_) : "i"(reg)); \
    gte_v_;                                                            \
  })
#define gte_read_ctrl(reg)                                             \
  __extension__({                                                      \
    uint32_t gte_v_;                                                   \
    __asm__ volatile("cfc2 %0, $%1\n\tnop" : "=r"(gte_v_) : "i"(reg)); \
    gte_v_;                                                            \
  })

/* Commands: the low 25 bits of a COP2 instruction. Two instructions after an
   MTC2 or CTC2 pass before the command reads its registers. */
#define GTE_RTPS 0x0180001u  /* project vector 0 */
#define GTE_RTPT 0x0280030u  /* project vectors 0, 1, 2 */
#define GTE_NCLIP 0x1400006u /* MAC0 = winding of SXY0-SXY2 */
#define GTE_AVSZ3 0x158002Du /* OTZ = ZSF3 x (SZ1 + SZ2 + SZ3), scaled */
#define GTE_AVSZ4 0x168002Eu /* OTZ = ZSF4 x (SZ0 + ... + SZ3) / 4096 */
#define GTE_NCCS 0x108041Bu  /* light vertex 0 with colour RGBC */
#define gte_command(word) __asm__ volatile("nop\n\tnop\n\tcop2 %0" : : "i"(word) : "memory")

#define gte_rtps() gte_command(GTE_RTPS)
#define gte_rtpt() gte_command(GTE_RTPT)
#define gte_nclip() gte_command(GTE_NCLIP)
#define gte_avsz3() gte_command(GTE_AVSZ3)
#define gte_avsz4() gte_command(GTE_AVSZ4)
#define gte_nccs() gte_command(GTE_NCCS)

/* MVMVA: IR = MX x V + CV. sf 1 shifts the product right by 12; mx 0
   rotation, 1 light, 2 colour matrix; v 0-2 vector n, 3 IR; cv 0 TR, 1 BK,
   2 FC, 3 none; lm 1 clamps IR at 0. lm goes in bit 10 and again in bit 11,
   which the chip ignores and Tixa's engine reads instead. */
#define GTE_MVMVA(sf, mx, v, cv, lm)                                                                     \
  (0x0400012u | ((sf)&1u) << 19 | ((mx)&3u) << 17 | ((v)&3u) << 15 | ((cv)&3u) << 13 | ((lm)&1u) << 10 | \
   ((lm)&1u) << 11)
#define gte_mvmva(sf, mx, v, cv, lm) gte_command(GTE_MVMVA(sf, mx, v, cv, lm))

/* ---- helpers ---------------------------------------------------------------------- */
static inline uint32_t gte_pack(int16_t lo, int16_t hi) {
  return (uint16_t)lo | (uint32_t)(uint16_t)hi << 16;
}

/* Sets COP0 status bit 30 so that the engine can be used. */
static inline void gte_enable(void) {
  uint32_t sr;
  __asm__ volatile("mfc0 %0, $12\n\tnop" : "=r"(sr));
  __asm__ volatile("mtc0 %0, $12\n\tnop" : : "r"(sr | 0x40000000u));
}

/* m[row][column], 4096 = 1.0 */
static inline void gte_set_rotation(const int16_t m[3][3]) {
  gte_write_ctrl(GTE_R11R12, gte_pack(m[0][0], m[0][1]));
  gte_write_ctrl(GTE_R13R21, gte_pack(m[0][2], m[1][0]));
  gte_write_ctrl(GTE_R22R23, gte_pack(m[1][1], m[1][2]));
  gte_write_ctrl(GTE_R31R32, gte_pack(m[2][0], m[2][1]));
  gte_write_ctrl(GTE_R33, (uint32_t)(uint16_t)m[2][2]);
}
static inline void gte_set_light(const int16_t m[3][3]) {
  gte_write_ctrl(GTE_L11L12, gte_pack(m[0][0], m[0][1]));
  gte_write_ctrl(GTE_L13L21, gte_pack(m[0][2], m[1][0]));
  gte_write_ctrl(GTE_L22L23, gte_pack(m[1][1], m[1][2]));
  gte_write_ctrl(GTE_L31L32, gte_pack(m[2][0], m[2][1]));
  gte_write_ctrl(GTE_L33, (uint32_t)(uint16_t)m[2][2]);
}
/* Rows: red, green, blue. */
static inline void gte_set_color_matrix(const int16_t m[3][3]) {
  gte_write_ctrl(GTE_LR1LR2, gte_pack(m[0][0], m[0][1]));
  gte_write_ctrl(GTE_LR3LG1, gte_pack(m[0][2], m[1][0]));
  gte_write_ctrl(GTE_LG2LG3, gte_pack(m[1][1], m[1][2]));
  gte_write_ctrl(GTE_LB1LB2, gte_pack(m[2][0], m[2][1]));
  gte_write_ctrl(GTE_LB3, (uint32_t)(uint16_t)m[2][2]);
}
static inline void gte_set_translation(int32_t x, int32_t y, int32_t z) {
  gte_write_ctrl(GTE_TRX, x);
  gte_write_ctrl(GTE_TRY, y);
  gte_write_ctrl(GTE_TRZ, z);
}
/* Background colour, added to the light in NCCS as 4096 x the value: 1 is full intensity. */
static inline void gte_set_background(int32_t r, int32_t g, int32_t b) {
  gte_write_ctrl(GTE_RBK, r);
  gte_write_ctrl(GTE_GBK, g);
  gte_write_ctrl(GTE_BBK, b);
}
/* Screen centre (whole pixels) and projection distance. */
static inline void gte_set_screen(int32_t ofx, int32_t ofy, int32_t h) {
  gte_write_ctrl(GTE_OFX, (uint32_t)ofx << 16);
  gte_write_ctrl(GTE_OFY, (uint32_t)ofy << 16);
  gte_write_ctrl(GTE_H, h);
}
/* Depth averaging factors. AVSZ4 divides by 4096; AVSZ3 divides by 4096 on
   the chip but by 2^21 in Tixa's engine. */
static inline void gte_set_zsf(int32_t zsf3, int32_t zsf4) {
  gte_write_ctrl(GTE_ZSF3, zsf3);
  gte_write_ctrl(GTE_ZSF4, zsf4);
}

#define gte_load_vector(xy, z, x_, y_, z_)    \
  do {                                        \
    gte_write((xy), gte_pack((x_), (y_)));    \
    gte_write((z), (uint32_t)(uint16_t)(z_)); \
  } while (0)
#define gte_load_v0(x, y, z) gte_load_vector(GTE_VXY0, GTE_VZ0, x, y, z)
#define gte_load_v1(x, y, z) gte_load_vector(GTE_VXY1, GTE_VZ1, x, y, z)
#define gte_load_v2(x, y, z) gte_load_vector(GTE_VXY2, GTE_VZ2, x, y, z)

#endif
