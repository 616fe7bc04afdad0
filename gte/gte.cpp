// Geometry engine: register transfers, command decoding and the commands.
// Values are exact sums of products with their power-of-two scale, saturated
// to the destination register's range and truncated toward zero.
#include "gte/gte.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "driver/machine.h"
#include "driver/quit.h"
#include "driver/state.h"

// ---- register views by bit position (half 2n+1 is bits 16-31 of word n) ----

static int16_t h1(int n) { return int16_t(gte_r1[n >> 1] >> (n & 1) * 16); }
static int16_t h2(int n) { return int16_t(gte_r2[n >> 1] >> (n & 1) * 16); }
static void set_h1(int n, int32_t v) {
  int s = (n & 1) * 16;
  gte_r1[n >> 1] = (gte_r1[n >> 1] & ~(0xffffu << s)) | (uint32_t(v) & 0xffff) << s;
}
static uint32_t b1(int n) { return gte_r1[n >> 2] >> (n & 3) * 8 & 0xff; }
static void set_b1(int n, uint32_t v) {
  int s = (n & 3) * 8;
  gte_r1[n >> 2] = (gte_r1[n >> 2] & ~(0xffu << s)) | (v & 0xff) << s;
}
static int32_t w1(int n) { return int32_t(gte_r1[n]); }
static int32_t w2(int n) { return int32_t(gte_r2[n]); }

enum {
  VXY0 = 0,
  RGBC = 6,
  OTZ = 7,
  IR0 = 8,
  IR1 = 9,
  SXY0 = 12,
  SZ0 = 16,
  RGB0 = 20,
  MAC0 = 24,
  MAC1 = 25,
};
enum { TRX = 5, RBK = 13, RFC = 21, OFX = 24, OFY = 25, H = 26, DQA = 27, DQB = 28, ZSF3 = 29, ZSF4 = 30 };
enum { ROT = 0, LIGHT = 16, COLOUR = 32 };  // control halves of the three matrices

constexpr double k = 1.0 / 4096;

static void trace(const char *format) {
  if (debug_flag & DBG_GTE) printf(format, pc0);
}

// ---- saturation ----------------------------------------------------------------

// Bounds compared first (a NaN counts as below), so the cast is always in range.
static int32_t lim(double x, int32_t lo, int32_t hi) {
  if (!(x >= lo)) return lo;
  if (x > hi) return hi;
  return int32_t(x);
}

int32_t limAS(double x) { return lim(x, -0x8000, 0x7fff); }
int32_t limAU(double x) { return lim(x, 0, 0x7fff); }
int32_t limB(double x) { return lim(x, 0, 0xff); }
int32_t limC(double x) { return lim(x, 0, 0xffff); }
int32_t limD(double x) { return lim(x, -0x400, 0x3ff); }
int32_t limE(double x) { return lim(x, 0, 0xfff); }  // 4095, not 0x1000

uint32_t limMAC(double x) {
  if (!(x >= 0)) return 0;
  if (x > 4294967295.0) return 0xffffffff;
  return uint32_t(x);
}

int32_t limAC(double x, int lm) {
  if (x > 0x7fff) return 0x7fff;  // for every lm, before the lm check
  switch (lm) {
    case 0: return lim(x, -0x8000, 0x7fff);
    case 1: return lim(x, 0, 0x7fff);
  }
  fatal(fault::gte, "lm MVMVA argument invalid!\n");
}

// MAC0 of RTPS: truncated to signed 32 bits, 0x80000000 outside that range.
static uint32_t trunc_s32(double x) {
  double t = std::trunc(x);
  if (t >= -2147483648.0 && t <= 2147483647.0) return uint32_t(int32_t(t));
  return 0x80000000;
}

// ---- perspective transformation and averaging ---------------------------------------

// S = TR + k·(R·V), exact: 4096·S fits 45 bits.
static void transform(int v, double s[3]) {
  int32_t vx = h1(4 * v), vy = h1(4 * v + 1), vz = h1(4 * v + 2);
  for (int i = 0; i < 3; i++) {
    int64_t n = int64_t(w2(TRX + i)) * 4096 + int64_t(h2(ROT + 3 * i)) * vx +
                int64_t(h2(ROT + 3 * i + 1)) * vy + int64_t(h2(ROT + 3 * i + 2)) * vz;
    s[i] = double(n) * k;
  }
}

void gte_rtps() {
  trace("RTPS: at 0x%8.8x\n");
  double s[3];
  transform(0, s);
  for (int i = 0; i < 3; i++) gte_r1[IR1 + i] = uint32_t(limAS(s[i]));  // sign-extended
  gte_r1[SZ0] = gte_r1[SZ0 + 1];
  gte_r1[SZ0 + 1] = gte_r1[SZ0 + 2];
  gte_r1[SZ0 + 2] = gte_r1[SZ0 + 3];
  gte_r1[SZ0 + 3] = uint32_t(limC(s[2]));
  if (gte_r1[SZ0 + 3] == 0) return;  // no division by zero: the rest keeps its values
  double q = double(w2(H)) / w1(SZ0 + 3);
  double x = w2(OFX) / 65536.0 + q * w1(IR1);
  double y = w2(OFY) / 65536.0 + q * w1(IR1 + 1);
  double d = q * w2(DQA) + w2(DQB);
  gte_r1[IR0] = uint32_t(limE(d * 4096));
  for (int axis = 0; axis < 2; axis++) {  // SX then SY, shifted by halves
    int n = 2 * SXY0 + axis;
    set_h1(n, h1(n + 2));
    set_h1(n + 2, h1(n + 4));
    set_h1(n + 4, limD(axis ? y : x));
  }
  gte_r1[MAC0] = trunc_s32(d * 16777216.0);  // the one unsaturated conversion
  for (int i = 0; i < 3; i++) gte_r1[MAC1 + i] = limMAC(s[i]);
}

void gte_rtpt() {
  trace("RTPT : at 0x%8.8x\n");
  gte_r1[SZ0] = gte_r1[SZ0 + 3];
  double s[3];
  for (int v = 0; v < 3; v++) {
    transform(v, s);
    gte_r1[SZ0 + 1 + v] = uint32_t(limC(s[2]));
    if (gte_r1[SZ0 + 1 + v] == 0) return;  // later vectors, IR and MAC untouched
    double q = double(w2(H)) / w1(SZ0 + 1 + v);
    set_h1(2 * (SXY0 + v), limD(w2(OFX) / 65536.0 + q * s[0]));  // unsaturated sums
    set_h1(2 * (SXY0 + v) + 1, limD(w2(OFY) / 65536.0 + q * s[1]));
  }
  double d = double(w2(H)) / w1(SZ0 + 3) * w2(DQA) + w2(DQB);
  gte_r1[IR0] = uint32_t(limE(d * 4096));
  for (int i = 0; i < 3; i++) gte_r1[IR1 + i] = uint32_t(limAS(s[i]));
  gte_r1[MAC0] = limMAC(d * 16777216.0);
  for (int i = 0; i < 3; i++) gte_r1[MAC1 + i] = limMAC(s[i]);
}

// OTZ and MAC0 = zsf·2^-scale·(sum of SZ first..3); the sum is exact in 128 bits.
static void average(int32_t zsf, int scale, int first) {
  __int128 n = 0;
  for (int i = first; i < 4; i++) n += __int128(zsf) * w1(SZ0 + i);
  double x = std::ldexp(double(n), -scale);  // rounding only far outside both ranges
  gte_r1[OTZ] = uint32_t(limC(x));
  gte_r1[MAC0] = limMAC(x);
}

void gte_avsz3() {
  trace("AVSZ3: at 0x%8.8x\n");
  average(w2(ZSF3), 21, 1);  // 2^-21, not the 2^-12 of AVSZ4
}

void gte_avsz4() {
  trace("AVSZ4: at 0x%8.8x\n");
  average(w2(ZSF4), 12, 0);
}

void gte_nclip() {
  trace("NCLIP: at 0x%8.8x\n");
  int64_t x0 = h1(2 * SXY0), y0 = h1(2 * SXY0 + 1), x1 = h1(2 * SXY0 + 2), y1 = h1(2 * SXY0 + 3),
          x2 = h1(2 * SXY0 + 4), y2 = h1(2 * SXY0 + 5);
  gte_r1[MAC0] = uint32_t(x0 * y1 + x1 * y2 + x2 * y0 - x0 * y2 - x1 * y0 - x2 * y1);  // wraps
}

// ---- matrix-vector multiply and lighting ----------------------------------------------

// Dot product of row i of the matrix at control half m with (a, b, c).
static int64_t row(int m, int i, int64_t a, int64_t b, int64_t c) {
  return h2(m + 3 * i) * a + h2(m + 3 * i + 1) * b + h2(m + 3 * i + 2) * c;
}

void gte_mvmva(uint32_t arg) {
  trace("MVMVA: at 0x%8.8x\n");
  int lm = arg & 3, cv = arg >> 2 & 3, v = arg >> 4 & 3, mx = arg >> 6 & 3, sf = arg >> 8 & 3;
  int32_t m[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) switch (mx) {
        case 0: m[i][j] = h2(ROT + 3 * i + j); break;
        case 1: m[i][j] = h2(LIGHT + 3 * i + j); break;
        case 2: m[i][j] = h2(COLOUR + 3 * j + i); break;  // column by column
        default: fatal(fault::gte, "mx MVMVA argument invalid!\n");
      }
  int64_t vec[3];
  for (int i = 0; i < 3; i++) vec[i] = v == 3 ? h1(2 * (IR1 + i)) : h1(4 * v + i);
  static const int tr_reg[4][3] = {{TRX, TRX + 1, TRX + 2}, {RBK, RBK + 2, RBK + 1}, {RFC, RFC + 2, RFC + 1}};
  int64_t n[3];  // 4096·Sum
  for (int i = 0; i < 3; i++) {
    int64_t t = cv == 3 ? 0 : h2(2 * tr_reg[cv][i]);  // low half only
    n[i] = t * 4096 + m[i][0] * vec[0] + m[i][1] * vec[1] + m[i][2] * vec[2];
  }
  for (int i = 0; i < 3; i++) gte_r1[MAC1 + i] = limMAC(double(n[i]) * k);
  if (sf > 1) fatal(fault::gte, "sf MVMVA argument invalid!\n");
  for (int i = 0; i < 3; i++) gte_r1[IR1 + i] = uint32_t(limAC(sf ? double(n[i]) * k : double(n[i]), lm));
}

void gte_nccs() {
  trace("NCCS: at 0x%8.8x\n");
  int64_t vx = h1(2 * VXY0), vy = h1(2 * VXY0 + 1), vz = h1(2 * VXY0 + 2);
  int64_t l[3];
  for (int i = 0; i < 3; i++) l[i] = limAS(double(row(LIGHT, i, vx, vy, vz)) * k);
  double p[3];
  for (int i = 0; i < 3; i++) {
    // 4096·c = 4096·BK + (colour row · l)/4096; the double rounds only far outside 0..0x7fff
    int64_t c = int64_t(w2(RBK + i)) * 16777216 + row(COLOUR, i, l[0], l[1], l[2]);
    int32_t ic = limAU(double(c) * k);
    p[i] = k * ic * int32_t(b1(4 * RGBC + i));
  }
  for (int i = 0; i < 3; i++) set_h1(2 * (IR1 + i), limAU(16 * p[i]));  // low halves only
  for (int byte = 0; byte < 4; byte++) {                                // R, G, B, then CD from CODE
    int n = 4 * RGB0 + byte;
    set_b1(n, b1(n + 4));
    set_b1(n + 4, b1(n + 8));
    set_b1(n + 8, byte < 3 ? uint32_t(limB(p[byte])) : b1(4 * RGBC + 3));
  }
  for (int i = 0; i < 3; i++) gte_r1[MAC1 + i] = limMAC(16 * p[i]);
}

// ---- transfers and decoding ----------------------------------------------------------

static const struct {
  uint32_t lzcs, lzcr;
} lzc_table[] = {
    {0x0, 32},    {0x2a30, 18}, {0x3264, 18},  {0x4e20, 17},   {0x4fb0, 17},
    {0x7530, 17}, {0xc350, 16}, {0x27100, 14}, {0x3d0900, 10}, {0x3d1200, 10},
};

void dolzc() {
  for (const auto &e : lzc_table)
    if (gte_r1[30] == e.lzcs) {
      gte_r1[31] = e.lzcr;
      return;
    }
}

static const struct {
  uint32_t word;  // low 25 bits, matched exactly
  void (*run)();
} command_table[] = {
    {0x0180001, gte_rtps},  {0x0280030, gte_rtpt},  {0x1400006, gte_nclip},
    {0x158002d, gte_avsz3}, {0x168002e, gte_avsz4}, {0x108041b, gte_nccs},
};

void gte_opcode(uint32_t w) {
  uint32_t rd = (w >> 11) & 31, rt = (w >> 16) & 31;
  switch ((w >> 21) & 31) {
    case 0: gpr[rt] = gte_r1[rd]; return;  // MFC2
    case 2: gpr[rt] = gte_r2[rd]; return;  // CFC2
    case 4:                                // MTC2
      gte_r1[rd] = gpr[rt];
      if (rd == 30) dolzc();
      return;
    case 6: gte_r2[rd] = gpr[rt]; return;             // CTC2
    case 0x12: gte_mvmva((w >> 11) & 0x3ff); return;  // bits 0-10 not examined
  }
  for (const auto &c : command_table)
    if ((w & 0x1ffffff) == c.word) {
      c.run();
      return;
    }
  fatal(fault::gte, "%x unknown GTE command at %8.8x\n", w & 0x1ffffff, pc0);
}

void gte_reset() {
  memset(gte_r1, 0, sizeof gte_r1);
  memset(gte_r2, 0, sizeof gte_r2);
}

void gte_state(StateIO &s) {
  s.array(gte_r1, sizeof gte_r1, "gte_r1");
  s.array(gte_r2, sizeof gte_r2, "gte_r2");
}
