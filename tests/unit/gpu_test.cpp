// The GP0 and GP1 ports: packet lengths and assembly, the gp0mode cycle, the
// state commands, image transfers from and to the CPU through GP0.
#include "gpu/gpu.h"

#include <GL/gl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/pixel.h"
#include "drawing/vram.h"
#include "gpu_testing.h"

namespace {

using Gpu = GpuMachine;
using GpuDeathTest = Gpu;

// The implemented command bytes by packet length in words.
struct Length {
  std::vector<uint32_t> commands;
  // Counts the command word too, so the expected cpmax entry is words - 1. For 0xa0 and 0xc0 it
  // covers the three header words alone; the image data that follows is not part of the packet.
  int words;
};
const Length lengths[] = {
    {{0x00, 0x01, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6}, 1},
    {{0x02, 0x40, 0x60, 0x74, 0x7c, 0x7d, 0xa0, 0xc0}, 3},
    {{0x20, 0x50, 0x52, 0x64, 0x65, 0x66, 0x80}, 4},
    {{0x28}, 5},
    {{0x30}, 6},
    {{0x38, 0x3a}, 8},
    {{0x2c, 0x2d, 0x2e, 0x2f, 0x34}, 9},
    {{0x3c, 0x3e}, 12},
};

// The expected table starts as CPMAX_NONE in all 256 places and is then filled from lengths, so a
// command present in only one of the two tables fails here, as does a wrong length. A new command
// therefore needs an entry in lengths as well.
TEST_F(Gpu, PacketLengthTableHasEveryImplementedCommandAndMarksTheRest) {
  uint8_t want[256];
  for (uint8_t &w : want) w = CPMAX_NONE;
  for (const Length &l : lengths)
    for (uint32_t c : l.commands) want[c] = static_cast<uint8_t>(l.words - 1);
  // cpmax holds the index of a packet's last word: the four-word 0x20 has 3, the one-word 0xe1 has
  // 0.
  for (int c = 0; c < 256; c++) EXPECT_EQ(int(cpmax[c]), int(want[c])) << "cpmax of command " << hex(c);
}

// Feeds each packet one word at a time and looks at the port between the words, so a packet that
// runs a word early or late is caught at the word where it happens.
TEST_F(Gpu, EveryPacketExecutesAfterItsLastWordAndNotBefore) {
  for (const Length &l : lengths)
    for (uint32_t c : l.commands) {
      SCOPED_TRACE("command " + hex(c));
      reset();
      commands_next();
      // These two go on to move image data after their header, so they end in gp0mode 2 instead of
      // 1.
      bool transfer = c == 0xa0 || c == 0xc0;
      for (int k = 0; k < l.words; k++) {
        // The check starts at the second word: before the first one no packet is open and the port
        // is waiting for a command.
        if (k > 0) {
          EXPECT_EQ(gp0mode, 0) << "before word " << k << " the packet is still open";
          EXPECT_EQ(cpnum, k) << "index of word " << k;
        }
        uint32_t word = k == 0 ? c << 24 : 0;
        // Word 2 of a transfer is its size, height in the high half and width in the low. With 0
        // there the transfer would be complete at once and leave gp0mode 0, not 2.
        if (transfer && k == 2) word = 0x00010001;  // a 1 x 1 rectangle
        gp0write(word);
      }
      EXPECT_EQ(gp0mode, transfer ? 2 : 1) << "after the last of " << l.words << " words";
      EXPECT_EQ(cpnum, l.words);
      EXPECT_EQ(cp, int(c));
      // In a transfer the next word would be image data, so the probe with a new command does not
      // apply.
      if (transfer) continue;
      // 0xe5 serves as the probe because it is a single word with a visible effect: its low 11
      // bits land in ofs_x.
      gp0write(0xe5000123);  // the next word is a new command
      EXPECT_EQ(ofs_x, 0x123) << "the word after the packet was not taken as a command";
    }
}

struct Trace {
  std::vector<uint32_t> words;
  std::string out;
};

TEST_F(Gpu, PacketsPrintTheirTracesUnderTheGpuBitOnly) {
  // The numbers in the texts are the decoded fields. For 0xe1000105 the low four bits are 5, and 5
  // * 64 gives tpx 320, while bit 8 selects direct colour, tppal 0. For 0xe403bcff the low ten
  // bits give 255 and the next ten 239. In the transfers 0x0014000a is x 10, y 20.
  const Trace rows[] = {
      {{0x00000000}, "GP0 primitive 00000000\nNothing...\n"},
      {{0x01abcdef}, "GP0 primitive 01abcdef\n"},
      {{0xe2000000}, "GP0 primitive e2000000\ne2...\n"},
      {{0xe6000000}, "GP0 primitive e6000000\ne6...\n"},
      {{0xe1000105}, "GP0 primitive e1000105\ntexture page defining...tpx: 320 tpy: 0 tppal: 0 txpal: 0\n"},
      {{0xe3002010}, "GP0 primitive e3002010\nClip Area Begin  : clip_x: 16  clip_y: 8\n"},
      {{0xe403bcff}, "GP0 primitive e403bcff\nClip Area End  : clip_w: 255  clip_h: 239\n"},
      {{0xe50007ff}, "GP0 primitive e50007ff\nDrawing offsets: ofs_x: 2047  ofs_y: 0\n"},
      {{0x20000001, 2, 3, 4},
       "GP0 primitive 20000001\nGP0 pak data 00000002\nGP0 pak data 00000003\nGP0 pak data 00000004\n"},
      {{0xa0000000, 0x0014000a, 0x00010003},
       "GP0 primitive a0000000\nGP0 pak data 0014000a\nGP0 pak data 00010003\n"
       "CPU 2 GPU transfert 10,20  3,1\n"},
      {{0xc0000000, 0x00020001, 0x00040003},
       "GP0 primitive c0000000\nGP0 pak data 00020001\nGP0 pak data 00040003\n"
       "GPU 2 CPU transfert 1,2  3,4\n"},
      {{0xa0000000, 0, 0x00010001, 0x80017fff},
       "GP0 primitive a0000000\nGP0 pak data 00000000\nGP0 pak data 00010001\nCPU 2 GPU transfert 0,0  1,1\n"
       "GP0 transfert data 80017fff\n"},
      {{0x80000000, 0x00020001, 0x00040003, 0x00060005},
       "GP0 primitive 80000000\nGP0 pak data 00020001\nGP0 pak data 00040003\nGP0 pak data 00060005\n"
       "Moveimage 1,2 ---> 3,4 : (5,6)\n"},
  };
  // The second value sets other debug bits without DBG_GPU, which shows that the GPU bit itself is
  // tested and not merely a nonzero debug_flag.
  for (uint32_t flags : {uint32_t(DBG_GPU), uint32_t(DBG_BIOS | DBG_HWR | DBG_DMA | DBG_BYTE), 0u})
    for (const Trace &r : rows) {
      SCOPED_TRACE("first word " + hex(r.words[0]) + ", debug_flag " + hex(flags));
      reset();
      commands_next();
      debug_flag = flags;
      std::string out = printed([&] {
        for (uint32_t w : r.words) gp0write(w);
      });
      EXPECT_EQ(out, (flags & DBG_GPU) ? r.out : "");
    }
}

// After a reset gp0mode is 0, so the first word is stored as a parameter in pak[0]. The current
// command is then 0x00, whose packet is one word long, so that word completes it and the port
// moves on to gp0mode 1. This is why the other tests call commands_next before they send a
// command.
TEST_F(Gpu, FirstWordAfterStartUpIsANopPacketWhateverItsCommand) {
  for (uint32_t first : {0x20000000u, 0x21000000u, 0xe5000123u, 0xa0000000u, 0xff000000u}) {
    SCOPED_TRACE("first word " + hex(first));
    reset();
    debug_flag = DBG_GPU;
    std::string out = printed([&] { gp0write(first); });
    // substr(2) drops the 0x prefix that hex puts in front, as the trace prints the bare eight
    // digits.
    EXPECT_EQ(out, "GP0 pak data " + hex(first).substr(2) + "\nNothing...\n");
    EXPECT_EQ(gp0mode, 1);
    EXPECT_EQ(cpnum, 1);
    EXPECT_EQ(hex(pak[0]), hex(first));
    EXPECT_EQ(ofs_x, 0) << "the word was executed as a command";
    debug_flag = 0;
    gp0write(0xe5000456);
    EXPECT_EQ(ofs_x, 0x456) << "the second word is a command";
  }
}

TEST_F(Gpu, TriangleRunsAfterItsFourthWordAndTheFifthStartsANewPacket) {
  commands_next();
  send({0x20112233, 0x00100010, 0x00200010, 0x00100020});
  EXPECT_EQ(gp0mode, 1);
  EXPECT_EQ(hex(pak[0]), hex(0x20112233));
  EXPECT_EQ(hex(pak[3]), hex(0x00100020));
  debug_flag = DBG_GPU;
  // The trace tells how the word was taken: a new packet prints \"GP0 primitive\", a further
  // parameter would print \"GP0 pak data\".
  EXPECT_EQ(printed([] { gp0write(0xe5000007); }),
            "GP0 primitive e5000007\nDrawing offsets: ofs_x: 7  ofs_y: 0\n");
  EXPECT_EQ(ofs_x, 7);
}

TEST_F(Gpu, Command01IsAcceptedAndChangesNothing) {
  commands_next();
  // Gives the nine values compared below nine different settings, so a change to one of them, or a
  // swap of two, shows. The last word, 0xe1000013, has page bits 3 (3 * 64 = 192), bit 4 (y 256)
  // and colour bits 0 (tp_pal 1).
  send({0xe3000000 | 3 << 10 | 2, 0xe4000000 | 9 << 10 | 8, 0xe5000000 | 5 << 11 | 4, 0xe1000013});
  send({0x01ffffff});
  EXPECT_EQ(gp0mode, 1);
  EXPECT_EQ(cpnum, 1);
  EXPECT_EQ(std::vector<int>({clip_x, clip_y, clip_w, clip_h, ofs_x, ofs_y, tp_x, tp_y, tp_pal}),
            std::vector<int>({2, 3, 8, 9, 4, 5, 192, 256, 1}));
}

// Only the top byte selects the command, but the message prints the whole word as well, hence rows
// with other low bits such as 0x2bffffff and 0xff123456.
TEST_F(GpuDeathTest, UnimplementedCommandEndsTheProgram) {
  for (uint32_t word : {0x21000000u, 0x03000000u, 0x1f000000u, 0x2bffffffu, 0x3d000000u, 0x81000000u,
                        0xe0000000u, 0xe7000000u, 0xff123456u}) {
    SCOPED_TRACE("word " + hex(word));
    char message[64];
    snprintf(message, sizeof message, "---%8.8x---GPU primitive %2.2x not implemented\n", word, word >> 24);
    EXPECT_QUITS(
        {
          commands_next();
          gp0write(word);
        },
        QUIT_GPU, exactly(message));
  }
}

struct TexturePage {
  uint32_t word;
  int tp_x, tp_y, tp_pal;
};

// Bits 0 to 3 give x in steps of 64, bit 4 gives y 0 or 256, and bits 7 and 8 the colour mode. If
// bits 0 to 4 are all 0 the page stays as it was but the colour mode is still set: 0xe1ffff60
// keeps 960, 0 and changes tp_pal from 2 to 0.
TEST_F(Gpu, TexturePageSetsPageAndColourModeAndPageZeroKeepsThePage) {
  const TexturePage rows[] = {
      // applied in order from start-up
      {0xe1000105, 320, 0, 0},    // page 5, direct colour
      {0xe1000000, 320, 0, 1},    // page bits 0: page kept; 4-bit palette
      {0xe1000010, 0, 256, 1},    // bit 4 alone: x 0, y 256
      {0xe100008f, 960, 0, 2},    // page 15, 8-bit palette
      {0xe1ffff60, 960, 0, 0},    // page bits 0 again, colour bits 2; other bits ignored
      {0xe100001f, 960, 256, 1},  // page 15 + bit 4
  };
  // Called once, with no reset between the rows, because the rows that keep the page depend on the
  // one before them.
  commands_next();
  for (const TexturePage &r : rows) {
    gp0write(r.word);
    EXPECT_EQ(std::vector<int>({tp_x, tp_y, tp_pal}), std::vector<int>({r.tp_x, r.tp_y, r.tp_pal}))
        << "tp_x, tp_y, tp_pal after " << hex(r.word);
    EXPECT_EQ(tx_pal, 0) << "0xe1 does not set tx_pal";
  }
}

// The two bits map 0 to 1, 1 to 2 and 2 to 0; the value 3 ends the program, as the next test
// checks. The last three rows set many other bits to show that they do not count: in 0x12345ebf
// bit 8 is clear and bit 7 set, so the mode is 2.
TEST_F(Gpu, SettsDecodesBits7And8) {
  const struct {
    uint32_t word, mode;
  } rows[] = {{0x0000, 1}, {0x0080, 2}, {0x0100, 0}, {0xffff7e7f, 1}, {0x12345ebf, 2}, {0xffffff7f, 0}};
  for (const auto &r : rows) EXPECT_EQ(setts(r.word), r.mode) << "setts(" << hex(r.word) << ")";
}

TEST_F(GpuDeathTest, ColourMode3EndsTheProgram) {
  EXPECT_QUITS(setts(0x180), QUIT_GPU, exactly("tex stuff error\n"));
  EXPECT_QUITS(setts(0xffffffff), QUIT_GPU, exactly("tex stuff error\n"));
  // The same check is reached through a texture page command: 0x185 has both colour bits set
  // besides page 5.
  EXPECT_QUITS(
      {
        commands_next();
        gp0write(0xe1000185);
      },
      QUIT_GPU, exactly("tex stuff error\n"));
}

// Corners are two 10-bit fields and the offset two 11-bit fields, x in the low one. oxi and oyi
// repeat the first corner; oxf and oyf are the second corner plus 1, an exclusive end, so 255, 239
// gives 256, 240. Each row lists the whole state, so a command that disturbs another's fields
// fails too.
TEST_F(Gpu, DrawingAreaCornersAndOffsetTakeTheirBitFields) {
  struct Row {
    uint32_t word;
    std::vector<int> want;  // clip_x, clip_y, clip_w, clip_h, oxi, oyi, oxf, oyf, ofs_x, ofs_y
  } rows[] = {
      // applied in order from start-up
      {0xe403bcff, {0, 0, 255, 239, 0, 0, 256, 240, 0, 0}},
      {0xe3002010, {16, 8, 255, 239, 16, 8, 256, 240, 0, 0}},
      {0xe3ffffff, {1023, 1023, 255, 239, 1023, 1023, 256, 240, 0, 0}},
      {0xe4fffc00, {1023, 1023, 0, 1023, 1023, 1023, 1, 1024, 0, 0}},
      {0xe50007ff, {1023, 1023, 0, 1023, 1023, 1023, 1, 1024, 2047, 0}},
      {0xe5000800, {1023, 1023, 0, 1023, 1023, 1023, 1, 1024, 0, 1}},
      {0xe5ffffff, {1023, 1023, 0, 1023, 1023, 1023, 1, 1024, 2047, 2047}},
      {0xe5000000 | 100 << 11 | 300, {1023, 1023, 0, 1023, 1023, 1023, 1, 1024, 300, 100}},
  };
  commands_next();
  for (const Row &r : rows) {
    gp0write(r.word);
    EXPECT_EQ(std::vector<int>({clip_x, clip_y, clip_w, clip_h, oxi, oyi, oxf, oyf, ofs_x, ofs_y}), r.want)
        << "after " << hex(r.word);
  }
}

// The parameter is compared in full, all 24 bits: 0x04010000 has a low byte of 0 and still does
// nothing. From gp0mode 2 the command also breaks off a transfer, and an ignored parameter leaves
// whatever mode was there.
TEST_F(Gpu, Gp1Command04SetsCommandModeForParameters0And2Only) {
  const struct {
    uint32_t word;
    int before, after;
  } rows[] = {
      {0x04000000, 0, 1}, {0x04000002, 0, 1}, {0x04000001, 0, 0}, {0x04000003, 0, 0},
      {0x04010000, 0, 0}, {0x04ffffff, 0, 0}, {0x04000000, 2, 1}, {0x04000001, 2, 2},
      {0x04000002, 2, 1}, {0x04000003, 1, 1}, {0x14000000, 0, 0},  // 0x14 is not 0x04
  };
  for (const auto &r : rows) {
    reset();
    gp0mode = r.before;
    gpufunc(r.word);
    EXPECT_EQ(gp0mode, r.after) << "GP1 " << hex(r.word) << " from gp0mode " << r.before;
  }
}

// Two 10-bit fields, x in the low one: 0x05000400 has only bit 10 set and so gives y 1. No
// commands_next is needed, since GP1 words do not go through the GP0 packet state.
TEST_F(Gpu, Gp1Command05SetsTheDisplayOrigin) {
  const struct {
    uint32_t word;
    int x, y;
  } rows[] = {{0x05000000 | 100 << 10 | 40, 40, 100},
              {0x05ffffff, 1023, 1023},
              {0x05000400, 0, 1},
              {0x050003ff, 1023, 0}};
  for (const auto &r : rows) {
    gpufunc(r.word);
    EXPECT_EQ(std::vector<int>({dofs_x, dofs_y}), std::vector<int>({r.x, r.y})) << "GP1 " << hex(r.word);
  }
}

// The row for command 0x04 uses parameter 1 because 0 or 2 would change gp0mode and fail the check
// that the state is untouched.
TEST_F(Gpu, Gp1TracesAndIgnoresTheOtherCommands) {
  const struct {
    uint32_t word;
    std::string out;
  } rows[] = {
      {0x00000000, "GP1 command 00000000\n"},
      {0x01000000, "GP1 command 01000000\n"},
      {0x02ffffff, "GP1 command 02ffffff\n"},
      {0x03000001, "GP1 command 03000001\n"},
      {0x06c60260, "GP1 command 06c60260\n"},
      {0x07040010, "GP1 command 07040010\n"},
      {0x04000001, "GP1 command 04000001\n"},
      {0x09000001, "GP1 command 09000001\nGPU command 09000001 not implemented\n"},
      {0x10000007, "GP1 command 10000007\nGPU command 10000007 not implemented\n"},
      {0xff000000, "GP1 command ff000000\nGPU command ff000000 not implemented\n"},
      {0x05000000 | 100 << 10 | 40, "GP1 command 05019028\nDisplay offsets: dofs_x:40 dofs_y:100\n"},
  };
  for (uint32_t flags : {uint32_t(DBG_GPU), 0u})
    for (const auto &r : rows) {
      reset();
      debug_flag = flags;
      EXPECT_EQ(printed([&] { gpufunc(r.word); }), flags ? r.out : "") << "GP1 " << hex(r.word);
      // Command 0x05 is the one row that is meant to change state, dofs_x and dofs_y.
      if ((r.word >> 24) == 0x05) continue;
      EXPECT_EQ(std::vector<int>({gp0mode, dofs_x, dofs_y, cpnum}), std::vector<int>({0, 0, 0, 0}))
          << "GP1 " << hex(r.word) << " changed the state";
    }
}

// ---- image transfers through GP0 ----------------------------------------------

TEST_F(Gpu, TransferFromTheCpuStoresPixelsAndDropsTheHalfPastTheEnd) {
  // Markers on both sides of the three-pixel row, so that a store before it or past its end shows.
  at(9, 20) = at(13, 20) = 0x12345678;
  commands_next();
  // Three pixels take two words, which carry four halfwords. The low half of a word is stored
  // first, so the high half of the second word, 0xffff, has no pixel left to go to.
  send({0xa0000000, 20 << 16 | 10, 1 << 16 | 3});
  EXPECT_EQ(gp0mode, 2);
  send({0x7fff001f, 0xffff001f});
  // VRAM is held with 8 bits per colour, each 5-bit component shifted left by 3 and red in the low
  // byte: 0x1f becomes 0xf8.
  EXPECT_EQ(hex(at(10, 20)), hex(0x000000f8)) << "pixel 0x1f";
  EXPECT_EQ(hex(at(11, 20)), hex(0x00f8f8f8)) << "pixel 0x7fff";
  EXPECT_EQ(hex(at(12, 20)), hex(0x000000f8)) << "pixel 0x1f";
  EXPECT_EQ(hex(at(13, 20)), hex(0x12345678)) << "the dropped high halfword was stored";
  EXPECT_EQ(hex(at(9, 20)), hex(0x12345678));
  EXPECT_EQ(gp0mode, 0);
  // The count is of pixels stored; the dropped halfword is not in it.
  EXPECT_EQ(c2g_c, 3);
}

// The finished transfer leaves cpnum at 3, so surplus words go on filling pak behind the header:
// the first of the 40 lands in pak[3], the twelfth in pak[14]. cpnum then stays at 15 and the
// remaining words leave those entries alone, which keeps a long surplus from running on through
// memory.
TEST_F(Gpu, WordsAfterATransferAreParametersUpToTheEndOfPakUntilGp1Command04) {
  commands_next();
  send({0xa0000000, 0, 1 << 16 | 2, 0x7fff7fff});
  ASSERT_EQ(gp0mode, 0);
  for (uint32_t k = 0; k < 40; k++) gp0write(0xe5000100 + k);
  EXPECT_EQ(ofs_x, 0) << "a surplus word was executed";
  EXPECT_EQ(cpnum, 15);
  for (uint32_t k = 3; k < 15; k++) EXPECT_EQ(hex(pak[k]), hex(0xe5000100 + k - 3)) << "pak[" << k << "]";
  EXPECT_EQ(hex(pak[2]), hex(1 << 16 | 2)) << "the packet itself was overwritten";
  gpufunc(0x04000000);
  gp0write(0xe5000042);
  EXPECT_EQ(ofs_x, 0x42);
}

// Eight pixels make four loads, the left pixel of each pair in the low half. The fourth load ends
// the transfer, so the fifth finds gp0mode 0, returns 2 and prints no trace.
TEST_F(Gpu, TransferToTheCpuReadsPairsRowByRowThenReturns2) {
  fill_pattern();
  commands_next();
  send({0xc0000000, 0, 2 << 16 | 4});
  debug_flag = DBG_GPU;
  const uint32_t want[] = {pattern(1, 0) << 16 | pattern(0, 0), pattern(3, 0) << 16 | pattern(2, 0),
                           pattern(1, 1) << 16 | pattern(0, 1), pattern(3, 1) << 16 | pattern(2, 1)};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(gp0mode, 2) << "before load " << k;
    uint32_t got = 0;
    EXPECT_EQ(printed([&] { got = gp0read(); }), "GP0 reading transfert data\n");
    EXPECT_EQ(hex(got), hex(want[k])) << "load " << k;
  }
  EXPECT_EQ(gp0mode, 0);
  uint32_t fifth = 0;
  EXPECT_EQ(printed([&] { fifth = gp0read(); }), "");
  EXPECT_EQ(fifth, 2u);
}

TEST_F(Gpu, Gp0LoadOutsideATransferReturns2) {
  fill_pattern();
  for (int mode : {0, 1}) {
    gp0mode = mode;
    EXPECT_EQ(gp0read(), 2u) << "gp0mode " << mode;
  }
}

// Pixel positions, two per expected load (-1: the high half reads 0).
struct ReadCase {
  uint32_t x, y, w, h;
  // The first of each two is the low half of the load, the second the high half. The list must
  // have an even length, as the test reads it in pairs.
  std::vector<std::pair<int, int>> pixels;
  const char *what;
};

// In the last row 65535 wraps to x 1023, which is odd, so reading begins at 1022; y 1000 wraps to
// 488 (1000 - 512). Width 1, height 3 is three pixels, so the second load has a high half with no
// pixel and reads 0 there.
TEST_F(Gpu, TransferToTheCpuCoversOddCornersOddWidthsAndWraps) {
  // clang-format off
  const ReadCase rows[] = {
      {3, 5, 2, 1, {{2, 5}, {3, 5}}, "odd x reads from the even pixel before it"},
      {10, 1, 3, 2, {{10, 1}, {11, 1}, {12, 1}, {10, 2}, {11, 2}, {12, 2}}, "odd width runs into the next row"},
      {6, 0, 1, 3, {{6, 0}, {6, 1}, {6, 2}, {-1, -1}}, "width 1; half past the end reads 0"},
      {1022, 7, 4, 1, {{1022, 7}, {1023, 7}, {0, 7}, {1, 7}}, "x wraps within the row"},
      {0, 511, 2, 2, {{0, 511}, {1, 511}, {0, 0}, {1, 0}}, "y wraps to row 0"},
      {65535, 1000, 2, 1, {{1022, 488}, {1023, 488}}, "16-bit corner wraps"},
  };
  // clang-format on
  fill_pattern();
  for (const ReadCase &r : rows) {
    SCOPED_TRACE(r.what);
    commands_next();
    send({0xc0000000, r.y << 16 | r.x, r.h << 16 | r.w});
    for (size_t k = 0; k < r.pixels.size(); k += 2) {
      auto value = [](std::pair<int, int> p) {
        return p.first < 0 ? 0u : pattern(static_cast<uint32_t>(p.first), static_cast<uint32_t>(p.second));
      };
      EXPECT_EQ(gp0mode, 2);
      EXPECT_EQ(hex(gp0read()), hex(value(r.pixels[k + 1]) << 16 | value(r.pixels[k]))) << "load " << k / 2;
    }
    EXPECT_EQ(gp0mode, 0);
    EXPECT_EQ(gp0read(), 2u) << "load after the end";
  }
}

struct WriteCase {
  uint32_t x, y, w, h;
  std::vector<std::pair<uint32_t, uint32_t>> pixels;  // in data order
  const char *what;
};

// Unlike a read-back, a store does not round an odd x down: the rows at x 5 and 65535 begin at 5
// and 1023.
TEST_F(Gpu, TransferFromTheCpuWrapsAtTheEdgesOfVram) {
  // clang-format off
  const WriteCase rows[] = {
      {1020, 5, 8, 1, {{1020, 5}, {1021, 5}, {1022, 5}, {1023, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5}},
       "x wraps within the same row"},
      {0, 511, 2, 2, {{0, 511}, {1, 511}, {0, 0}, {1, 0}}, "y wraps to row 0"},
      {65535, 65535, 2, 1, {{1023, 511}, {0, 511}}, "16-bit corner"},
      {5, 3, 3, 2, {{5, 3}, {6, 3}, {7, 3}, {5, 4}, {6, 4}, {7, 4}}, "odd width: a word spans two rows"},
  };
  // clang-format on
  for (const WriteCase &r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    // Taken after the reset and then updated pixel by pixel, so the final comparison also fails on
    // a store outside the expected positions.
    std::vector<uint32_t> want = vram_copy();
    commands_next();
    send({0xa0000000, r.y << 16 | r.x, r.h << 16 | r.w});
    for (size_t k = 0; k < r.pixels.size(); k += 2) {
      // Each halfword carries its own index k, so pixels stored in the wrong order differ from the
      // expected ones.
      uint32_t lo = 0x8000 | static_cast<uint32_t>(k), hi = 0x0400 | static_cast<uint32_t>(k + 1);
      want[r.pixels[k].second * 1024 + r.pixels[k].first] = hitt(lo);
      want[r.pixels[k + 1].second * 1024 + r.pixels[k + 1].first] = hitt(hi);
      gp0write(hi << 16 | lo);
    }
    EXPECT_EQ(gp0mode, 0);
    EXPECT_EQ(vram_difference(want), "");
  }
}

TEST_F(Gpu, LargestTransferStaysInsideVram) {
  commands_next();
  send({0xa0000000, 0, 0xffffffff});  // 65535 x 65535 at (0, 0)
  ASSERT_EQ(gp0mode, 2);
  gp0write(0x00027fff);
  EXPECT_EQ(hex(at(0, 0)), hex(hitt(0x7fff)));
  EXPECT_EQ(hex(at(1, 0)), hex(hitt(0x0002)));
  // 65535 * 65535 is 4294836225, which fits in 32 unsigned bits but not in a positive int32_t.
  // c2g_c therefore holds a negative number near the end, and the comparison with the total must
  // still come out right.
  const uint32_t total = 65535u * 65535u;
  // Moves the count forward to the last two pixels rather than sending some two thousand million
  // words. 65533 wraps to x 1021 and 65534 to y 510.
  c2g_c = static_cast<int32_t>(total - 2);  // pixel (65533, 65534) of the rectangle: (1021, 510)
  gp0write(0x80017c00);
  EXPECT_EQ(hex(at(1021, 510)), hex(hitt(0x7c00)));
  EXPECT_EQ(hex(at(1022, 510)), hex(hitt(0x8001)));
  EXPECT_EQ(gp0mode, 0);

  commands_next();
  send({0xc0000000, 0, 0xffffffff});
  ASSERT_EQ(gp0mode, 2);
  // The total is odd, so the last load has one pixel and a high half of 0. That pixel is (1022,
  // 510), where the store above put 0x8001, so this part relies on the first.
  c2g_c = static_cast<int32_t>(total - 1);  // pixel (65534, 65534): (1022, 510), the last one
  EXPECT_EQ(hex(gp0read()), hex(0x8001)) << "last pixel, nothing past it";
  EXPECT_EQ(gp0mode, 0);
}

// Covers width 0, height 0 and both. With no pixels to wait for, the port must not enter gp0mode
// 2, or the next word would be taken as image data; instead it goes to pak[3], behind the three
// header words.
TEST_F(Gpu, EmptyTransferRectangleIsCompleteAtOnce) {
  for (uint32_t size : {0x00050000u, 0x00000005u, 0u}) {
    for (uint32_t command : {0xa0000000u, 0xc0000000u}) {
      SCOPED_TRACE("command " + hex(command) + " size " + hex(size));
      reset();
      commands_next();
      send({command, 0x00100010, size});
      EXPECT_EQ(gp0mode, 0);
      gp0write(0x7fff7fff);
      EXPECT_EQ(vram_difference(std::vector<uint32_t>(1024 * 512, 0)), "") << "image data was stored";
      EXPECT_EQ(hex(pak[3]), hex(0x7fff7fff)) << "taken as a surplus parameter";
      EXPECT_EQ(gp0read(), 2u);
    }
  }
}

TEST_F(Gpu, TransferEndsInParameterModeWhetherWrittenOrRead) {
  commands_next();
  send({0xa0000000, 0, 1 << 16 | 1, 0x12345678});
  EXPECT_EQ(gp0mode, 0) << "after the data";
  commands_next();
  send({0xc0000000, 0, 1 << 16 | 2});
  gp0read();
  EXPECT_EQ(gp0mode, 0) << "after the read-back";
  // A command word here has no effect: both directions end in gp0mode 0, not 1, so GP1 command
  // 0x04 is needed before the next packet.
  gp0write(0xe5000001);
  EXPECT_EQ(ofs_x, 0);
}

// ---- the drawing area as GL's scissor box ------------------------------------------

using GpuGl = GlMachine;

// GL fills in x, y, width and height, in that order; a current GL context is required.
std::vector<int> scissor_box() {
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  return {box[0], box[1], box[2], box[3]};
}

// The box size is the second corner minus the first plus 1, as both corners are inside the area:
// 255 - 16 + 1 = 240 and 239 - 8 + 1 = 232. The last check changes only the second corner, so
// either command must update the box from both. y is passed on without being flipped.
TEST_F(GpuGl, DrawingAreaCornersSetTheScissorBox) {
  commands_next();
  gp0write(0xe4000000 | 239 << 10 | 255);
  gp0write(0xe3000000 | 8 << 10 | 16);
  EXPECT_EQ(scissor_box(), std::vector<int>({16, 8, 240, 232})) << "after 0xe3 (16, 8)";
  gp0write(0xe4000000 | 511 << 10 | 1023);
  EXPECT_EQ(scissor_box(), std::vector<int>({16, 8, 1008, 504})) << "after 0xe4 (1023, 511)";
}

}  // namespace
