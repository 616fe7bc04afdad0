// The GPU DMA channel (linked lists, image blocks to and from VRAM), the
// ordering-table clear, and VRAM-to-VRAM copies.
#include "gpu/dma.h"

#include <GL/gl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/memio.h"
#include "drawing/drawing.h"
#include "drawing/pixel.h"
#include "drawing/vram.h"
#include "gpu/gpu.h"
#include "gpu_testing.h"

namespace {

using Dma = GpuMachine;

// Bit 24, set in all four, is the busy bit that a finished transfer clears. Bit 0 gives the
// direction of the two block transfers: 0 from VRAM, 1 to VRAM.
constexpr uint32_t VRAM2MEM = 0x01000200, MEM2VRAM = 0x01000201, LIST = 0x01000401, OTC_CLEAR = 0x11000002;

// Takes a byte offset into RAM, not a guest address: segment bits such as 0x80000000 must be
// masked off first, as nothing here does it.
uint16_t &ram16(uint32_t offset) { return RAM16[offset >> 1]; }
uint32_t &ram32(uint32_t offset) { return RAM32[offset >> 2]; }

// A halfword value that tells transfer positions apart.
uint16_t value(uint32_t i) { return static_cast<uint16_t>(i * 0x0123 + 0x8007); }

// ---- linked lists ----------------------------------------------------------------

TEST_F(Dma, LinkedListFeedsEachNodesWordsToGp0InListOrder) {
  // A node's header has the word count in its top byte and the next address in the low 24 bits.
  // This one sends the four words after it and goes on to 0x2000.
  ram32(0x1000) = 4u << 24 | 0x2000;  // a triangle packet
  ram32(0x1004) = 0x20000000;
  ram32(0x1008) = 0x00010001;
  ram32(0x100c) = 0x00020002;
  ram32(0x1010) = 0x00030003;
  ram32(0x2000) = 0u << 24 | 0x3000;  // empty node
  ram32(0x3000) = 2u << 24 | 0xffffff;
  ram32(0x3004) = 0xe5000011;
  ram32(0x3008) = 0xe6000022;
  ram32(0x300c) = 0xe5000033;  // past the count: not sent
  commands_next();
  debug_flag = DBG_GPU | DBG_DMA;
  EXPECT_EQ(printed([] { gpudma(0x80001000, 0, LIST); }),
            "GP0 primitive 20000000\nGP0 pak data 00010001\nGP0 pak data 00020002\nGP0 pak data 00030003\n"
            "GP0 primitive e5000011\nDrawing offsets: ofs_x: 17  ofs_y: 0\n"
            "GP0 primitive e6000022\ne6...\n"
            "DMA transfer OK\n");
  // 0x11 comes from the first counted word of the last node; 0x33 would mean that the word past
  // the count was sent.
  EXPECT_EQ(ofs_x, 0x11);
}

TEST_F(Dma, LinkedListEndsAtNextFieldZeroToo) {
  ram32(0x0000) = 1u << 24 | 0xffffff;  // would be next if 0 were an address
  ram32(0x0004) = 0xe5000055;
  ram32(0x1000) = 1u << 24 | 0;
  // The two nodes set different x offsets, so the final ofs_x tells whether the node at address 0
  // was run.
  ram32(0x1004) = 0xe5000011;
  commands_next();
  EXPECT_EQ(printed([] { gpudma(0x1000, 0, LIST); }), "");
  EXPECT_EQ(ofs_x, 0x11) << "the list went on to address 0";
}

TEST_F(Dma, LinkedListMayStartOutsideRam) {
  // Scratchpad address 0x1f800100 is byte 0x100 of HRM. The two nodes set different registers,
  // clip_x here and ofs_x in RAM, so the check sees that both were delivered and that the list
  // crossed from one memory to the other.
  HRM32[0x100 >> 2] = 1u << 24 | 0x1000;  // scratchpad
  HRM32[0x104 >> 2] = 0xe3000011;
  ram32(0x1000) = 1u << 24 | 0xffffff;
  ram32(0x1004) = 0xe5000022;
  commands_next();
  gpudma(0x1f800100, 0, LIST);
  EXPECT_EQ(std::vector<int>({clip_x, ofs_x}), std::vector<int>({0x11, 0x22}));
}

struct Cycle {
  std::vector<std::pair<uint32_t, uint32_t>> nodes;  // address, next field
  uint32_t madr;
  std::vector<uint32_t> visited;  // addresses in delivery order
  const char *what;
};

// The mirror row links 0x1000 to 0x201000, which is the same word once masked to 2 MB. A cycle
// must therefore be recognised by the RAM offset and not by the raw next field.
TEST_F(Dma, LinkedListCycleIsCutOffAfterItsLastNewNode) {
  // clang-format off
  const Cycle rows[] = {
      {{{0x1000, 0x1000}}, 0x80001000, {0x1000}, "a node linked to itself"},
      {{{0x1000, 0x2000}, {0x2000, 0x1000}}, 0x1000, {0x1000, 0x2000}, "two nodes"},
      {{{0x1000, 0x2000}, {0x2000, 0x3000}, {0x3000, 0x2000}}, 0xa0001000, {0x1000, 0x2000, 0x3000},
       "a cycle after the first node"},
      {{{0x1000, 0x201000}}, 0x1000, {0x1000}, "back to itself through a RAM mirror"},
  };
  // clang-format on
  for (uint32_t flags : {0u, uint32_t(DBG_GPU)})
    for (const Cycle &r : rows) {
      SCOPED_TRACE(std::string(r.what) + (flags ? ", traced" : ""));
      reset();
      for (auto [addr, next] : r.nodes) {
        ram32(addr) = 1u << 24 | next;
        // Address 0x3000 gives offset 3, so ofs_x names the node delivered last.
        ram32(addr + 4) = 0xe5000000 | (addr >> 12);  // offset x = node number
      }
      std::string want;
      // With the trace on, each delivery prints two lines, so a node sent twice before the cut-off
      // would show. Without it only the cut-off message is printed.
      if (flags)
        for (uint32_t a : r.visited) {
          char text[96];
          snprintf(text, sizeof text, "GP0 primitive e50000%2.2x\nDrawing offsets: ofs_x: %u  ofs_y: 0\n",
                   a >> 12, a >> 12);
          want += text;
        }
      want += "GPU DMA linked list cut off after " + std::to_string(r.visited.size()) + " nodes\n";
      commands_next();
      debug_flag = flags;
      uint32_t madr = r.madr;
      EXPECT_EQ(printed([&] { gpudma(madr, 0, LIST); }), want);
      EXPECT_EQ(uint32_t(ofs_x), r.visited.back() >> 12) << "last node delivered";
      // HRM is little-endian bytes, so 0x10ab is the top byte of the control word at 0x10a8 and
      // its bit 0 is bit 24 of the word. A list that is cut off must still release the channel.
      EXPECT_EQ(HRM[0x10ab] & 1, 0) << "busy bit";
    }
}

TEST_F(Dma, LongListWithoutACycleRunsToItsEnd) {
  // 60000 nodes of 8 bytes take 0x75300 bytes from 0x10000, which stays inside RAM. The length
  // checks that cycle detection does not mistake a long list for a loop.
  const uint32_t n = 60000;
  for (uint32_t k = 0; k < n; k++) ram32(0x10000 + 8 * k) = 1u << 24 | (0x10000 + 8 * (k + 1));
  for (uint32_t k = 0; k < n; k++) ram32(0x10004 + 8 * k) = 0xe5000000 | (k & 0x7ff);
  // Replaces the last node's link, which the first loop pointed past the end, so this store has to
  // come after it.
  ram32(0x10000 + 8 * (n - 1)) = 1u << 24 | 0xffffff;
  commands_next();
  EXPECT_EQ(printed([] { gpudma(0x10000, 0, LIST); }), "");
  // The last node has k = 59999, and 59999 & 0x7ff is 607.
  EXPECT_EQ(ofs_x, int((n - 1) & 0x7ff));
}

// ---- image blocks ----------------------------------------------------------------------

TEST_F(Dma, BlockToVramMovesBlockCountTimes32PixelsWhateverTheLowHalf) {
  // The high half is 3 in each value, which gives 3 * 32 = 96 pixels; the low half varies to show
  // that it has no effect.
  for (uint32_t bcr : {0x00030000u, 0x0003ffffu, 0x00030001u}) {
    SCOPED_TRACE("bcr " + hex(bcr));
    reset();
    for (uint32_t i = 0; i < 200; i++) ram16(0x10000 + 2 * i) = value(i);
    std::vector<uint32_t> want = vram_copy();
    // 96 pixels fill six rows of the 16 wide rectangle: pixel 95 lands at column 115, row 55. The
    // rectangle has ten rows, yet the transfer state is expected to end after these six.
    for (uint32_t i = 0; i < 96; i++) want[(50 + i / 16) * 1024 + 100 + i % 16] = hitt(value(i));
    rectangle(100, 50, 16, 10);
    gpudma(0x80010000, bcr, MEM2VRAM);
    EXPECT_EQ(vram_difference(want), "");
    EXPECT_EQ(gp0mode, 0);
    EXPECT_EQ(c2g_c, 96);
  }
}

TEST_F(Dma, BlocksContinueFromTheCountAndPastTheLastRow) {
  for (uint32_t i = 0; i < 64; i++) ram16(0x2000 + 2 * i) = value(i);
  std::vector<uint32_t> want = vram_copy();
  for (uint32_t i = 0; i < 32; i++) want[(3 + i / 8) * 1024 + 5 + i % 8] = hitt(value(i));       // rows 3..6
  for (uint32_t i = 0; i < 32; i++) want[(7 + i / 8) * 1024 + 5 + i % 8] = hitt(value(32 + i));  // rows 7..10
  rectangle(5, 3, 8, 2);  // 16 pixels, but blocks count only pixels
  // Each call moves 32 pixels, four rows of 8. The second starts 64 bytes further on and no
  // rectangle is sent between them, so it has to continue from the count of 32 left by the first.
  gpudma(0x2000, 1u << 16, MEM2VRAM);
  gpudma(0x2040, 1u << 16, MEM2VRAM);
  EXPECT_EQ(vram_difference(want), "");
  EXPECT_EQ(c2g_c, 64);
}

TEST_F(Dma, BlockFromVramWrapsAtTheEdgesOfVramAndLeavesTheRestOfRam) {
  fill_pattern();
  // Guards on both sides of the block: 32 halfwords take 64 bytes, so offsets 64 and -2 are the
  // nearest halfwords that must stay unchanged.
  ram16(0x3000 + 64) = 0xbeef;
  ram16(0x3000 - 2) = 0xbeef;
  rectangle(1020, 510, 6, 3);
  gpudma(0x00003000, 1u << 16, VRAM2MEM);
  for (uint32_t i = 0; i < 32; i++) {
    // The block holds 32 pixels although the rectangle has 18, so rows run on to 510 + 5. Column
    // 1024 wraps to 0 from pixel 4, and row 512 wraps to 0 from pixel 12.
    uint32_t x = (1020 + i % 6) & 1023, y = (510 + i / 6) & 511;
    EXPECT_EQ(hex(ram16(0x3000 + 2 * i)), hex(pattern(x, y)))
        << "pixel " << i << " at (" << x << "," << y << ")";
  }
  EXPECT_EQ(hex(ram16(0x3000 + 64)), hex(0xbeef)) << "halfword after the block";
  EXPECT_EQ(hex(ram16(0x3000 - 2)), hex(0xbeef)) << "halfword before the block";
  EXPECT_EQ(gp0mode, 0);
}

TEST_F(Dma, BlockToVramThenBackGivesTheSameHalfwords) {
  for (uint32_t i = 0; i < 64; i++) ram16(0x4000 + 2 * i) = value(i * 7);
  rectangle(1000, 300, 40, 2);
  gpudma(0x4000, 2u << 16, MEM2VRAM);
  // The rectangle is sent again so that the read starts at its first pixel and not at the count
  // where the write stopped.
  rectangle(1000, 300, 40, 2);
  gpudma(0x8000, 2u << 16, VRAM2MEM);
  for (uint32_t i = 0; i < 64; i++)
    EXPECT_EQ(hex(ram16(0x8000 + 2 * i)), hex(value(i * 7))) << "halfword " << i;
}

TEST_F(Dma, BlockRamRangeWrapsWithinRam) {
  // Only the first two halfwords fit before the end of RAM; the third, at 0x200000, wraps to
  // offset 0.
  for (uint32_t i = 0; i < 32; i++) ram16((0x1ffffc + 2 * i) & 0x1ffffe) = value(i);
  RAM32[0x200000 / 4] = 0x5a5a5a5a;  // the spare word past RAM
  rectangle(0, 0, 32, 1);
  gpudma(0x801ffffd, 1u << 16, MEM2VRAM);  // bit 0 of the address ignored
  for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(hex(at(i, 0)), hex(hitt(value(i)))) << "pixel " << i;

  // VRAM gets new contents, and so the halfwords read back differ from those the first half of the
  // test left in RAM.
  fill_pattern();
  rectangle(0, 0, 32, 1);
  gpudma(0x801ffffc, 1u << 16, VRAM2MEM);
  for (uint32_t i = 0; i < 32; i++)
    EXPECT_EQ(hex(ram16((0x1ffffc + 2 * i) & 0x1ffffe)), hex(pattern(i, 0))) << "halfword " << i;
  EXPECT_EQ(hex(RAM32[0x200000 / 4]), hex(0x5a5a5a5a)) << "written past the end of RAM";
}

TEST_F(Dma, BlockWithAnEmptyRectangleMovesNothing) {
  // The first size has width 0 and height 5, the second width 5 and height 0; either one alone
  // makes the rectangle empty.
  for (uint32_t size : {0x00050000u, 0x00000005u}) {
    for (uint32_t chcr : {MEM2VRAM, VRAM2MEM}) {
      SCOPED_TRACE("size " + hex(size) + " chcr " + hex(chcr));
      reset();
      for (uint32_t i = 0; i < 64; i++) ram16(0x100 + 2 * i) = value(i);
      fill_pattern();
      std::vector<uint32_t> vram = vram_copy();
      // A copy of the whole 2 MB, so a stray store anywhere in RAM is noticed and not just one
      // near the block.
      std::vector<uint16_t> ram(RAM16, RAM16 + 0x100000);
      commands_next();
      send({0xa0000000, 0, size});
      gpudma(0x100, 2u << 16, chcr);
      EXPECT_EQ(vram_difference(vram), "");
      EXPECT_TRUE(ram == std::vector<uint16_t>(RAM16, RAM16 + 0x100000)) << "RAM changed";
      EXPECT_EQ(gp0mode, 0);
    }
  }
}

TEST_F(Dma, GpuChannelTracesUnderTheDmaBitOnly) {
  const struct {
    uint32_t madr, bcr, chcr;
    std::string out;
  } rows[] = {
      {0x80010000, 0x00030010, MEM2VRAM, "MEM2VRAM 80010000,00030010\nDMA transfer OK\n"},
      {0x80020000, 0x00010000, VRAM2MEM, "VRAM2MEM 80020000,00010000\nDMA transfer OK\n"},
      {0x80020000, 0x00010000, 0x01000202, "GPU DMA function 01000202 not impl...\nDMA transfer OK\n"},
      {0x80020000, 0x00010000, 0, "GPU DMA function 00000000 not impl...\nDMA transfer OK\n"},
  };
  for (uint32_t flags : {uint32_t(DBG_DMA), 0u})
    for (const auto &r : rows) {
      reset();
      rectangle(0, 0, 16, 16);
      debug_flag = flags;
      EXPECT_EQ(printed([&] { gpudma(r.madr, r.bcr, r.chcr); }), flags ? r.out : "")
          << "chcr " << hex(r.chcr);
    }
}

TEST_F(Dma, UnknownGpuChannelControlMovesNothing) {
  for (uint32_t i = 0; i < 64; i++) ram16(0x100 + 2 * i) = value(i);
  fill_pattern();
  std::vector<uint32_t> vram = vram_copy();
  std::vector<uint16_t> ram(RAM16, RAM16 + 0x100000);
  // Several of these are near misses: 0x00000201 is MEM2VRAM without the busy bit, 0x01000400 is
  // LIST without bit 0, and 0x11000002 is the clear of the other channel. The whole word has to
  // match, not some of its bits.
  for (uint32_t chcr : {0u, 0x01000202u, 0x00000201u, 0x01000400u, 0x11000002u}) {
    rectangle(0, 0, 16, 16);
    gpudma(0x100, 2u << 16, chcr);
    EXPECT_EQ(vram_difference(vram), "") << "chcr " << hex(chcr);
    EXPECT_TRUE(ram == std::vector<uint16_t>(RAM16, RAM16 + 0x100000)) << "RAM changed, chcr " << hex(chcr);
    // The pending rectangle leaves mode 2, where a block that was carried out would have left 0.
    EXPECT_EQ(gp0mode, 2) << "the transfer state was touched, chcr " << hex(chcr);
  }
}

TEST_F(Dma, EveryGpuTransferClearsOnlyTheBusyBit) {
  ram32(0x100) = 0x00ffffff;  // an empty list
  for (uint32_t chcr : {VRAM2MEM, MEM2VRAM, LIST, 0u, 0x01000202u}) {
    // With all bits set beforehand, the result 0xfeffffff proves that bit 24 was cleared and that
    // no other bit was. Control words that move nothing are held to the same rule.
    HRM32[0x10a8 >> 2] = 0xffffffff;
    rectangle(0, 0, 4, 4);
    gpudma(0x100, 1u << 16, chcr);
    EXPECT_EQ(hex(HRM32[0x10a8 >> 2]), hex(0xfeffffff)) << "chcr " << hex(chcr);
  }
}

TEST_F(Dma, GuestStoreToTheGpuControlWordRunsTheTransfer) {
  for (uint32_t i = 0; i < 32; i++) ram16(0x6000 + 2 * i) = value(i);
  rectangle(0, 0, 32, 1);
  // Address and block count go in first, because the store to the control word starts the transfer
  // with whatever they hold at that moment.
  wm_32(0x80006000, 0x1f8010a0);
  wm_32(0x00010000, 0x1f8010a4);
  wm_32(MEM2VRAM, 0x1f8010a8);
  EXPECT_EQ(hex(at(31, 0)), hex(hitt(value(31))));
  EXPECT_EQ(hex(rm_32u(0x1f8010a8)), hex(MEM2VRAM & ~0x01000000u)) << "busy bit as the guest sees it";
}

// ---- ordering-table clear ------------------------------------------------------------------

TEST_F(Dma, OrderingTableEntriesPointToTheOneBelowFromTheTopDown) {
  const uint32_t M = 0x80100010, m = M & 0x1fffff;
  // The four entries are at m, m - 4, m - 8 and m - 12, so these two guards are the words directly
  // above and below the table.
  ram32(m + 4) = ram32(m - 16) = 0xdeadbeef;
  debug_flag = DBG_DMA;
  EXPECT_EQ(printed([&] { otcdma(M, 4, OTC_CLEAR); }), "Clear Reverse stuff 4\n");
  // Links are RAM offsets without segment bits: the entry at 0x100010 holds 0x10000c. The lowest
  // entry is no exception and points to the word below the table, with no end marker.
  for (uint32_t k = 0; k < 4; k++)
    EXPECT_EQ(hex(ram32(m - 4 * k)), hex(m - 4 * (k + 1))) << "entry at M - " << 4 * k;
  EXPECT_EQ(hex(ram32(m + 4)), hex(0xdeadbeef)) << "word above the table";
  EXPECT_EQ(hex(ram32(m - 16)), hex(0xdeadbeef)) << "word below the table";
}

TEST_F(Dma, OrderingTableClearObeysCacheIsolationAndAnEmptyCount) {
  ram32(0x1000) = 0xdeadbeef;
  otcdma(0x80001000, 0, OTC_CLEAR);
  EXPECT_EQ(hex(ram32(0x1000)), hex(0xdeadbeef)) << "count 0";
  // Bit 16 of the status register isolates the cache, and stores then do not reach RAM. The same
  // call is repeated with the bit clear to show that isolation alone held it back.
  cp0[12] = 0x10000;
  otcdma(0x80001000, 1, OTC_CLEAR);
  EXPECT_EQ(hex(ram32(0x1000)), hex(0xdeadbeef)) << "cache isolated";
  cp0[12] = 0;
  otcdma(0x80001000, 1, OTC_CLEAR);
  EXPECT_EQ(hex(ram32(0x1000)), hex(0x0ffc));
}

TEST_F(Dma, OrderingTableOtherControlWords) {
  // Only control word 0 is silent. The other messages are expected without trace bits, unlike
  // those of the GPU channel, which need DBG_DMA.
  const struct {
    uint32_t chcr;
    std::string out;
  } rows[] = {
      {0, ""},
      {0x11000000, "OTC DMA function 11000000 not impl...\n"},
      {0x11000003, "OTC DMA function 11000003 not impl...\n"},
      {0x01000002, "OTC DMA function 01000002 not impl...\n"},
  };
  for (const auto &r : rows) {
    reset();
    ram32(0x1000) = 0xdeadbeef;
    HRM32[0x10e8 >> 2] = 0xffffffff;
    EXPECT_EQ(printed([&] { otcdma(0x80001000, 4, r.chcr); }), r.out)
        << "chcr " << hex(r.chcr) << ", no trace bits";
    EXPECT_EQ(hex(ram32(0x1000)), hex(0xdeadbeef)) << "chcr " << hex(r.chcr) << " wrote the table";
    EXPECT_EQ(hex(HRM32[0x10e8 >> 2]), hex(0xfeffffff)) << "chcr " << hex(r.chcr);
  }
  HRM32[0x10e8 >> 2] = 0xffffffff;
  otcdma(0x80001000, 1, OTC_CLEAR);
  EXPECT_EQ(hex(HRM32[0x10e8 >> 2]), hex(0xfeffffff)) << "after a clear";
}

// ---- VRAM to VRAM -------------------------------------------------------------------------

void move(uint32_t sx, uint32_t sy, uint32_t dx, uint32_t dy, uint32_t w, uint32_t h) {
  // commands_next comes first so that the next word is taken as a command even if an earlier
  // transfer was left unfinished. Positions and size are packed with y or height in the high half.
  commands_next();
  send({0x80000000, sy << 16 | sx, dy << 16 | dx, h << 16 | w});
}

TEST_F(Dma, MoveimageCopiesBufferPixelsUnchanged) {
  // These values have low colour bits and varied top bytes that a trip through 16-bit pixels would
  // lose, so the copy has to move the 32-bit buffer values as they are.
  const uint32_t src[2][3] = {{0x7f123456, 0x00000001, 0xfe0000ff}, {0xffffffff, 0x80070707, 0x00abcdef}};
  for (uint32_t r = 0; r < 2; r++)
    for (uint32_t c = 0; c < 3; c++) at(10 + c, 10 + r) = src[r][c];
  std::vector<uint32_t> want = vram_copy();
  for (uint32_t r = 0; r < 2; r++)
    for (uint32_t c = 0; c < 3; c++) want[(200 + r) * 1024 + 100 + c] = src[r][c];
  move(10, 10, 100, 200, 3, 2);
  EXPECT_EQ(vram_difference(want), "");
  EXPECT_EQ(gp0mode, 1);
}

struct Overlap {
  uint32_t sx, sy, dx, dy, w, h;
  std::vector<uint32_t> after;  // the five pixels of the row (or column) afterwards
  bool column;
  const char *what;
};

TEST_F(Dma, MoveimageCopiesInRowOrderSoOverlapsRereadCopiedPixels) {
  const uint32_t A = 0xa, B = 0xb, C = 0xc, D = 0xd, E = 0xe;
  // The results follow from copying one pixel at a time, left to right and top to bottom. One to
  // the right, pixel 1 becomes A and is then read as the source of pixel 2, which gives A A A A.
  // Two to the right, pixels 2 and 3 become A and B, and pixel 4 then reads the new pixel 2, which
  // is A.
  const Overlap rows[] = {
      {0, 0, 1, 0, 3, 1, {A, A, A, A, E}, false, "destination right of the source"},
      {1, 0, 0, 0, 3, 1, {B, C, D, D, E}, false, "destination left of the source"},
      {0, 0, 0, 1, 1, 3, {A, A, A, A, E}, true, "destination below the source"},
      {0, 1, 0, 0, 1, 3, {B, C, D, D, E}, true, "destination above the source"},
      {0, 0, 2, 0, 3, 1, {A, B, A, B, A}, false, "destination two to the right"},
  };
  for (const Overlap &r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    const uint32_t line[5] = {A, B, C, D, E};
    for (uint32_t k = 0; k < 5; k++) (r.column ? at(0, k) : at(k, 0)) = line[k];
    move(r.sx, r.sy, r.dx, r.dy, r.w, r.h);
    std::vector<uint32_t> got;
    for (uint32_t k = 0; k < 5; k++) got.push_back(r.column ? at(0, k) : at(k, 0));
    EXPECT_EQ(got, r.after);
  }
}

TEST_F(Dma, MoveimageWrapsBothRectanglesAtTheEdgesOfVram) {
  fill_pattern();
  std::vector<uint32_t> want = vram_copy();
  // Reads the pattern and not VRAM, so expected values do not depend on what an earlier move
  // changed.
  auto was = [&](uint32_t x, uint32_t y) { return hitt(pattern(x & 1023, y & 511)); };
  for (uint32_t r = 0; r < 2; r++)
    for (uint32_t c = 0; c < 4; c++) want[(100 + r) * 1024 + c] = was(1022 + c, 511 + r);
  move(1022, 511, 0, 100, 4, 2);
  EXPECT_EQ(vram_difference(want), "") << "source wraps";

  // Both moves are checked against one expected image, so the first result must also survive the
  // second. The 2 x 2 destination starts at the last pixel of VRAM and falls into all four
  // corners.
  want[511 * 1024 + 1023] = was(0, 300);
  want[511 * 1024 + 0] = was(1, 300);
  want[0 * 1024 + 1023] = was(0, 301);
  want[0 * 1024 + 0] = was(1, 301);
  move(0, 300, 1023, 511, 2, 2);
  EXPECT_EQ(vram_difference(want), "") << "destination wraps";
}

TEST_F(Dma, MoveimageOfAnEmptyRectangleCopiesNothing) {
  fill_pattern();
  std::vector<uint32_t> want = vram_copy();
  // The last two sizes pair a zero side with 0xffff: an empty side must win even when the other is
  // larger than VRAM.
  for (uint32_t size : {0x00000000u, 0x00050000u, 0x00000005u, 0xffff0000u, 0x0000ffffu}) {
    move(0, 0, 1, 1, size & 0xffff, size >> 16);
    EXPECT_EQ(vram_difference(want), "") << "size " << hex(size);
  }
}

TEST_F(Dma, MoveimageLargerThanVramCopiesItOnceOver) {
  fill_pattern();
  std::vector<uint32_t> want = vram_copy();
  move(0, 0, 0, 0, 0xffff, 0xffff);
  EXPECT_EQ(vram_difference(want), "") << "onto itself";
  // One place to the right, row by row from the left: each row is its first pixel.
  for (uint32_t y = 0; y < 512; y++)
    for (uint32_t x = 0; x < 1024; x++) want[y * 1024 + x] = hitt(pattern(0, y));
  // The copy is limited to 1024 x 512, so each row is passed over once. The last step writes
  // column 1024, which wraps to 0, with a value that is by then already the row's first pixel.
  move(0, 0, 1, 0, 0xffff, 0xffff);
  EXPECT_EQ(vram_difference(want), "") << "shifted by one";
}

// ---- transfers and GL drawing ------------------------------------------------------------
// With the GL context over glbuf: transfers see what GL drew and GL sees what
// transfers wrote before GL draws over it.

class TransferGl : public GlMachine {
 protected:
  // GL sets [x, x + w) x [y, y + h) to colour c.
  static void gl_fill(int x, int y, int w, int h, uint32_t c) {
    // GL drawing is bracketed: vram_before_gl first, so that GL starts from what transfers wrote,
    // and vram_gl_drew with the same rectangle afterwards, so that later reads know what to fetch.
    vram_before_gl();
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    // Red is the low byte of c. Dividing by 255 makes an 8-bit buffer store exactly the given
    // byte.
    glClearColor((c & 0xff) / 255.0f, (c >> 8 & 0xff) / 255.0f, (c >> 16 & 0xff) / 255.0f,
                 (c >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1024, 512);
    vram_gl_drew(x, y, w, h);
  }

  // GL adds ADDED to every pixel of VRAM by blending, then glbuf is brought up to date.
  static void gl_add_everywhere() {
    vram_before_gl();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, so the quad from (0, 0) to (1024, 512) covers the whole of VRAM.
    glOrtho(0, 1024, 0, 512, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Adds the colour to what GL itself holds. If a transfer had reached only glbuf, the sum would
    // be built on the older GL pixel and the comparison would fail; a plain read of glbuf could
    // not tell.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4ub(ADDED & 0xff, ADDED >> 8 & 0xff, ADDED >> 16 & 0xff, ADDED >> 24);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(1024, 0);
    glVertex2i(1024, 512);
    glVertex2i(0, 512);
    glEnd();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    vram_gl_drew(0, 0, 1024, 512);
    // Has to follow vram_gl_drew, which records the area as changed by GL; only then does the read
    // bring the sums into glbuf.
    vram_cpu_read(0, 0, 1024, 512);
  }

  static constexpr uint32_t ADDED = 0x04030201;  // red 1, green 2, blue 3, alpha 4

  // A pixel after gl_add_everywhere: each byte plus that of ADDED, saturated.
  static uint32_t added(uint32_t p) {
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
      // Bytes are added separately and held at 255, as blending does, so no carry runs into the
      // next channel. DRAWN, 0xff0880f8, becomes 0xff0b82f9: its alpha is already full.
      uint32_t b = (p >> k & 0xff) + (ADDED >> k & 0xff);
      out |= (b > 255 ? 255 : b) << k;
    }
    return out;
  }
};

constexpr uint32_t DRAWN = 0xff0880f8;  // red 0xf8, green 0x80, blue 0x08, alpha 0xff
constexpr uint32_t OTHER = 0x7f102030;

TEST_F(TransferGl, Gp0LoadsReadWhatGlDrew) {
  gl_fill(8, 4, 16, 8, DRAWN);
  commands_next();
  send({0xc0000000, 4 << 16 | 22, 1 << 16 | 4});  // (22..25, 4): two pixels drawn, two not
  // Each read returns two pixels, the left one in the low half. Columns 22 and 23 belong to the
  // filled area, which ends before 24, so the second word is zero.
  EXPECT_EQ(hex(gp0read()), hex(tthi(DRAWN) << 16 | tthi(DRAWN)));
  EXPECT_EQ(hex(gp0read()), hex(0));
}

TEST_F(TransferGl, BlockFromVramReadsWhatGlDrew) {
  gl_fill(8, 4, 16, 8, DRAWN);
  rectangle(16, 10, 16, 2);  // rows 10 and 11, columns 16..31: columns 16..23 drawn
  gpudma(0x1000, 1u << 16, VRAM2MEM);
  for (uint32_t i = 0; i < 32; i++)
    EXPECT_EQ(hex(ram16(0x1000 + 2 * i)), hex(i % 16 < 8 ? tthi(DRAWN) : 0)) << "pixel " << i;
}

TEST_F(TransferGl, MoveimageReadsWhatGlDrewAndGlSeesTheCopy) {
  gl_fill(0, 0, 4, 4, DRAWN);
  // Gives GL its own newer pixels at the destination. If the copy did not reach GL, the result
  // there would be OTHER plus ADDED.
  gl_fill(96, 96, 16, 16, OTHER);  // drawn over before the copy lands there
  move(2, 2, 100, 100, 4, 4);      // the drawn 2 x 2 corner and plain pixels around it
  gl_add_everywhere();
  for (uint32_t y = 0; y < 4; y++)
    for (uint32_t x = 0; x < 4; x++)
      EXPECT_EQ(hex(at(100 + x, 100 + y)), hex(added(x < 2 && y < 2 ? DRAWN : 0)))
          << "(" << 100 + x << "," << 100 + y << ")";
}

TEST_F(TransferGl, Gp0ImageDataReachesGlAcrossTheEdges) {
  gl_fill(0, 0, 1024, 512, OTHER);  // drawn over before the data lands there
  commands_next();
  // 8 x 3 pixels are 24 halfwords, which is why twelve words follow. Columns 1024 to 1027 wrap to
  // 0 to 3, and row 512 wraps to 0.
  send({0xa0000000, 510u << 16 | 1020, 3 << 16 | 8});  // wraps in x and y
  for (uint32_t k = 0; k < 12; k++) gp0write((value(2 * k + 1) & 0xffffu) << 16 | value(2 * k));
  gl_add_everywhere();
  for (uint32_t i = 0; i < 24; i++)
    EXPECT_EQ(hex(at(1020 + i % 8, 510 + i / 8)), hex(added(hitt(value(i)))))
        << "pixel " << i << " lost to GL";
}

TEST_F(TransferGl, BlocksToVramReachGlWhateverRowsTheyCover) {
  for (uint32_t i = 0; i < 128; i++) ram16(0x2000 + 2 * i) = value(i);
  gl_fill(0, 0, 1024, 512, OTHER);  // drawn over before the data lands there
  rectangle(1010, 508, 24, 20);
  gpudma(0x2000, 1u << 16, MEM2VRAM);  // a whole row and part of the next
  // The first block ended at pixel 31, eight pixels into the second row. This one carries pixels
  // 32 to 127: 16 to finish that row, 72 for three rows, and 8 in the sixth. It starts inside a
  // row and crosses the bottom edge, so the area handed to GL cannot be one simple rectangle.
  gpudma(0x2040, 3u << 16, MEM2VRAM);  // the rest of that row, three whole rows, part of one
  gl_add_everywhere();
  for (uint32_t i = 0; i < 128; i++)
    EXPECT_EQ(hex(at(1010 + i % 24, 508 + i / 24)), hex(added(hitt(value(i)))))
        << "pixel " << i << " lost to GL";
  // Pixel 128 would be at column 1018 of row 513, which is row 1 after wrapping. It must still
  // show GL's own fill, so handing over the block may not overwrite its neighbours with old
  // contents.
  EXPECT_EQ(hex(at(1010 + 8, 508 + 5)), hex(added(OTHER))) << "pixel after the last";
}

}  // namespace
