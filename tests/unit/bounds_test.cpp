// Resource bounds: whatever a guest program or an input file asks for, one
// guest instruction or one load does a bounded amount of work and stays
// inside the machine's arrays. Work is checked by counting what was done
// (GP0 words delivered, RAM words written, instructions run), never by time.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cpu/cpu.h"
#include "drawing/pixel.h"
#include "drawing/vram.h"
#include "driver/fileio.h"
#include "gpu/dma.h"
#include "gpu/gpu.h"
#include "gpu_testing.h"
#include "tests/support/mips_encode.h"

namespace {

using namespace mips;

namespace fs = std::filesystem;

constexpr uint32_t VRAM2MEM = 0x01000200, MEM2VRAM = 0x01000201, LIST = 0x01000401, OTC_CLEAR = 0x11000002;
constexpr uint32_t RAM_WORDS = RAM_SIZE / 4, RAM_HALVES = RAM_SIZE / 2;
constexpr uint32_t SPARE = 0x5a5a5a5a;  // kept in the spare word after RAM

using Bounds = GpuMachine;

// Every glbuf pixel set to p, and GL told about it.
void fill_vram(uint32_t p) {
  std::fill(glbuf, glbuf + 1024 * 512, p);
  vram_cpu_wrote(0, 0, 1024, 512);
}

// How many glbuf pixels differ from p (after a read-back), and the first one.
std::string pixels_not(uint32_t p) {
  vram_cpu_read(0, 0, 1024, 512);
  uint32_t n = 0, first = 0;
  for (uint32_t i = 0; i < 1024 * 512; i++)
    if (glbuf[i] != p && n++ == 0) first = i;
  if (n == 0) return "";
  return std::to_string(n) + " pixels are not " + hex(p) + ", the first (" + std::to_string(first % 1024) +
         "," + std::to_string(first / 1024) + ") holds " + hex(glbuf[first]);
}

// ---- GPU DMA linked lists ------------------------------------------------------------------
// The words a list delivers are counted by making them image data of the
// largest transfer: each GP0 word moves c2g_c on by 2 and the transfer
// (65535 x 65535 pixels) never ends within one list.

struct ListCase {
  const char *what;
  std::function<void()> build;
  uint32_t madr;
  uint32_t nodes;  // in the cut-off message
  uint32_t words;  // delivered to GP0
};

TEST_F(Bounds, LinkedListsAreCutOffAtACycleOrAfterRamsWorthOfWords) {
  const ListCase rows[] = {
      {"a node of 255 words linked to itself", [] { RAM32[0x1000 / 4] = 255u << 24 | 0x1000; }, 0x80001000, 1,
       255},
      {"two nodes of 3 and 5 words linked to each other",
       [] {
         RAM32[0x1000 / 4] = 3u << 24 | 0x2000;
         RAM32[0x2000 / 4] = 5u << 24 | 0x1000;
       },
       0x1000, 2, 8},
      {"a node linked to itself through the highest RAM mirror the next field reaches",
       [] { RAM32[0x1000 / 4] = 1u << 24 | 0xe01000; }, 0xa0001000, 1, 1},
      {"a chain through every word of RAM, back to its start through the mirror at 0x200000",
       [] {
         for (uint32_t k = 0; k < RAM_WORDS; k++)
           RAM32[k] = 4 * (k + 1);  // no words; the last next is 0x200000
       },
       0, RAM_WORDS, 0},
      {"a chain of one-word nodes through all of RAM, wrapping to its start",
       [] {
         for (uint32_t k = 0; k < RAM_WORDS / 2; k++) {
           RAM32[2 * k] = 1u << 24 | 8 * (k + 1);
           RAM32[2 * k + 1] = k;
         }
       },
       0x80000000, RAM_WORDS / 2, RAM_WORDS / 2},
      // Overlapping nodes have no cycle but may feed the same words again:
      // a list is also cut off once it has delivered as many words as RAM
      // holds, which a list of nodes that do not overlap never exceeds.
      {"255-word nodes, each linked to the word below (found by fuzz_gpu: about 10^8 words from one store): "
       "cut off in the node that passes RAM's 2^19 words",
       [] {
         for (uint32_t k = 0; k < RAM_WORDS; k++) RAM32[k] = 255u << 24 | ((4 * k - 4) & 0x1ffffc);
       },
       0x801ffffc, RAM_WORDS / 255 + 1, RAM_WORDS},
      {"one-word nodes, each word the header of the next and the word of the one before: every word of "
       "RAM delivered once, then the first node is reached again",
       [] {
         for (uint32_t k = 0; k < RAM_WORDS; k++) RAM32[k] = 1u << 24 | (4 * k + 4);
       },
       0, RAM_WORDS, RAM_WORDS},
  };
  for (const ListCase &r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    r.build();
    RAM32[RAM_WORDS] = SPARE;
    rectangle(0, 0, 65535, 65535);
    std::string out = printed([&] { gpudma(r.madr, 0, LIST); });
    EXPECT_EQ(out, "GPU DMA linked list cut off after " + std::to_string(r.nodes) + " nodes\n");
    EXPECT_EQ(static_cast<uint32_t>(c2g_c), 2 * r.words)
        << "GP0 words delivered: expected " << r.words << ", got " << static_cast<uint32_t>(c2g_c) / 2;
    EXPECT_EQ(gp0mode, 2) << "the transfer is still open";
    EXPECT_EQ(hex(RAM32[RAM_WORDS]), hex(SPARE)) << "spare word";
  }
}

// ---- GPU DMA image blocks -----------------------------------------------------------------
// n = (bcr >> 16) x 32 pixels: at most 65535 x 32 = 2,097,120 for one start,
// twice RAM's halfwords; the RAM side wraps within RAM.

constexpr uint32_t MAX_BLOCK_PIXELS = 65535u * 32;

TEST_F(Bounds, LargestBlockToVramFillsExactly32RowsOfTheLargestRectangle) {
  for (uint32_t h = 0; h < RAM_HALVES; h++) RAM16[h] = 0x1234;
  RAM32[RAM_WORDS] = SPARE;
  const uint32_t back = hitt(0x0001);
  fill_vram(back);
  rectangle(0, 0, 65535, 65535);
  gpudma(0x80000000, 0xffffffff, MEM2VRAM);
  EXPECT_EQ(gp0mode, 0);
  // rows 0..31 of the rectangle, each 65535 pixels: all of VRAM lines 0..31
  vram_cpu_read(0, 0, 1024, 512);
  int wrong = 0;
  for (uint32_t y = 0; y < 512; y++)
    for (uint32_t x = 0; x < 1024; x++) {
      uint32_t want = y < 32 ? hitt(0x1234) : back;
      if (at(x, y) != want && wrong++ < 4)
        ADD_FAILURE() << "(" << x << "," << y << ") expected " << hex(want) << " got " << hex(at(x, y));
    }
  EXPECT_EQ(wrong, 0) << "wrong pixels after " << MAX_BLOCK_PIXELS << " pixels";
  // the next block goes on at pixel 2,097,120 = row 32, column 0
  for (uint32_t h = 0; h < 32; h++) RAM16[h] = 0x4321;
  gpudma(0, 0x00010000, MEM2VRAM);
  vram_cpu_read(0, 32, 33, 1);
  EXPECT_EQ(hex(at(0, 32)), hex(hitt(0x4321)));
  EXPECT_EQ(hex(at(31, 32)), hex(hitt(0x4321)));
  EXPECT_EQ(hex(at(32, 32)), hex(back)) << "one block is 32 pixels";
  EXPECT_EQ(hex(RAM32[RAM_WORDS]), hex(SPARE)) << "spare word";
}

TEST_F(Bounds, LargestBlockFromVramWrapsWithinRamAndStopsAtItsCount) {
  // each VRAM line one value: the RAM halfword tells which rectangle row it came from
  for (uint32_t y = 0; y < 512; y++)
    for (uint32_t x = 0; x < 1024; x++) at(x, y) = hitt(0x0100 + y);
  vram_cpu_wrote(0, 0, 1024, 512);
  for (uint32_t h = 0; h < RAM_HALVES; h++) RAM16[h] = 0xeeee;
  RAM32[RAM_WORDS] = SPARE;
  rectangle(0, 0, 65535, 65535);
  gpudma(0x80000002, 0xffffffff, VRAM2MEM);
  EXPECT_EQ(gp0mode, 0);
  // pixel i goes to halfword (1 + i) mod RAM_HALVES; the last one there wins
  std::vector<uint16_t> want(RAM_HALVES, 0xeeee);
  for (uint32_t i = 0; i < MAX_BLOCK_PIXELS; i++)
    want[(1 + i) % RAM_HALVES] = static_cast<uint16_t>(0x0100 + i / 65535);
  int wrong = 0;
  for (uint32_t h = 0; h < RAM_HALVES; h++)
    if (RAM16[h] != want[h] && wrong++ < 4)
      ADD_FAILURE() << "RAM halfword at " << hex(2 * h) << ": expected " << hex(want[h]) << " got "
                    << hex(RAM16[h]);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(hex(RAM32[RAM_WORDS]), hex(SPARE)) << "spare word";
}

// ---- the ordering-table clear ---------------------------------------------------------------
// One clear writes at most as many entries as RAM has words (0x80000); entry
// i, at madr - 4i, holds (madr & 0x1fffff) - 4 (i + 1).

struct OtcCase {
  const char *what;
  uint32_t madr, bcr;
};

TEST_F(Bounds, OrderingTableClearWritesAtMostOneEntryPerRamWord) {
  // 0x00fffffc: the highest address of the lowest RAM window; 0x80000 entries
  // from there reach every RAM word exactly once, down to 0x00e00000.
  const OtcCase rows[] = {
      {"count equal to the RAM words", 0x00fffffc, RAM_WORDS},
      {"one entry more: the cap keeps the top entry", 0x00fffffc, RAM_WORDS + 1},
      {"the largest count", 0x00fffffc, 0xffffffff},
  };
  for (const OtcCase &r : rows) {
    SCOPED_TRACE(std::string(r.what) + ", bcr " + hex(r.bcr));
    reset();
    memset(RAM32, 0xee, sizeof RAM32);
    RAM32[RAM_WORDS] = SPARE;
    std::string out = printed([&] { otcdma(r.madr, r.bcr, OTC_CLEAR); });
    EXPECT_EQ(out, "");
    int wrong = 0;
    for (uint32_t k = 0; k < RAM_WORDS; k++)
      if (RAM32[k] != 4 * k - 4 && wrong++ < 4)
        ADD_FAILURE() << "entry at RAM " << hex(4 * k) << ": expected " << hex(4 * k - 4) << " got "
                      << hex(RAM32[k]);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(hex(RAM32[RAM_WORDS]), hex(SPARE)) << "spare word";
    EXPECT_EQ(HRM[0x10eb] & 1, 0) << "busy bit";
  }
}

TEST_F(Bounds, LargestOrderingTableClearLeavesTheOtherRegionsAlone) {
  // From the top of RAM down, 0x80000 entries fill RAM; the whole count
  // would go on below 0x80000000 and on round the address space into the
  // register page, the expansion region and the firmware.
  memset(ROM32, 0x11, sizeof ROM32);
  memset(PAR32, 0x22, sizeof PAR32);
  memset(HRM32, 0x33, sizeof HRM32);
  RAM32[RAM_WORDS] = SPARE;
  EXPECT_EQ(printed([] { otcdma(0x801ffffc, 0xffffffff, OTC_CLEAR); }), "");
  int wrong = 0;
  for (uint32_t k = 0; k < RAM_WORDS; k++)
    if (RAM32[k] != 4 * k - 4 && wrong++ < 4)
      ADD_FAILURE() << "entry at RAM " << hex(4 * k) << " holds " << hex(RAM32[k]);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(hex(RAM32[RAM_WORDS]), hex(SPARE)) << "spare word";
  EXPECT_EQ(std::count(ROM32, ROM32 + ROM_SIZE / 4, 0x11111111u), long(ROM_SIZE / 4)) << "firmware written";
  EXPECT_EQ(std::count(PAR32, PAR32 + 0x4000, 0x22222222u), 0x4000L) << "expansion region written";
  EXPECT_EQ(std::count(HRM32, HRM32 + 0x4000, 0x33333333u), 0x4000L - 1) << "register page written";
  EXPECT_EQ(hex(HRM32[0x10e8 / 4]), hex(0x32333333)) << "the clear's control word: busy bit cleared";
}

TEST_F(Bounds, OrderingTableReachingIntoTheRegisterPageStartsNoTransferItself) {
  // Entries from 0x1f801ffc down: stores above 0x1900 are dropped; 0x10e8,
  // the clear's own control word, receives 0x10e4, an unknown control word;
  // the GPU control word receives 0x10a4, which moves nothing. No entry of a
  // capped table can hold a DMA start word.
  RAM32[0x1000 / 4] = 0xdeadbeef;
  std::string out = printed([] { otcdma(0x1f801ffc, 0xffffffff, OTC_CLEAR); });
  EXPECT_EQ(out, "OTC DMA function 000010e4 not impl...\n");
  EXPECT_EQ(hex(HRM32[0x1904 / 4]), hex(0)) << "above the stored part of the page";
  EXPECT_EQ(hex(HRM32[0x1900 / 4]), hex(0x18fc)) << "highest stored entry";
  EXPECT_EQ(hex(HRM32[0x0000 / 4]), hex(0xfffffffc)) << "lowest scratchpad entry";
  EXPECT_EQ(hex(RAM32[0x1000 / 4]), hex(0xdeadbeef)) << "RAM";
  EXPECT_EQ(HRM[0x10eb] & 1, 0) << "busy bit";
}

TEST_F(Bounds, GuestStoreOfTheLargestClearEndsWithinTheInstruction) {
  // sw to DMA6 CHCR with MADR 0x801ffffc and BCR 0xffffffff latched, then one more instruction
  const uint32_t prog[] = {lui(T0, 0x1f80),     lui(T1, 0x801f),    ori(T1, T1, 0xfffc), sw(T1, 0x10e0, T0),
                           addiu(T2, ZERO, -1), sw(T2, 0x10e4, T0), lui(T3, 0x1100),     ori(T3, T3, 2),
                           sw(T3, 0x10e8, T0),  addiu(S0, ZERO, 7)};
  for (uint32_t i = 0; i < 10; i++) ROM32[i] = prog[i];
  pc0 = 0xbfc00000;
  run_instructions(10);
  EXPECT_EQ(nstp, 10u);
  EXPECT_EQ(gpr[S0], 7u) << "the instruction after the store ran";
  EXPECT_EQ(hex(RAM32[0]), hex(0xfffffffc)) << "lowest entry";
  EXPECT_EQ(hex(RAM32[RAM_WORDS - 1]), hex(0x1ffff8)) << "highest entry";
  EXPECT_EQ(hex(ROM32[0]), hex(prog[0])) << "the firmware is not written";
}

// ---- fills and sprites of the largest sizes -------------------------------------------------

struct DrawCase {
  const char *what;
  std::vector<uint32_t> words;  // after the drawing-area set-up
  bool all;                     // every pixel drawn, or none
};

TEST_F(Bounds, LargestFillsAndSpritesDrawAllOfVramOrNothing) {
  const uint32_t C = 0x00332211, back = hitt(0x1234);  // packet colour, background
  const DrawCase rows[] = {
      {"tile 32767 x 32767 at (0, 0)", {0x60000000 | C, xy(0, 0), xy(32767, 32767)}, true},
      {"tile 32767 x 32767 ending at (-2, -2)",
       {0x60000000 | C, xy(-32768, -32768), xy(32767, 32767)},
       false},
      {"tile 32767 x 32767 from column -32768", {0x60000000 | C, xy(-32768, 0), xy(32767, 32767)}, true},
      {"tile 32767 x 32767 at (32767, 32767)", {0x60000000 | C, xy(32767, 32767), xy(32767, 32767)}, false},
      {"tile -32768 x -32768 at (0, 0)", {0x60000000 | C, xy(0, 0), xy(-32768, -32768)}, false},
      {"blockfill 32767 x 32767 at (0, 0)", {0x02000000 | C, xy(0, 0), xy(32767, 32767)}, true},
      {"blockfill 32767 x 32767 ending at (-2, -2)",
       {0x02000000 | C, xy(-32768, -32768), xy(32767, 32767)},
       false},
      {"blockfill from (0, 0) to a negative end", {0x02000000 | C, xy(0, 0), xy(-1, -1)}, true},
      {"flat rectangle (0, 0) to (32767, 32767)",
       {0x28000000 | C, xy(0, 0), xy(32767, 0), xy(0, 32767), xy(32767, 32767)},
       true},
      {"raw sprite 32767 x 32767 at (-31000, -32000)",
       {0x65000000 | C, xy(-31000, -32000), 0, xy(32767, 32767)},
       true},
      {"raw sprite 32767 x 32767 ending at (-2, -2)",
       {0x65000000 | C, xy(-32768, -32768), 0, xy(32767, 32767)},
       false},
      {"raw sprite -32768 x -32768 at (500, 200)",
       {0x65000000 | C, xy(500, 200), 0, xy(-32768, -32768)},
       false},
  };
  for (const DrawCase &r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    fill_vram(back);
    commands_next();
    send({0xe3000000, 0xe4000000 | 511 << 10 | 1023});  // drawing area: all of VRAM
    for (uint32_t w : r.words) gp0write(w);
    EXPECT_EQ(gp0mode, 1) << "the packet was executed";
    bool sprite = (r.words[0] >> 24) == 0x65;
    uint32_t drawn = sprite ? moco(back, 128, 128, 128) : C;  // sprite texels: VRAM itself, page (0, 0)
    EXPECT_EQ(pixels_not(r.all ? drawn : back), "");
  }
}

// ---- loading ----------------------------------------------------------------------------------

class BoundsFiles : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    char tmpl[] = "/tmp/tixa-bounds-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::string file(const std::string &name, const std::string &bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string dir;
};

void put32(std::string &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Byte i of a file body: tells positions apart modulo 251.
char body_byte(size_t i) { return static_cast<char>(i % 251); }

TEST_F(BoundsFiles, ExecutableClaiming4GiBLoadsOnlyUpToTheEndOfRam) {
  const struct {
    uint32_t addr;
    size_t text;      // bytes after the header
    uint32_t offset;  // RAM offset of the text
  } rows[] = {
      {0x80000000, RAM_SIZE + 0x1000, 0},  // more text than RAM
      {0xa0100000, RAM_SIZE, 0x100000},    // half of it fits
      {0x001ffffd, 16, 0x1ffffd},          // three bytes fit
  };
  for (const auto &r : rows) {
    SCOPED_TRACE("load address " + hex(r.addr) + ", " + std::to_string(r.text) + " bytes of text");
    machine_reset();
    std::string exe(0x800 + r.text, '\0');
    exe[0] = 'P';
    put32(exe, 0x10, 0x80010000);
    put32(exe, 0x18, r.addr);
    put32(exe, 0x1c, 0xffffffff);
    for (size_t i = 0; i < r.text; i++) exe[0x800 + i] = body_byte(i);
    std::string path = file("huge.exe", exe);
    memset(RAM32, 0xee, sizeof RAM32);
    RAM32[RAM_WORDS] = SPARE;
    int loaded = -1;
    EXPECT_EQ(printed([&] { loaded = loadanyfile(path.c_str()); }),
              "# Tixa # Loading exec " + path + " ... OK\n");
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(hex(pc0), hex(0x80010000));
    size_t wrong = 0;
    for (uint32_t o = 0; o < RAM_SIZE; o++) {
      char want = o >= r.offset ? body_byte(o - r.offset) : '\xee';
      if (static_cast<char>(RAM[o]) != want && wrong++ < 4)
        ADD_FAILURE() << "RAM " << hex(o) << ": expected " << (want & 0xff) << " got " << int(RAM[o]);
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(hex(RAM32[RAM_WORDS]), hex(SPARE)) << "spare word after RAM";
  }
}

TEST_F(BoundsFiles, DataFileLargerThanRamLoadsOnlyUpToTheEndOfRam) {
  std::string data(RAM_SIZE + 0x10000, '\0');
  for (size_t i = 0; i < data.size(); i++) data[i] = body_byte(i);
  std::string d = file("big.dat", data);
  std::string script = file("s.pll", "DATA " + d + " 80100002\n");
  memset(RAM32, 0xee, sizeof RAM32);
  RAM32[RAM_WORDS] = SPARE;
  int loaded = -1;
  EXPECT_EQ(printed([&] { loaded = loadanyfile(script.c_str()); }),
            "# Tixa # Loading data " + d + " at 0x80100002 ... OK\n");
  EXPECT_EQ(loaded, 1);
  size_t wrong = 0;
  for (uint32_t o = 0; o < RAM_SIZE; o++) {
    char want = o >= 0x100002 ? body_byte(o - 0x100002) : '\xee';
    if (static_cast<char>(RAM[o]) != want && wrong++ < 4)
      ADD_FAILURE() << "RAM " << hex(o) << " holds " << int(RAM[o]);
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(hex(RAM32[RAM_WORDS]), hex(SPARE)) << "spare word after RAM";
}

// A script of a million tokens: every command in it is carried out, so the
// reader went through all of them; its buffers are fixed, whatever the length.
TEST_F(BoundsFiles, ScriptOfAMillionTokensIsReadToItsEnd) {
  const uint32_t TOKENS = 1000000;
  std::string d = file("w.dat", "WXYZ");
  const std::string long_token(150, 'q');  // over both token limits
  std::string text;
  uint32_t tokens = 0, datas = 0, setpcs = 0, last_pc = 0;
  char line[160];
  for (uint32_t k = 0; tokens < TOKENS; k++) {
    uint32_t left = TOKENS - tokens;
    if (k % 7 == 0 && left >= 2) {  // first: the script begins with "S"
      last_pc = 0x80100000 + 4 * setpcs++;
      snprintf(line, sizeof line, "SETPC%s %x\t", k % 2 ? "ZZ" : "", last_pc);  // a keyword is a prefix
      tokens += 2;
    } else if (k % 7 == 3 && left >= 3) {
      snprintf(line, sizeof line, "DATA %s %x\n", d.c_str(), 0x80000000 + 4 * datas++);
      tokens += 3;
    } else {
      snprintf(line, sizeof line, "%s ", k % 100 == 1 ? long_token.c_str() : "x");
      tokens += 1;
    }
    text += line;
  }
  ASSERT_EQ(text[0], 'S');
  std::string script = file("million.pll", text);
  int loaded = -1;
  std::string out = printed([&] { loaded = loadanyfile(script.c_str()); });
  EXPECT_EQ(loaded, 1);
  size_t data_lines = 0, setpc_lines = 0;
  for (size_t at = 0; (at = out.find("# Tixa # Loading data ", at)) != std::string::npos; at++) data_lines++;
  for (size_t at = 0; (at = out.find("Setting pc0 at 0x", at)) != std::string::npos; at++) setpc_lines++;
  EXPECT_EQ(data_lines, datas) << "DATA commands carried out";
  EXPECT_EQ(setpc_lines, setpcs) << "SETPC commands carried out";
  EXPECT_EQ(hex(pc0), hex(last_pc)) << "the last SETPC";
  int wrong = 0;
  for (uint32_t k = 0; k < datas; k++)
    if (memcmp(RAM + 4 * k, "WXYZ", 4) && wrong++ < 4)
      ADD_FAILURE() << "DATA at " << hex(4 * k) << " missing";
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(hex(RAM32[datas]), hex(0)) << "past the last DATA";
}

// ---- the boot run -----------------------------------------------------------------------------
// A firmware that never reaches the shell runs until a signal sets
// stop_requested; the loop looks at it every STOP_CHECK_INTERVAL instructions.

constexpr uint32_t STOP_CHECK = STOP_CHECK_INTERVAL;

struct BootCase {
  const char *what;
  std::vector<uint32_t> rom;             // words from 0xbfc00000
  std::function<uint32_t(uint32_t)> pc;  // expected pc0 after n instructions
};

const BootCase *boot_case;
uint32_t boot_max;  // most instructions the run may take

// Runs when the program ends: checks the instruction count and pc0.
void report_boot_end() {
  uint32_t want = boot_case->pc(nstp);
  if (nstp == 0 || nstp > boot_max || pc0 != want)
    printf("ran %u instructions (expected 1 to %u), pc0 %8.8x (expected %8.8x)\n", nstp, boot_max, pc0, want);
  else
    printf("stopped\n");
}

const BootCase boot_cases[] = {
    {"a loop at the reset address",
     {beq(ZERO, ZERO, 0xffff), NOP},
     [](uint32_t n) { return n % 2 ? 0xbfc00004u : 0xbfc00000u; }},
    // no mapping for loads there: the fetch reads RAM (zero: nops) and runs on
    {"a jump to 0x12340000",
     {lui(T0, 0x1234), jr(T0), NOP},
     [](uint32_t n) { return 0x12340000 + 4 * (n - 3); }},
    // ROM mirror up to 0xfffffffc, then RAM from address 0
    {"a jump to 0xfffffff0",
     {lui(T0, 0xffff), ori(T0, T0, 0xfff0), jr(T0), NOP},
     [](uint32_t n) { return 0xfffffff0 + 4 * (n - 4); }},
};

class BoundsDeathTest : public Machine {};

TEST_F(BoundsDeathTest, FirmwareThatNeverReachesTheShellEndsOnStopRequest) {
  for (const BootCase &r : boot_cases) {
    SCOPED_TRACE(r.what);
    boot_case = &r;
    auto run = [](bool by_signal) {
      for (size_t i = 0; i < boot_case->rom.size(); i++) ROM32[i] = boot_case->rom[i];
      at_quit(report_boot_end);
      boot_max = by_signal ? UINT32_MAX : STOP_CHECK;  // a signal lands at no particular count
      if (by_signal) {
        catch_signals();
        std::thread([] {
          kill(getpid(), SIGTERM);
        }).detach();  // whenever it lands, the run is going or about to
      } else {
        stop_requested = 1;
      }
      pc0 = 0xbfc00000;
      bootrom();
      printf("the boot run returned\n");
    };
    EXPECT_QUITS(run(false), QUIT_DONE, exactly("stopped\n")) << "stop_requested already set";
    EXPECT_QUITS(run(true), QUIT_DONE, exactly("stopped\n")) << "SIGTERM from another thread";
  }
}

// ---- stop requests during long transfers -----------------------------------------------------
// One store may start a list of thousands of drawings or a transfer of
// millions of words: a stop request set before it ends the program at the
// end of the first packet, list node or transfer, not at the end of the
// instruction slice.

struct StopCase {
  const char *what;
  std::function<void()> start;
  const char *report;  // what report_stop prints when the program ends
};

// Runs when the program ends: how far the transfer got (c2g_c counts pixels,
// two for each GP0 word), the lowest entry of the table the clear writes, and
// the drawing area's corner that 0xe3 packets set.
void report_stop() {
  printf("c2g_c %d, RAM[0xff4] %8.8x, area %d,%d\n", c2g_c, RAM32[0xff4 / 4], clip_x, clip_y);
}

TEST_F(BoundsDeathTest, StopRequestEndsTheProgramAfterThePacketListNodeOrTransferUnderWay) {
  const StopCase rows[] = {
      {"a list of 1000 three-word nodes: the first node only",
       [] {
         for (uint32_t k = 0; k < 1000; k++) RAM32[4 * k] = 3u << 24 | (16 * k + 16);
         RAM32[4 * 1000] = 0xffffff;
         gpudma(0, 0, LIST);
       },
       "c2g_c 6, RAM[0xff4] 00000000, area 0,0\n"},
      {"a list node of two packets: the first packet only",
       [] {
         commands_next();
         RAM32[0] = 2u << 24 | 0xffffff;
         RAM32[1] = 0xe3000000 | 7u << 10 | 5;  // drawing area from (5,7)
         RAM32[2] = 0xe3000000 | 11u << 10 | 9;
         gpudma(0, 0, LIST);
       },
       "c2g_c 0, RAM[0xff4] 00000000, area 5,7\n"},
      {"a block of 3 x 32 pixels into VRAM: all of it", [] { gpudma(0x80100000, 0x00030000, MEM2VRAM); },
       "c2g_c 96, RAM[0xff4] 00000000, area 0,0\n"},
      {"an ordering-table clear of 4 entries: all of them", [] { otcdma(0x80001000, 4, OTC_CLEAR); },
       "c2g_c 0, RAM[0xff4] 00000ff0, area 0,0\n"},
  };
  for (const StopCase &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_QUITS(
        {
          rectangle(0, 0, 65535, 65535);  // GP0 words and block pixels move c2g_c on
          at_quit(report_stop);
          stop_requested = 1;
          r.start();
          printf("the transfer returned\n");
        },
        QUIT_DONE, exactly(r.report));
  }
}

TEST_F(BoundsDeathTest, FirmwareReadingAnUnmappedAddressEndsWithTheMessage) {
  EXPECT_QUITS(
      {
        ROM32[0] = lui(T0, 0x1234);
        ROM32[1] = jr(T0);
        ROM32[2] = NOP;
        RAM32[(0x12340000 & 0x1fffff) / 4] =
            lw(T1, 0x10, T0);  // fetched at 0x12340000 through the RAM mirror
        pc0 = 0xbfc00000;
        bootrom();
      },
      QUIT_BAD_READ, exactly("12340010 Error in reading memory!\n"));
}

}  // namespace
