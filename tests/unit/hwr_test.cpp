// The register page: plain storage, the write bound, the I_STAT acknowledge,
// DMA latches and starts, the line counter, GPU status and ports, the CD-ROM
// byte registers, the vblank-counter search, and the traces of each access.
#include "hardware/hwr.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/memio.h"
#include "gpu/gpu.h"
#include "testing.h"
#include "tests/support/mips_encode.h"

namespace {

using namespace mips;

// Drives the hardware register page through its byte, 16-bit and 32-bit accessors and checks the
// page, the returned values, the printed traces and the side effects on DMA, GPU, CD-ROM and
// vblank-counter state. Table tests reset the machine for each row, seed HRM and the globals, then
// act through store and load or the accessors themselves. Whole-page snapshots catch writes that
// land in the wrong place. A few tests go through the guest memory map or run real instructions,
// to show that guest code meets the same rules. The accessors read globals such as pc0, nstp and
// debug_flag, so these must be set before the access.
class Hwr : public Machine {};
using HwrDeathTest = Hwr;

// The values index width_name, so both lists must keep the same order.
enum Width { W8, W16, W32 };
const char *const width_name[] = {"byte", "16-bit", "32-bit"};

// Takes the value before the offset, as the hwrite functions do, while the tables and Store list
// the offset first.
void store(Width w, uint32_t value, uint32_t offset) {
  if (w == W8)
    hwrite_byte(value, offset);
  else if (w == W16)
    hwrite_word(value, offset);
  else
    hwrite(value, offset);
}

// Widens the narrow results to 32 bits, so that one expected-value column serves the three widths.
uint32_t load(Width w, uint32_t offset) {
  if (w == W8) return hread_byte(offset);
  if (w == W16) return hread_word(offset);
  return hread(offset);
}

// Builds the part of a failure trace that tells apart rows differing only in width or offset.
std::string access(Width w, uint32_t offset) {
  char text[48];
  snprintf(text, sizeof text, "%s access at 0x%4.4x", width_name[w], offset);
  return text;
}

// Reads the page directly, past the hread functions, so no register answer or trace can interfere.
// memcpy allows any alignment; offset + 4 must stay within the 0x10000-byte page.
uint32_t page_word(uint32_t offset) {
  uint32_t v;
  memcpy(&v, HRM + offset, 4);
  return v;
}
// Seeds a word without triggering what a store through hwrite would set off, such as the I_STAT
// AND or a DMA start.
void set_page_word(uint32_t offset, uint32_t v) { memcpy(HRM + offset, &v, 4); }

// Copies the whole 64 KiB page; tests patch the copy with the change they expect and pass it to
// page_difference.
std::vector<uint8_t> page() { return std::vector<uint8_t>(HRM, HRM + 0x10000); }

// "" when equal, else the first differing byte of the page.
std::string page_difference(const std::vector<uint8_t> &want) {
  // Stops at the first mismatch and names its offset, which is easier to read than a dump of two
  // 64 KiB vectors.
  for (size_t i = 0; i < want.size(); i++)
    if (want[i] != HRM[i]) {
      char text[80];
      snprintf(text, sizeof text, "HRM+0x%4.4zx: expected 0x%2.2x, found 0x%2.2x", i, want[i], HRM[i]);
      return text;
    }
  return "";
}

// ---- guest code ----------------------------------------------------------------

// Places a word at a guest address in RAM, ROM or PAR.
void put_code(uint32_t addr, uint32_t word) {
  // Writes the host arrays directly, so it works where a guest store might not. The masks fold
  // mirrors together: 0x80010000, 0xa0010000 and 0x80210000 all reach RAM offset 0x10000, and
  // 0xbfc00100 reaches ROM offset 0x100.
  if (addr >> 24 == 0xbf)
    ROM32[(addr & 0x7ffff) >> 2] = word;
  else if (addr >> 16 == 0x1f00)
    PAR32[(addr & 0xffff) >> 2] = word;
  else
    RAM32[(addr & 0x1fffff) >> 2] = word;
}

// Code after a store to 0x1114 whose two patterns the vblank search knows.
constexpr uint32_t P = 0x80010000;                                                  // address of that store
// Words for P + 4 and P + 8. The lui supplies 7 << 16 once its upper bits are masked off, and the
// next word's immediate adds 0x10.
constexpr uint32_t MATCH2_4 = lui(AT, 0x8007), MATCH2_8 = lw(V0, 0x10, AT);         // counter at 0x70010
// Words for P + 0x18 and P + 0x1c. This pattern adds 8 to the address that the two immediates
// form.
constexpr uint32_t MATCH1_18 = lui(S0, 0x8006), MATCH1_1C = addiu(S0, S0, 0x1234);  // 0x61234 + 8
// V_Count holds a word index into RAM, hence the division by 4: 0x70010 gives 0x1c004 and 0x6123c
// gives 0x1848f.
constexpr int32_t VC_MATCH2 = 0x70010 / 4, VC_MATCH1 = 0x6123c / 4;
// Differs from both match results, so an unchanged V_Count shows that no pattern was accepted.
constexpr int32_t VC_BEFORE = 0x1234;

// ---- plain storage, the bound and the acknowledge ------------------------------
TEST_F(Hwr, StoresLandByWidthWithTheBoundAndTheAcknowledge) {
  // Each row makes one store and predicts the entire page. The I_STAT rows AND the old contents
  // with the value: 0x12345685 & 0xffffff7a = 0x12345600. Word and halfword stores are bounded by
  // the raw offset, before alignment, so 0x1901 is dropped although its containing word starts at
  // the allowed 0x1900. Byte stores have no such bound. Many rows sit next to a special register,
  // or hit it with another width, to show that the special case needs the exact offset and width.
  const struct {
    const char *what;
    Width w;
    uint32_t offset, value;
    uint32_t word;  // offset of the one word that may change
    // Contents of that word around the store. A nonzero before value shows which bytes were kept,
    // and equal values mean the store must be dropped or change nothing.
    uint32_t before, after;
  } rows[] = {
      {"plain word", W32, 0x0100, 0xa1b2c3d4, 0x0100, 0x11111111, 0xa1b2c3d4},
      {"unaligned word store uses the containing word", W32, 0x0103, 0xa1b2c3d4, 0x0100, 0x11111111,
       0xa1b2c3d4},
      {"plain halfword, high half", W16, 0x0102, 0xbeef, 0x0100, 0x11111111, 0xbeef1111},
      {"unaligned halfword store uses the containing half", W16, 0x0101, 0xbeef, 0x0100, 0x11111111,
       0x1111beef},
      {"plain byte", W8, 0x0101, 0x5a, 0x0100, 0x11111111, 0x11115a11},
      {"I_STAT word store clears only the zero bits", W32, 0x1070, 0xfffffffb, 0x1070, 0xffffffff,
       0xfffffffb},
      {"I_STAT word store acknowledges 0x85", W32, 0x1070, 0xffffff7a, 0x1070, 0x12345685, 0x12345600},
      {"I_STAT word store of 0", W32, 0x1070, 0, 0x1070, 0xffffffff, 0},
      {"I_STAT word store sets no bit", W32, 0x1070, 0xffffffff, 0x1070, 0x00000085, 0x00000085},
      {"I_STAT halfword store ANDs the low half", W16, 0x1070, 0xfffb, 0x1070, 0xabcd0085, 0xabcd0081},
      {"I_STAT halfword store keeps the high half", W16, 0x1070, 0x0000, 0x1070, 0xffffffff, 0xffff0000},
      {"halfword at 0x1072 is plain", W16, 0x1072, 0x1234, 0x1070, 0xabcd0085, 0x12340085},
      {"word at 0x1072 is plain", W32, 0x1072, 0x00000004, 0x1070, 0xffffffff, 0x00000004},
      {"byte of 0 at I_STAT is plain", W8, 0x1070, 0x00, 0x1070, 0xffffffff, 0xffffff00},
      {"byte at 0x1071 is plain", W8, 0x1071, 0x12, 0x1070, 0xffffffff, 0xffff12ff},
      {"word at the bound 0x1900 is stored", W32, 0x1900, 0xcafef00d, 0x1900, 0x11111111, 0xcafef00d},
      {"word at 0x1904 is dropped", W32, 0x1904, 0xcafef00d, 0x1904, 0x11111111, 0x11111111},
      {"word at 0x1901 is dropped", W32, 0x1901, 0xcafef00d, 0x1900, 0x11111111, 0x11111111},
      {"word at 0xfffc is dropped", W32, 0xfffc, 0xcafef00d, 0xfffc, 0x11111111, 0x11111111},
      {"halfword at the bound 0x1900 is stored", W16, 0x1900, 0xbeef, 0x1900, 0x11111111, 0x1111beef},
      {"halfword at 0x1901 is dropped", W16, 0x1901, 0xbeef, 0x1900, 0x11111111, 0x11111111},
      {"halfword at 0x1902 is dropped", W16, 0x1902, 0xbeef, 0x1900, 0x11111111, 0x11111111},
      {"byte at 0x1904 is stored", W8, 0x1904, 0x5a, 0x1904, 0x11111111, 0x1111115a},
      {"byte at 0xffff is stored", W8, 0xffff, 0x5a, 0xfffc, 0x11111111, 0x5a111111},
      {"word at 0x1112 lands in the line counter's word", W32, 0x1112, 0x00000107, 0x1110, 0, 0x00000107},
      {"word of 0x106 at 0x1114 is stored", W32, 0x1114, 0x00000106, 0x1114, 0, 0x00000106},
      {"word of 0x10107 at 0x1114 is stored", W32, 0x1114, 0x00010107, 0x1114, 0, 0x00010107},
      {"word of 0x107 at 0x1116 is stored", W32, 0x1116, 0x00000107, 0x1114, 0, 0x00000107},
      {"halfword of 0x107 at 0x1114 is stored", W16, 0x1114, 0x0107, 0x1114, 0, 0x00000107},
      {"byte of 7 at 0x1114 is stored", W8, 0x1114, 0x07, 0x1114, 0, 0x00000007},
      {"halfword at 0x10a0 does not latch", W16, 0x10a0, 0x1234, 0x10a0, 0, 0x00001234},
      {"byte at 0x10a4 does not latch", W8, 0x10a4, 0x56, 0x10a4, 0, 0x00000056},
      {"word at 0x10a2 does not latch", W32, 0x10a2, 0x12345678, 0x10a0, 0, 0x12345678},
      {"word at 0x10e6 does not latch", W32, 0x10e6, 0x12345678, 0x10e4, 0, 0x12345678},
      {"halfword at 0x10a8 is stored", W16, 0x10a8, 0x0401, 0x10a8, 0x01000000, 0x01000401},
      {"byte at 0x10eb is stored", W8, 0x10eb, 0x11, 0x10e8, 0, 0x11000000},
      {"byte 0 at 0x1800 raises bit 5", W8, 0x1800, 0x00, 0x1800, 0, 0x00000020},
      {"byte 0x1f at 0x1800 raises bit 5", W8, 0x1800, 0x1f, 0x1800, 0, 0x0000003f},
      {"halfword at 0x1800 is plain", W16, 0x1800, 0x0000, 0x1800, 0xffffffff, 0xffff0000},
      {"word at 0x1800 is plain", W32, 0x1800, 0x00000000, 0x1800, 0xffffffff, 0},
      {"byte 0x19 at 0x1801 is only stored", W8, 0x1801, 0x19, 0x1800, 0, 0x00001900},
      {"byte 0x0a at 0x1801 is only stored", W8, 0x1801, 0x0a, 0x1800, 0, 0x00000a00},
      {"halfword of 1 at 0x1801 is plain", W16, 0x1801, 0x0101, 0x1800, 0, 0x00000101},
      {"word of 1 at 0x1801 is plain", W32, 0x1801, 0x00000101, 0x1800, 0, 0x00000101},
      {"byte at 0x1802 is stored", W8, 0x1802, 0x5a, 0x1800, 0, 0x005a0000},
      {"halfword at 0x1802 is plain", W16, 0x1802, 0x5a5a, 0x1800, 0, 0x5a5a0000},
      {"word at 0x1803 is plain", W32, 0x1803, 0x02000000, 0x1800, 0, 0x02000000},
      {"byte at 0x1900 raises nothing", W8, 0x1900, 0x00, 0x1900, 0, 0},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.what) + ", " + access(r.w, r.offset));
    machine_reset();
    // code that the vblank search would recognise, so a search shows
    pc0 = P;
    // With both words in place, a search started by mistake would move V_Count from VC_BEFORE to
    // VC_MATCH2.
    put_code(P + 4, MATCH2_4);
    put_code(P + 8, MATCH2_8);
    V_Count = VC_BEFORE;
    set_page_word(r.word, r.before);
    // Taken after the seeding, so the page may differ from it in r.word alone.
    std::vector<uint8_t> want = page();
    uint32_t after = r.after;
    memcpy(want.data() + r.word, &after, 4);
    // The capture also proves that a store prints nothing with the debug flags left as the reset
    // sets them.
    std::string out = printed([&] { store(r.w, r.value, r.offset); });
    EXPECT_EQ(page_difference(want), "");
    EXPECT_EQ(out, "");
    // The rows near the DMA ports write nonzero values, so a wrongly taken latch would show here.
    EXPECT_EQ(hex(dma1), hex(0)) << "DMA address latch";
    EXPECT_EQ(hex(dma2), hex(0)) << "DMA block latch";
    EXPECT_EQ(r3r, 0u) << "0x1803 state";
    EXPECT_EQ(cacamode, 0u) << "the CD-ROM command was reached";
    EXPECT_EQ(hex(pc0), hex(P)) << "the CD-ROM command was reached";
    EXPECT_EQ(hex(static_cast<uint32_t>(V_Count)), hex(VC_BEFORE)) << "the vblank search ran";
  }
}

TEST_F(Hwr, StoresReachThePageOnlyThroughTheRegisterWindow) {
  // The page word is 0 here, so the AND gives 0, while a plain store would leave 0xfffffffb.
  wm_32(0xfffffffb, 0x1f801070);  // the AND rule through the memory map
  EXPECT_EQ(hex(page_word(0x1070)), hex(0));
  // 0x85 & 0xfffe = 0x84: the halfword path clears only bit 0.
  set_page_word(0x1070, 0x85);
  wm_16(0xfffe, 0x1f801070);
  EXPECT_EQ(hex(page_word(0x1070)), hex(0x84));
  // 0x1904 lies beyond the bound for words but not for bytes. The word store between the two byte
  // stores is dropped, leaving just 0x9a in the second byte.
  wm_8(0x00, 0x1f801904);
  wm_32(0x12345678, 0x1f801904);
  wm_8(0x9a, 0x1f801905);
  EXPECT_EQ(hex(page_word(0x1904)), hex(0x00009a00));
}

// ---- traces --------------------------------------------------------------------
TEST_F(Hwr, EachAccessTracesUnderItsBitAndWithinItsBound) {
  // Distinguishes the rows that call store from those that call load, whose value column is
  // unused.
  enum Kind { STORE, LOAD };
  // Rows with 0xff & ~bit show that the other low flags cannot cause the trace, and rows with 0xff
  // show that the bound silences it whatever the flags. Stores trace up to and including 0x1900,
  // but loads stop at 0x18ff. Byte stores above 0x1900 still land in the page, as the store table
  // shows, yet leave no trace.
  const struct {
    Kind kind;
    Width w;
    uint32_t offset, value, flags;
    const char *out;
  } rows[] = {
      {STORE, W32, 0x0100, 0xa1b2c3d4, DBG_HWR, "80012340: putting a1b2c3d4 in HR 0100\n"},
      {STORE, W32, 0x0100, 0x00000007, DBG_HWR, "80012340: putting 00000007 in HR 0100\n"},
      {STORE, W32, 0x0100, 0xa1b2c3d4, 0xff & ~DBG_HWR, ""},
      {STORE, W32, 0x1070, 0xfffffffb, DBG_HWR, "80012340: putting fffffffb in HR 1070\n"},
      {STORE, W32, 0x1900, 0xa1b2c3d4, DBG_HWR, "80012340: putting a1b2c3d4 in HR 1900\n"},
      {STORE, W32, 0x1901, 0xa1b2c3d4, 0xff, ""},
      {STORE, W32, 0x1904, 0xa1b2c3d4, 0xff, ""},
      {STORE, W16, 0x0102, 0xbeef, DBG_HWR, "80012340: putting beef in HR 0102\n"},
      {STORE, W16, 0x0102, 0x0007, DBG_HWR, "80012340: putting 0007 in HR 0102\n"},
      {STORE, W16, 0x0102, 0xbeef, 0xff & ~DBG_HWR, ""},
      {STORE, W16, 0x1070, 0xfffb, DBG_HWR, "80012340: putting fffb in HR 1070\n"},
      {STORE, W16, 0x1900, 0xbeef, DBG_HWR, "80012340: putting beef in HR 1900\n"},
      {STORE, W16, 0x1902, 0xbeef, 0xff, ""},
      {STORE, W8, 0x0101, 0x5a, DBG_BYTE, "80012340: putting 5a in HR 0101\n"},
      {STORE, W8, 0x0101, 0x05, DBG_BYTE, "80012340: putting 05 in HR 0101\n"},
      {STORE, W8, 0x0101, 0x5a, 0xff & ~DBG_BYTE, ""},
      {STORE, W8, 0x1803, 0x5a, DBG_BYTE, "80012340: putting 5a in HR 1803\n"},
      {STORE, W8, 0x1900, 0x5a, DBG_BYTE, "80012340: putting 5a in HR 1900\n"},
      {STORE, W8, 0x1901, 0x5a, 0xff, ""},
      {STORE, W8, 0xffff, 0x5a, 0xff, ""},
      {LOAD, W32, 0x0100, 0, DBG_HWR, "4000000000 80012340: Reading hardware register 0100\n"},
      {LOAD, W32, 0x1110, 0, DBG_HWR, "4000000000 80012340: Reading hardware register 1110\n"},
      {LOAD, W32, 0x0100, 0, 0xff & ~DBG_HWR, ""},
      {LOAD, W32, 0x18ff, 0, DBG_HWR, "4000000000 80012340: Reading hardware register 18ff\n"},
      {LOAD, W32, 0x1900, 0, 0xff, ""},
      {LOAD, W32, 0xfffc, 0, 0xff, ""},
      {LOAD, W16, 0x0102, 0, DBG_HWR, "80012340: Reading word hardware register 0102\n"},
      {LOAD, W16, 0x1044, 0, DBG_HWR, "80012340: Reading word hardware register 1044\n"},
      {LOAD, W16, 0x0102, 0, 0xff & ~DBG_HWR, ""},
      {LOAD, W16, 0x18ff, 0, DBG_HWR, "80012340: Reading word hardware register 18ff\n"},
      {LOAD, W16, 0x1900, 0, 0xff, ""},
      {LOAD, W8, 0x0101, 0, DBG_BYTE, "80012340: Reading byte hardware register 0101\n"},
      {LOAD, W8, 0x1801, 0, DBG_BYTE, "80012340: Reading byte hardware register 1801\n"},
      {LOAD, W8, 0x0101, 0, 0xff & ~DBG_BYTE, ""},
      {LOAD, W8, 0x18ff, 0, DBG_BYTE, "80012340: Reading byte hardware register 18ff\n"},
      {LOAD, W8, 0x1900, 0, 0xff, ""},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.kind == STORE ? "store" : "load") + ", " + access(r.w, r.offset) + ", flags " +
                 hex(r.flags));
    machine_reset();
    pc0 = 0x80012340;
    // Larger than a signed 32-bit integer can hold, so the word-load trace must print the count as
    // unsigned.
    nstp = 4000000000u;
    debug_flag = r.flags;
    // The loaded value is thrown away, as only the text matters here.
    std::string out = printed([&] {
      if (r.kind == STORE)
        store(r.w, r.value, r.offset);
      else
        load(r.w, r.offset);
    });
    EXPECT_EQ(out, r.out);
  }
}

// ---- loads ---------------------------------------------------------------------
TEST_F(Hwr, LoadsReturnThePageOrTheRegistersAnswer) {
  // Loads have no upper bound and use the containing unit when unaligned: a halfword at 0x0101
  // returns the low half, 0x6a59. A register with its own answer gives it only at the exact offset
  // and width. So a word at 0x1814 returns GPU status, while a word at 0x1816 or a halfword at
  // 0x1814 returns the page's bytes.
  const struct {
    const char *what;
    Width w;
    uint32_t offset;
    uint32_t word, contents;  // a page word set first
    uint32_t want;
  } rows[] = {
      {"plain word", W32, 0x0100, 0x0100, 0x8c7b6a59, 0x8c7b6a59},
      {"unaligned word", W32, 0x0102, 0x0100, 0x8c7b6a59, 0x8c7b6a59},
      {"word above the bound", W32, 0xfffc, 0xfffc, 0x8c7b6a59, 0x8c7b6a59},
      {"high halfword", W16, 0x0102, 0x0100, 0x8c7b6a59, 0x8c7b},
      {"odd halfword", W16, 0x0101, 0x0100, 0x8c7b6a59, 0x6a59},
      {"halfword above the bound", W16, 0xfffe, 0xfffc, 0x8c7b6a59, 0x8c7b},
      {"byte", W8, 0x0103, 0x0100, 0x8c7b6a59, 0x8c},
      {"byte above the bound", W8, 0xffff, 0xfffc, 0x8c7b6a59, 0x8c},
      {"pad status halfword", W16, 0x1044, 0x1044, 0, 0xffff},
      {"pad status halfword ignores the page", W16, 0x1044, 0x1044, 0x12345678, 0xffff},
      {"halfword at 0x1046", W16, 0x1046, 0x1044, 0x12345678, 0x1234},
      {"odd halfword at 0x1045", W16, 0x1045, 0x1044, 0x12345678, 0x5678},
      {"word at 0x1044", W32, 0x1044, 0x1044, 0x12345678, 0x12345678},
      {"byte at 0x1044", W8, 0x1044, 0x1044, 0x12345678, 0x78},
      {"GPU status ignores the page", W32, 0x1814, 0x1814, 0xdeadbeef, 0x74000000},
      {"word at 0x1816", W32, 0x1816, 0x1814, 0xdeadbeef, 0xdeadbeef},
      {"halfword at 0x1814", W16, 0x1814, 0x1814, 0xdeadbeef, 0xbeef},
      {"GP0 outside a transfer", W32, 0x1810, 0x1810, 0xdeadbeef, 2},
      {"word at 0x1812", W32, 0x1812, 0x1810, 0xdeadbeef, 0xdeadbeef},
      {"line counter halfword", W16, 0x1110, 0x1110, 0x12345678, 0x5678},
      {"word at 0x1112", W32, 0x1112, 0x1110, 0x12345678, 0x12345678},
      {"0x1802 reads 0", W8, 0x1802, 0x1800, 0x005a0000, 0},
      {"halfword at 0x1802", W16, 0x1802, 0x1800, 0x005a0000, 0x005a},
      {"0x1803 reads its state", W8, 0x1803, 0x1800, 0xff000000, 0},
      {"byte at 0x1800", W8, 0x1800, 0x1800, 0x00000025, 0x25},
      {"halfword at 0x1800 does not answer 0x1801", W16, 0x1800, 0x1800, 0x00000025, 0x0025},
      {"DMA control word", W32, 0x10a8, 0x10a8, 0x01000401, 0x01000401},
      {"I_STAT", W32, 0x1070, 0x1070, 0x00000085, 0x00000085},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.what) + ", " + access(r.w, r.offset));
    machine_reset();
    // 625 / 62 = 10, so a near miss such as the halfword at 0x1110 would return 10, not the page's
    // 0x5678, if it wrongly reached the counter.
    nstp = 62 * 10 + 5;  // line 10
    set_page_word(r.word, r.contents);
    // Copied before the load and compared unpatched afterwards, so a load that writes to the page
    // fails.
    std::vector<uint8_t> want = page();
    EXPECT_EQ(hex(load(r.w, r.offset)), hex(r.want));
    EXPECT_EQ(page_difference(want), "");
  }
}

// The line is nstp / 62 taken modulo 480, worked out on the read. For example 62 * 480 - 1 = 29759
// gives 479, and one instruction more wraps to 0.
TEST_F(Hwr, LineCounterAdvancesEvery62InstructionsAndWrapsAt480) {
  const struct {
    uint32_t nstp, line;
  } rows[] = {
      {0, 0},
      {61, 0},
      {62, 1},
      {62 * 479 + 61, 479},
      {62 * 480, 0},
      {62 * 481, 1},
      {62 * 480 - 1, 479},
      {0xffffffff, 66},  // 69273666 lines, mod 480
  };
  for (const auto &r : rows) {
    SCOPED_TRACE("nstp " + std::to_string(r.nstp));
    machine_reset();
    // The counter's answer must hide this stored word.
    set_page_word(0x1110, 0x12345678);
    nstp = r.nstp;
    EXPECT_EQ(hread(0x1110), r.line);
    EXPECT_EQ(rm_32u(0x1f801110), r.line) << "through the memory map";
  }
}

// Only gp0mode 2 raises bit 27, turning 0x74000000 into 0x7c000000. Modes 3 and -2 also have bit 1
// set, so they tell an equality test from a mask test.
TEST_F(Hwr, GpuStatusShowsAnImageTransferInProgress) {
  const struct {
    int32_t mode;
    uint32_t status;
  } rows[] = {{0, 0x74000000}, {1, 0x74000000}, {2, 0x7c000000}, {3, 0x74000000}, {-2, 0x74000000}};
  for (const auto &r : rows) {
    SCOPED_TRACE("gp0mode " + std::to_string(r.mode));
    machine_reset();
    gp0mode = r.mode;
    EXPECT_EQ(hex(hread(0x1814)), hex(r.status));
    EXPECT_EQ(hex(rm_32u(0x1f801814)), hex(r.status)) << "through the memory map";
  }
}

// ---- DMA ------------------------------------------------------------------------
struct Store {
  // One register write in a DMA scenario; a row's vector is replayed in order, because the latest
  // latch is the one that counts.
  Width w;
  uint32_t offset, value;
};

// Both channels share one address latch, dma1, and one count latch, dma2. A word store to either
// channel's address or count port replaces the shared value, and a word store to 0x10a8 or 0x10e8
// starts that channel with whatever is latched. The rows mix the ports to show this, then check
// that narrow, unaligned and neighbouring stores do neither.
TEST_F(Hwr, DmaLatchesAreSharedAndControlWordsStartTheirChannel) {
  const uint32_t NONE = 0;  // a control word that no channel transfers with
  const struct {
    const char *what;
    std::vector<Store> stores;
    uint32_t madr, bcr;  // the latches when the start comes
    // The expected start line, or "" when no channel may start.
    const char *out;
  } rows[] = {
      {"GPU channel",
       {{W32, 0x10a0, 0x80100000}, {W32, 0x10a4, 0x00030010}, {W32, 0x10a8, NONE}},
       0x80100000,
       0x00030010,
       "GPU DMA Transfer\n"},
      {"ordering-table channel",
       {{W32, 0x10e0, 0x80100ffc}, {W32, 0x10e4, 0x00000400}, {W32, 0x10e8, NONE}},
       0x80100ffc,
       0x00000400,
       "OTC DMA Transfer\n"},
      {"OTC latches written in between serve the GPU channel",
       {{W32, 0x10a0, 0x80100000},
        {W32, 0x10a4, 0x00030010},
        {W32, 0x10e0, 0x80200000},
        {W32, 0x10e4, 0x00000040},
        {W32, 0x10a8, NONE}},
       0x80200000,
       0x00000040,
       "GPU DMA Transfer\n"},
      {"GPU latches serve the OTC channel",
       {{W32, 0x10e0, 0x80100000}, {W32, 0x10a4, 0x00000011}, {W32, 0x10e8, NONE}},
       0x80100000,
       0x00000011,
       "OTC DMA Transfer\n"},
      {"a start without latches", {{W32, 0x10a8, NONE}}, 0, 0, "GPU DMA Transfer\n"},
      {"the last latch wins",
       {{W32, 0x10a0, 1}, {W32, 0x10e0, 2}, {W32, 0x10a0, 3}, {W32, 0x10e8, NONE}},
       3,
       0,
       "OTC DMA Transfer\n"},
      {"halfword and byte stores neither latch nor start",
       {{W16, 0x10a0, 0x1234},
        {W8, 0x10a4, 0x56},
        {W16, 0x10e0, 0x1234},
        {W8, 0x10e4, 0x56},
        {W16, 0x10a8, 0},
        {W8, 0x10ab, 0x01},
        {W16, 0x10e8, 0},
        {W8, 0x10eb, 0x11}},
       0,
       0,
       ""},
      {"unaligned word stores neither latch nor start",
       {{W32, 0x10a1, 0x1234}, {W32, 0x10e6, 0x56}, {W32, 0x10aa, 0x01000401}, {W32, 0x10e9, 0x11000002}},
       0,
       0,
       ""},
      {"the neighbouring words do nothing",
       {{W32, 0x109c, 1}, {W32, 0x10ac, 2}, {W32, 0x10dc, 3}, {W32, 0x10ec, 4}, {W32, 0x10f0, 5}},
       0,
       0,
       ""},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    machine_reset();
    // The start lines are printed under this flag, and they are how the test sees which channel
    // was started.
    debug_flag = DBG_DMA;
    uint32_t last = 0;
    std::string out = printed([&] {
      for (const Store &s : r.stores) {
        store(s.w, s.value, s.offset);
        // After the loop this is the control port in rows that start a channel, and the check on
        // the stored control word uses it.
        last = s.offset;
      }
    });
    // the channel prints its own lines after the start, never the other start
    const std::string start = r.out;
    // Compares only the beginning, as more channel output may follow. With an empty expectation
    // this passes whatever was printed, and the search below decides.
    EXPECT_EQ(out.substr(0, start.size()), start) << "whole output: " << out;
    // Rows without a start reject either channel's line by its common ending; the others reject
    // the line of the channel that was not asked for.
    const char *other = start.empty()     ? "DMA Transfer"
                        : start[0] == 'G' ? "OTC DMA Transfer"
                                          : "GPU DMA Transfer";
    EXPECT_EQ(out.find(other), std::string::npos) << "whole output: " << out;
    EXPECT_EQ(hex(dma1), hex(r.madr));
    EXPECT_EQ(hex(dma2), hex(r.bcr));
    // Both sides mask out 0x01000000, which a channel may clear when it finishes.
    if (!start.empty()) {  // the control word stays as written, but for the busy bit
      EXPECT_EQ(hex(page_word(last) & ~0x01000000u), hex(r.stores.back().value & ~0x01000000u));
    }
  }
}

// The channels' own results show which words they were started with.
TEST_F(Hwr, OrderingTableStartTakesTheLatchedWordsWhicheverChannelLatchedThem) {
  // The four pairings of address port and count port must give the same table, as both channels'
  // ports feed the same latches.
  const struct {
    uint32_t madr_at, bcr_at;
  } rows[] = {{0x10e0, 0x10e4}, {0x10a0, 0x10a4}, {0x10a0, 0x10e4}, {0x10e0, 0x10a4}};
  // Four entries run down from here, at 0x1010, 0x100c, 0x1008 and 0x1004, and each is expected to
  // hold the address 4 below its own.
  const uint32_t M = 0x80001010;  // the table's highest entry
  for (const auto &r : rows) {
    SCOPED_TRACE("address latched at " + hex(r.madr_at) + ", count at " + hex(r.bcr_at));
    machine_reset();
    // Guard words, which catch a count or start address that is off by one entry.
    RAM32[0x1000 / 4] = 0xdeadbeef;  // just below the table
    RAM32[0x1014 / 4] = 0xdeadbeef;  // just above it
    hwrite(M, r.madr_at);
    hwrite(4, r.bcr_at);
    // Must follow both latch writes, since this store starts the channel at once.
    hwrite(0x11000002, 0x10e8);  // reverse clear
    const uint32_t want[] = {0xdeadbeef, 0x1000, 0x1004, 0x1008, 0x100c, 0xdeadbeef};
    for (uint32_t i = 0; i < std::size(want); i++)
      EXPECT_EQ(hex(RAM32[0x1000 / 4 + i]), hex(want[i])) << "RAM word " << hex(0x1000 + 4 * i);
    EXPECT_EQ(hex(page_word(0x10e8)), hex(0x10000002)) << "control word, busy bit cleared";
  }
}

TEST_F(Hwr, GpuChannelStartTakesTheLatchedWords) {
  // a one-node list carrying a drawing-offset command
  hwrite(0x04000000, 0x1814);  // GP0 takes commands
  // The top byte counts one command word after the header, and the link 0xffffff ends the list.
  RAM32[0x2000 / 4] = 0x01ffffff;
  // The drawing offset packs y from bit 11 and x from bit 0, giving 20 and 10.
  RAM32[0x2004 / 4] = 0xe5000000 | 20 << 11 | 10;
  // The address is latched through the other channel's port and the count through this channel's
  // own; the second half of the test swaps the two.
  hwrite(0x80002000, 0x10e0);
  hwrite(0x00000000, 0x10a4);
  // Starts the list transfer. The offsets checked next change only if the node at 0x2000 was
  // really fetched and its command executed.
  hwrite(0x01000401, 0x10a8);
  EXPECT_EQ(ofs_x, 10);
  EXPECT_EQ(ofs_y, 20);
  EXPECT_EQ(hex(page_word(0x10a8)), hex(0x00000401)) << "control word, busy bit cleared";

  // Switched on only now, because the second transfer is judged by its trace, which prints the two
  // latched words.
  debug_flag = DBG_DMA;
  hwrite(0x80003000, 0x10a0);
  hwrite(0x0000abcd, 0x10e4);  // no block: nothing moves
  std::string out = printed([] { hwrite(0x01000200, 0x10a8); });
  EXPECT_EQ(out, "GPU DMA Transfer\nVRAM2MEM 80003000,0000abcd\nDMA transfer OK\n");
}

// ---- GPU ports -------------------------------------------------------------------
TEST_F(Hwr, GpuPortsTakeOnlyWholeWordStores) {
  // The display start packs y from bit 10 and x from bit 0, so 100 and 40; the drawing offset uses
  // bit 11 for y. The four values differ, so a swapped port or axis shows.
  const uint32_t display_start = 0x05000000 | 100 << 10 | 40, drawing_offset = 0xe5000000 | 20 << 11 | 10;
  hwrite(display_start, 0x1814);  // GP1
  EXPECT_EQ(dofs_x, 40);
  EXPECT_EQ(dofs_y, 100);
  EXPECT_EQ(hex(page_word(0x1814)), hex(display_start)) << "stored as well";
  hwrite(0x04000000, 0x1814);
  hwrite(drawing_offset, 0x1810);  // GP0
  EXPECT_EQ(ofs_x, 10);
  EXPECT_EQ(ofs_y, 20);
  EXPECT_EQ(hex(page_word(0x1810)), hex(drawing_offset)) << "stored as well";

  // Under this flag a command that reaches a port leaves a trace, so empty output shows that none
  // of the narrow or unaligned stores got through.
  debug_flag = DBG_GPU;
  std::string out = printed([] {
    hwrite_word(0x0000, 0x1814);
    hwrite_word(0x0500, 0x1816);
    hwrite_word(0x000b, 0x1810);
    hwrite_word(0xe500, 0x1812);
    hwrite_byte(0x05, 0x1817);
    hwrite_byte(0xe5, 0x1813);
    hwrite(0x05000000, 0x1815);
    hwrite(0x05000000, 0x1816);
    hwrite(0xe5000000, 0x1811);
    hwrite(0xe5000000, 0x1812);
  });
  EXPECT_EQ(out, "") << "a GPU port was reached";
  // The stores above carry the same command bytes with zero coordinates, so an accepted one would
  // have reset these offsets to 0.
  EXPECT_EQ(dofs_x, 40);
  EXPECT_EQ(dofs_y, 100);
  EXPECT_EQ(ofs_x, 10);
  EXPECT_EQ(ofs_y, 20);
}

// Bit 27 of the status must rise once the third packet word arrives and fall once the last pixel
// pair has moved, in either direction.
TEST_F(Hwr, GpuStatusShowsTheImageTransferFromItsPacketToItsEnd) {
  const struct {
    const char *what;
    uint32_t command;
    bool by_load;  // the data leaves by GP0 loads, else arrives by GP0 stores
  } rows[] = {{"CPU to VRAM", 0xa0000000, false}, {"VRAM to CPU", 0xc0000000, true}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    machine_reset();
    hwrite(0x04000000, 0x1814);
    // The size word holds the height in its high half and the width in its low half. Four 16-bit
    // pixels fill two words, hence the two rounds of the data loop.
    const uint32_t packet[] = {r.command, 0x00000000, 0x00010004};  // at (0, 0), 4 x 1
    // The status is read before each word is sent, so the bit must still be down when the third,
    // completing word goes out.
    for (uint32_t w : packet) {
      EXPECT_EQ(hex(hread(0x1814)), hex(0x74000000)) << "before the packet is complete";
      hwrite(w, 0x1810);
    }
    for (int i = 0; i < 2; i++) {
      EXPECT_EQ(hex(hread(0x1814)), hex(0x7c000000)) << "pixel pair " << i << " not yet moved";
      // The load itself moves the transfer forward, so its value can be ignored.
      if (r.by_load)
        hread(0x1810);
      else
        hwrite(0x7fff001f, 0x1810);
    }
    // No closing command is sent: moving the second word must itself end the transfer.
    EXPECT_EQ(hex(hread(0x1814)), hex(0x74000000)) << "after the transfer";
  }
}

TEST_F(Hwr, DmaStartsAreNotTracedWithoutTheirBit) {
  debug_flag = 0xff & ~DBG_DMA & ~DBG_GPU;  // the GPU channel's own trace bits are off too
  // The text "DMA Transfer" is common to both channels' start lines, so one search covers both
  // stores.
  std::string out = printed([] {
    hwrite(0, 0x10a8);
    hwrite(0, 0x10e8);
  });
  EXPECT_EQ(out.find("DMA Transfer"), std::string::npos) << out;
}

// ---- CD-ROM byte registers -------------------------------------------------------
TEST_F(Hwr, RequestRegisterReadsZeroAndTwoAlternatelyAsItIsWritten) {
  // Each byte store flips the state between 0 and 2 whatever its value, starting from 0. There is
  // no reset inside the loop, because the sequence itself is under test.
  const uint32_t want[] = {2, 0, 2, 0, 2};
  EXPECT_EQ(hread_byte(0x1803), 0u) << "before any write";
  for (size_t i = 0; i < std::size(want); i++) {
    hwrite_byte(static_cast<uint32_t>(0x5a + i), 0x1803);
    EXPECT_EQ(hread_byte(0x1803), want[i]) << "after write " << i + 1;
    EXPECT_EQ(hread_byte(0x1803), want[i]) << "a read does not toggle, after write " << i + 1;
    EXPECT_EQ(rm_8u(0x1f801803), want[i]) << "through the memory map, after write " << i + 1;
  }
  // Five byte stores have left the state at 2. These wider stores cover the same byte of the page
  // but must not count as writes to the register.
  hwrite_word(0x0303, 0x1802);
  hwrite(0x03030303, 0x1800);
  hwrite(0x03000000, 0x1803);
  EXPECT_EQ(hread_byte(0x1803), 2u) << "halfword and word stores do not toggle";
}

// A byte store to 0x1800 ORs in 0x20. A byte read of 0x1801 returns that byte plus 1, cut to eight
// bits, then clears bit 5. Storing 0x1f leaves 0x3f, so the first read gives 0x40, the bit clears
// back to 0x1f, and the second read gives 0x20.
TEST_F(Hwr, IndexRegisterResponseBitIsRaisedByItsStoreAndClearedByReading0x1801) {
  const struct {
    uint32_t stored;
    uint32_t first, second;  // two reads of 0x1801
    uint32_t index_after;    // the byte at 0x1800 after them
  } rows[] = {{0x00, 0x21, 0x01, 0x00},
              {0x20, 0x21, 0x01, 0x00},
              {0x1f, 0x40, 0x20, 0x1f},
              {0xff, 0x00, 0xe0, 0xdf},
              {0x01, 0x22, 0x02, 0x01}};
  for (const auto &r : rows) {
    SCOPED_TRACE("stored " + hex(r.stored));
    machine_reset();
    HRM[0x1801] = 0x77;  // not what the read answers
    hwrite_byte(r.stored, 0x1800);
    // Looks at the page directly, before any read of 0x1801 can clear the bit.
    EXPECT_EQ(hex(HRM[0x1800]), hex(r.stored | 0x20));
    EXPECT_EQ(hex(hread_byte(0x1801)), hex(r.first));
    EXPECT_EQ(hex(hread_byte(0x1801)), hex(r.second));
    EXPECT_EQ(hex(HRM[0x1800]), hex(r.index_after));
    // The answer is computed from 0x1800, so the byte stored at 0x1801 must stay as it was.
    EXPECT_EQ(hex(HRM[0x1801]), hex(0x77));
  }
}

TEST_F(Hwr, IndexRegisterThroughTheMemoryMap) {
  // Signed and unsigned guest loads share the clearing effect: the store leaves 0x20, the first
  // read gives 0x21 and clears bit 5, and the second gives 0 + 1.
  wm_8(0x00, 0x1f801800);
  EXPECT_EQ(hex(rm_8u(0x1f801801)), hex(0x21));
  EXPECT_EQ(hex(rm_8s(0x1f801801)), hex(0x01));
  wm_8(0xdf, 0x1f801800);  // 0xff after bit 5
  EXPECT_EQ(hex(rm_8s(0x1f801801)), hex(0)) << "0xff + 1 wraps";
  // Bit 5 is now clear, leaving 0xdf; adding 1 gives 0xe0, which the signed load extends.
  EXPECT_EQ(hex(rm_8s(0x1f801801)), hex(0xffffffe0));
  EXPECT_EQ(hex(rm_16u(0x1f801800)), hex(0x00df)) << "halfword reads neither answer nor clear";
  EXPECT_EQ(hex(rm_32u(0x1f801800)), hex(0x000000df));
}

// ---- vblank counter search ---------------------------------------------------------
TEST_F(Hwr, VblankSearchRecognisesTheTwoCodePatterns) {
  // The search joins the low five bits of a lui immediate, shifted by 16, with the signed
  // immediate of the next word. The pattern at P + 0x18 needs lui into S0 and adds 8; the one at P
  // + 4 needs lui into AT and takes precedence when both fit. Dividing by 4 truncates toward zero,
  // and a negative index is refused: -3 / 4 = 0 is accepted, while -4 / 4 = -1 leaves V_Count
  // alone. In the S0 pattern the 8 comes first, so -11 becomes -3 and -12 becomes -4.
  const struct {
    const char *what;
    uint32_t at4, at8, at18, at1c;  // instruction words after the store at P
    int32_t want;
  } rows[] = {
      {"neither pattern", 0, 0, 0, 0, VC_BEFORE},
      {"lui at, then an immediate", MATCH2_4, MATCH2_8, 0, 0, VC_MATCH2},
      {"lui at in KSEG1", lui(AT, 0xa007), MATCH2_8, 0, 0, VC_MATCH2},
      {"only the low five bits of the upper immediate", lui(AT, 0xffe7), MATCH2_8, 0, 0, VC_MATCH2},
      {"any instruction's immediate", MATCH2_4, sw(V0, 0x24, AT), 0, 0, 0x70024 / 4},
      {"a small positive immediate i", lui(AT, 0x8007), lw(V0, 0x0006, AT), 0, 0, ((7 << 16) + 6) / 4},
      {"a negative immediate", MATCH2_4, lw(V0, 0xfff0, AT), 0, 0, (0x70000 - 16) / 4},
      {"the largest counter", lui(AT, 0x801f), lw(V0, 0x7fff, AT), 0, 0, 0x1f7fff / 4},
      {"-3 truncates toward zero", lui(AT, 0x8000), lw(V0, 0xfffd, AT), 0, 0, 0},
      {"-4 would be below RAM: kept", lui(AT, 0x8000), lw(V0, 0xfffc, AT), 0, 0, VC_BEFORE},
      {"-0x8000 would be below RAM: kept", lui(AT, 0x8000), lw(V0, 0x8000, AT), 0, 0, VC_BEFORE},
      {"lui into another register", lui(V0, 0x8007), MATCH2_8, 0, 0, VC_BEFORE},
      {"lui at one word late", 0, lui(AT, 0x8007), 0, 0, VC_BEFORE},
      {"lui s0, then an immediate: 8 bytes on", 0, 0, MATCH1_18, MATCH1_1C, VC_MATCH1},
      {"first pattern truncates", 0, 0, lui(S0, 0x8006), addiu(S0, S0, 1), (0x60001 + 8) / 4},
      {"first pattern, upper bits masked", 0, 0, lui(S0, 0xa006), MATCH1_1C, VC_MATCH1},
      {"first pattern, -8 gives 0", 0, 0, lui(S0, 0x8000), addiu(S0, S0, 0xfff8), 0},
      {"first pattern, -11 truncates toward zero", 0, 0, lui(S0, 0x8000), addiu(S0, S0, 0xfff5), 0},
      {"first pattern, -12 would be below RAM: kept", 0, 0, lui(S0, 0x8000), addiu(S0, S0, 0xfff4),
       VC_BEFORE},
      {"first pattern, the largest counter", 0, 0, lui(S0, 0x801f), addiu(S0, S0, 0x7fff),
       (0x1f7fff + 8) / 4},
      {"lui into s1", 0, 0, lui(S1, 0x8006), MATCH1_1C, VC_BEFORE},
      {"both patterns: the second wins", MATCH2_4, MATCH2_8, MATCH1_18, MATCH1_1C, VC_MATCH2},
      {"both, the second below RAM: the first stands", lui(AT, 0x8000), lw(V0, 0xfffc, AT), MATCH1_18,
       MATCH1_1C, VC_MATCH1},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    machine_reset();
    V_Count = VC_BEFORE;
    // The search reads relative to pc0, which must hold the address of the store that triggers it.
    pc0 = P;
    put_code(P, sw(T0, 0x1114, T1));
    put_code(P + 4, r.at4);
    put_code(P + 8, r.at8);
    put_code(P + 0x18, r.at18);
    put_code(P + 0x1c, r.at1c);
    // These 0x20000 words are the first 512 KiB of RAM, which include the code at offset 0x10000
    // and the counter addresses around 0x60000 and 0x70000.
    std::vector<uint32_t> ram(RAM32, RAM32 + 0x20000);
    std::string out = printed([] { hwrite(0x107, 0x1114); });
    EXPECT_EQ(hex(static_cast<uint32_t>(V_Count)), hex(static_cast<uint32_t>(r.want)));
    EXPECT_EQ(out, "");
    EXPECT_EQ(hex(page_word(0x1114)), hex(0x107));
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(), RAM32)) << "the search changed RAM";
  }
}

// Width, offset and full value must all match. 0x10107 has the right low half and 0x1115 falls in
// the right word, yet neither may start the search.
TEST_F(Hwr, VblankSearchRunsOnlyForAWordStoreOf0x107To0x1114) {
  const struct {
    const char *what;
    Width w;
    uint32_t offset, value;
    bool runs;
  } rows[] = {
      {"word 0x107 at 0x1114", W32, 0x1114, 0x107, true},
      {"word 0x106", W32, 0x1114, 0x106, false},
      {"word 0x10107", W32, 0x1114, 0x10107, false},
      {"word 0x107 at 0x1116", W32, 0x1116, 0x107, false},
      {"word 0x107 at 0x1115", W32, 0x1115, 0x107, false},
      {"word 0x107 at 0x1110", W32, 0x1110, 0x107, false},
      {"word 0x107 at 0x1112", W32, 0x1112, 0x107, false},
      {"halfword 0x107", W16, 0x1114, 0x107, false},
      {"byte 7", W8, 0x1114, 0x07, false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.what) + ", " + access(r.w, r.offset));
    machine_reset();
    V_Count = VC_BEFORE;
    pc0 = P;
    // Only the AT pattern is placed, so a search that runs has VC_MATCH2 as its one possible
    // result.
    put_code(P + 4, MATCH2_4);
    put_code(P + 8, MATCH2_8);
    store(r.w, r.value, r.offset);
    EXPECT_EQ(hex(static_cast<uint32_t>(V_Count)), hex(r.runs ? VC_MATCH2 : VC_BEFORE));
  }
}

TEST_F(Hwr, VblankSearchReadsGuestMemoryThroughTheMemoryMap) {
  // Three views of the same RAM, a mirror 2 MiB higher, then ROM and the 0x1f00 region. put_code
  // fills the host arrays, so finding the pattern shows that the search resolved the guest address
  // itself.
  const uint32_t places[] = {0x80010000, 0xa0010000, 0x00010000, 0x80210000, 0xbfc00100, 0x1f000100};
  for (uint32_t p : places) {
    SCOPED_TRACE("store at " + hex(p));
    machine_reset();
    V_Count = VC_BEFORE;
    pc0 = p;
    put_code(p + 4, MATCH2_4);
    put_code(p + 8, MATCH2_8);
    hwrite(0x107, 0x1114);
    EXPECT_EQ(hex(static_cast<uint32_t>(V_Count)), hex(VC_MATCH2));
  }
}

TEST_F(HwrDeathTest, VblankSearchPastMappedMemoryEndsTheProgram) {
  // 0x00fffff0 + 0x1a = 0x0100000a, the address in the expected message. It is the upper half of
  // the instruction word at pc0 + 0x18, where the S0 pattern's lui opcode sits; the words at pc0 +
  // 4 and pc0 + 8 still lie below 0x01000000.
  pc0 = 0x00fffff0;  // pc0 + 0x1a is the first byte past the lowest RAM window
  EXPECT_QUITS(hwrite(0x107, 0x1114), QUIT_BAD_READ, exactly("0100000a Error in reading short memory!\n"));
}

// Other search tests set pc0 by hand; here the interpreter reaches the store by itself, so pc0
// must still name the store when hwrite runs.
TEST_F(Hwr, VblankSearchTakesTheStoreInstructionsAddress) {
  const uint32_t S = 0x80020008;  // the store
  // The first two instructions build the register base and the value 0x107. The last two are both
  // ordinary code and the AT pattern, sitting 4 and 8 bytes after the store.
  const uint32_t program[] = {
      lui(T1, 0x1f80), ori(T0, 0, 0x107), sw(T0, 0x1114, T1), lui(AT, 0x8007), lw(V0, 0x10, AT),
  };
  for (size_t i = 0; i < std::size(program); i++) put_code(S - 8 + 4 * static_cast<uint32_t>(i), program[i]);
  pc0 = S - 8;
  run_instructions(5);
  // Had the search counted from the instruction after the store, it would have found the lw where
  // it wants the lui, and no match.
  EXPECT_EQ(hex(static_cast<uint32_t>(V_Count)), hex(VC_MATCH2));
  // Five instructions from S - 8 end at S + 12, so the search left the program's flow undisturbed.
  EXPECT_EQ(hex(pc0), hex(S + 12));
}

}  // namespace
