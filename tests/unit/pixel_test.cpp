// The two pixel formats, texel fetch by VRAM address, colour modulation and
// saturating sums.
#include "drawing/pixel.h"

#include "drawing/vram.h"
#include "testing.h"
#include "tests/support/gpu_packets.h"

namespace {

// Checks pixel conversion, texel addressing and colour arithmetic as plain functions of their
// inputs and of glbuf. The buffer holds pixels in the wide format, so the fetch tests store
// console values through hitt(), and the vram functions must turn them back before they pick out
// bits. That path depends on the lossless round trip which an earlier test checks for all 65536
// values.
class Pixel : public Machine {};

// A console pixel from its fields.
uint32_t console(uint32_t r, uint32_t g, uint32_t b, uint32_t mask) {
  // The fields are not masked, so r, g and b must stay within 0 to 31 and mask within 0 to 1, or
  // they spill into the next field. console(16, 9, 6, 0) gives 0x1930.
  return r | g << 5 | b << 10 | mask << 15;
}

// Serves both directions, so which format is in and which is out depends on the test that holds
// the table.
struct Conversion {
  uint32_t in, out;
  const char *what;
};

// Each byte is shifted right by three, so 0x87, 0x4f and 0x30 become 16, 9 and 6. Alpha is
// compared with 0xff as a whole: 0xfe already clears the mask bit.
TEST_F(Pixel, TthiTruncatesEachChannelAndKeepsTheMaskOnlyForAlphaFF) {
  const Conversion rows[] = {
      {rgba(0xff, 0, 0, 0xff), console(31, 0, 0, 1), "red, alpha 0xff"},
      {rgba(0xff, 0, 0, 0x7f), console(31, 0, 0, 0), "red, alpha 0x7f"},
      {rgba(0xff, 0xff, 0xff, 0), 0x7fff, "white, alpha 0"},
      {rgba(0, 0, 0, 0xfe), 0, "black, alpha 0xfe"},
      {rgba(0, 0, 0, 0xff), 0x8000, "black, alpha 0xff"},
      {rgba(0x07, 0x07, 0x07, 0x80), 0, "low three bits of each byte dropped"},
      {rgba(0x08, 0, 0, 0), console(1, 0, 0, 0), "red 8"},
      {rgba(0, 0x08, 0, 0), console(0, 1, 0, 0), "green 8"},
      {rgba(0, 0, 0x08, 0), console(0, 0, 1, 0), "blue 8"},
      {rgba(0, 0xf8, 0, 0), console(0, 31, 0, 0), "green 0xf8"},
      {rgba(0, 0, 0xf8, 0), console(0, 0, 31, 0), "blue 0xf8"},
      {rgba(0x87, 0x4f, 0x30, 0x01), console(16, 9, 6, 0), "mixed"},
  };
  for (const Conversion &r : rows)
    EXPECT_EQ(hex(tthi(r.in)), hex(r.out)) << r.what << ", tthi(" << hex(r.in) << ")";
}

// A full channel of 31 becomes 31 << 3 = 0xf8 and not 0xff. Filling the low bits would brighten
// every white texel and break the values expected here.
TEST_F(Pixel, HittWidensEachChannelWithZeroLowBitsAndMaskToAlpha) {
  const Conversion rows[] = {
      {0x8000, rgba(0, 0, 0, 0xff), "mask alone"},
      {0x7fff, rgba(0xf8, 0xf8, 0xf8, 0), "white"},
      {0x001f, rgba(0xf8, 0, 0, 0), "red"},
      {0x03e0, rgba(0, 0xf8, 0, 0), "green"},
      {0x7c00, rgba(0, 0, 0xf8, 0), "blue"},
      {0x0001, rgba(0x08, 0, 0, 0), "red 1: no repeat of the high bits"},
      {0x0421, rgba(0x08, 0x08, 0x08, 0), "1 in each channel"},
      {0xffff0000, 0, "bits 16-31 ignored"},
      {0xabcd001f, rgba(0xf8, 0, 0, 0), "bits 16-31 ignored, red"},
      {0x12348000, rgba(0, 0, 0, 0xff), "bits 16-31 ignored, mask"},
  };
  for (const Conversion &r : rows)
    EXPECT_EQ(hex(hitt(r.in)), hex(r.out)) << r.what << ", hitt(" << hex(r.in) << ")";
}

TEST_F(Pixel, EveryConsolePixelSurvivesHittThenTthi) {
  int failures = 0;
  // The loop covers every 16-bit value but gives up after five failures, so that one broken
  // channel does not flood the log.
  for (uint32_t q = 0; q < 0x10000 && failures < 5; q++)
    if (tthi(hitt(q)) != q) {
      ADD_FAILURE() << "tthi(hitt(" << hex(q) << ")): expected " << hex(q) << ", got " << hex(tthi(hitt(q)));
      failures++;
    }
}

// 0x87 becomes 16 and then 0x80, and 0x13 becomes 2 and then 0x10. Alpha can come back only as
// 0xff or 0, since a single bit carries it.
TEST_F(Pixel, BufferPixelThroughTthiThenHittLosesLowBitsAndNonFFAlpha) {
  const Conversion rows[] = {
      {rgba(0xff, 0x87, 0x13, 0xff), rgba(0xf8, 0x80, 0x10, 0xff), "alpha 0xff kept"},
      {rgba(0xff, 0x87, 0x13, 0x7f), rgba(0xf8, 0x80, 0x10, 0x00), "alpha 0x7f becomes 0"},
      {rgba(0x07, 0x0f, 0x17, 0xfe), rgba(0x00, 0x08, 0x10, 0x00), "alpha 0xfe becomes 0"},
  };
  for (const Conversion &r : rows)
    EXPECT_EQ(hex(hitt(tthi(r.in))), hex(r.out)) << r.what << ", hitt(tthi(" << hex(r.in) << "))";
}

TEST_F(Pixel, Vram32PacksTheEvenPixelLowAndTheOddPixelHigh) {
  struct Row {
    uint32_t x, y, p, q;
  } rows[] = {{0, 0, 0x1234, 0x8765}, {10, 3, 0x7fff, 0x8000}, {1022, 511, 0x001f, 0xfc00}};
  for (const Row &r : rows) {
    glbuf[r.y * 1024 + r.x] = hitt(r.p);
    glbuf[r.y * 1024 + r.x + 1] = hitt(r.q);
    // A word address counts pairs of pixels, so x has to be even. The last row gives (511 * 1024 +
    // 1022) / 2 = 262143, the highest word address before wrapping.
    uint32_t w = (r.y * 1024 + r.x) / 2;
    EXPECT_EQ(hex(vram32(w)), hex(r.q << 16 | r.p)) << "word address " << w;
  }
}

// One pixel index covers two byte addresses and four nibble addresses, hence 2 * p and 4 * p. The
// four nibbles all differ, so any swap in order shows.
TEST_F(Pixel, TexelFetchTakesBytesAndNibblesLowFirst) {
  const uint32_t p = 5 * 1024 + 7;  // pixel index of (7, 5)
  glbuf[p] = hitt(0xb6a5);          // nibbles 5, a, 6, b; bytes a5, b6
  EXPECT_EQ(hex(vram8(2 * p)), hex(0xa5)) << "even byte index: bits 0-7";
  EXPECT_EQ(hex(vram8(2 * p + 1)), hex(0xb6)) << "odd byte index: bits 8-15";
  const uint32_t nibbles[4] = {0x5, 0xa, 0x6, 0xb};
  for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(hex(vram4(4 * p + k)), hex(nibbles[k])) << "nibble " << k;
}

// Byte 201 and nibble 403 are the top parts of pixel 100, where bit 15 sits. Changing alpha alone
// turns the console pixel from 0x7fff into 0xffff and the nibble from 7 into f.
TEST_F(Pixel, TexelsOfADrawnPixelComeFromItsTruncatedChannels) {
  glbuf[100] = rgba(0xff, 0xff, 0xff, 0x7f);  // drawn white, alpha 0x7f: 0x7fff
  EXPECT_EQ(hex(vram8(201)), hex(0x7f)) << "bit 15 clear for alpha 0x7f";
  EXPECT_EQ(hex(vram4(403)), hex(0x7));
  glbuf[100] = rgba(0xff, 0xff, 0xff, 0xff);
  EXPECT_EQ(hex(vram4(403)), hex(0xf)) << "bit 15 set for alpha 0xff";
}

// The buffer has 1024 * 512 = 524288 pixels, so wrapping starts at 262144 words, 1048576 bytes or
// 2097152 nibbles. The first and last pairs are filled because the addresses under test land
// there.
TEST_F(Pixel, AddressesPastTheEndOfVramWrapToItsStart) {
  glbuf[0] = hitt(0x4321);
  glbuf[1] = hitt(0x8765);
  glbuf[524286] = hitt(0x0bad);
  glbuf[524287] = hitt(0xfedc);
  struct Row {
    uint32_t (*fn)(uint32_t);
    const char *name;
    uint32_t addr, want;
  } rows[] = {
      {vram32, "vram32", 262144, 0x87654321},
      {vram32, "vram32", 0xffffffff, 0xfedc0bad},  // 2w wraps to the last pair
      {vram8, "vram8", 1048576, 0x21},
      {vram8, "vram8", 1048577, 0x43},
      {vram8, "vram8", 0xffffffff, 0xfe},
      {vram4, "vram4", 2097152, 0x1},
      {vram4, "vram4", 2097152 + 4 * 1 + 3, 0x8},
      {vram4, "vram4", 0xffffffff, 0xf},
  };
  for (const Row &r : rows) EXPECT_EQ(hex(r.fn(r.addr)), hex(r.want)) << r.name << "(" << hex(r.addr) << ")";
}

// c is the pixel, and r, g and b are the coefficients, each applied to its own channel.
struct Modulation {
  uint32_t c, r, g, b, out;
  const char *what;
};

// Each channel is (value * coefficient) >> 7, limited to 255: 0x20 * 255 >> 7 = 0x3f, and 0xf8 *
// 255 >> 7 = 494 is cut to 255. The output alpha is 0x7f, except that a result with all three
// channels zero becomes 0 as a whole.
TEST_F(Pixel, MocoScalesEachChannelBy128AsOne) {
  const Modulation rows[] = {
      {rgba(0xf8, 0xf8, 0xf8, 0), 128, 128, 128, rgba(0xf8, 0xf8, 0xf8, 0x7f), "128 is unity"},
      {rgba(0xf8, 0xf8, 0xf8, 0), 255, 255, 255, 0x7fffffff, "every channel clamped to 255"},
      {rgba(8, 0, 0, 0), 8, 0, 0, 0, "(8 * 8) >> 7 = 0: transparent"},
      {rgba(0xff, 0xff, 0xff, 0xff), 0, 0, 0, 0, "zero coefficients"},
      {rgba(0x12, 0x34, 0x56, 0), 0, 0, 0, 0, "zero coefficients"},
      {rgba(0x80, 0x40, 0x20, 0xff), 64, 128, 255, rgba(0x40, 0x40, 0x3f, 0x7f),
       "per channel, input alpha ignored"},
      {rgba(0x80, 0x80, 0x80, 0), 0x100 + 64, 0xff00 + 128, 0xffffff00, rgba(0x40, 0x80, 0, 0x7f),
       "only the low byte of each coefficient"},
      {rgba(0, 0, 1, 0), 0, 0, 128, rgba(0, 0, 1, 0x7f), "blue 1 alone is not transparent"},
  };
  for (const Modulation &r : rows)
    EXPECT_EQ(hex(moco(r.c, r.r, r.g, r.b)), hex(r.out))
        << r.what << ": moco(" << hex(r.c) << ", " << r.r << ", " << r.g << ", " << r.b << ")";
}

// Each channel has to be limited by itself. With a plain 32-bit addition, red 0xff + 0x01 would
// carry into green, where the last row expects red to stay at 0xff and green at 0.
TEST_F(Pixel, SumcolAddsEachChannelSaturatingWithAlphaZero) {
  struct Row {
    uint32_t a, b, out;
    const char *what;
  } rows[] = {
      {rgba(0xf0, 0xf0, 0xf0, 0), rgba(0x20, 0x20, 0x20, 0), rgba(0xff, 0xff, 0xff, 0), "clamped"},
      {rgba(0x10, 0, 0, 0xff), rgba(0x20, 0, 0, 0x7f), rgba(0x30, 0, 0, 0), "input alphas dropped"},
      {rgba(0x01, 0x80, 0xff, 0), rgba(0x02, 0x7f, 0x01, 0), rgba(0x03, 0xff, 0xff, 0), "channels apart"},
      {rgba(0xff, 0, 0, 0), rgba(0x01, 0, 0, 0), rgba(0xff, 0, 0, 0), "no carry into green"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(hex(sumcol(r.a, r.b)), hex(r.out))
        << r.what << ": sumcol(" << hex(r.a) << ", " << hex(r.b) << ")";
}

}  // namespace
