// Guest loads and stores: the memory map, mirrors, alignment, extension,
// unmapped accesses, the pad and vblank-counter hooks, cache isolation.
#include "cpu/memio.h"

#include <cstring>
#include <vector>

#include "testing.h"

namespace {

// Checks which bytes a guest address reaches and what else an access sets off. Tests fill or read
// the host-side stores directly, call one rm_ or wm_ function, then compare a returned value, the
// printed text or a copy of all four stores. The tables below pair addresses with the store and
// offset they stand for, and several tests share them. Rows that change state mostly begin with
// machine_reset(), followed by the settings that the row needs, so the order of those lines
// matters.
class Memio : public Machine {};
using MemioDeathTest = Memio;

enum Store { RAM_S, ROM_S, PAR_S, HRM_S };

// A view of one backing store, not a copy: writes through base change the emulated memory itself.
// The size counts bytes.
struct Area {
  uint8_t *base;
  size_t size;
  const char *name;
};

// The default branch serves HRM_S, so a new Store value needs its own case here, and the loops
// that run to 4 must grow with it.
Area area(Store s) {
  switch (s) {
    case RAM_S: return {RAM, sizeof RAM32, "RAM"};  // includes the spare word
    case ROM_S: return {ROM, sizeof ROM32, "ROM"};
    case PAR_S: return {PAR, sizeof PAR32, "PAR"};
    default: return {HRM, sizeof HRM32, "HRM"};
  }
}

// A copy of all four backing stores.
struct Memory {
  std::vector<uint8_t> bytes[4];
};

// Copies the bytes straight from the arrays, so no guest read runs and no hook can alter what is
// being recorded.
Memory snapshot() {
  Memory m;
  for (int s = 0; s < 4; s++) {
    Area a = area(static_cast<Store>(s));
    m.bytes[s].assign(a.base, a.base + a.size);
  }
  return m;
}

// "" when equal, else the first differing byte as "RAM+0x10: was 0x00, now 0x12".
std::string difference(const Memory &want, const Memory &got) {
  // Both copies get their lengths from area(), so an index that fits want also fits got. The
  // search goes in Store order and then by rising offset, and stops at the first mismatch.
  for (int s = 0; s < 4; s++)
    for (size_t i = 0; i < want.bytes[s].size(); i++)
      if (want.bytes[s][i] != got.bytes[s][i]) {
        char text[96];
        snprintf(text, sizeof text, "%s+0x%zx: expected 0x%2.2x, found 0x%2.2x",
                 area(static_cast<Store>(s)).name, i, want.bytes[s][i], got.bytes[s][i]);
        return text;
      }
  return "";
}

// Goes around the guest store path, so cache isolation and unmapped checks play no part. The
// offset is in bytes and the value lands in host byte order, which the tests take to be
// little-endian.
void put_word(Store s, uint32_t offset, uint32_t value) { memcpy(area(s).base + offset, &value, 4); }
uint32_t get_word(Store s, uint32_t offset) {
  uint32_t v;
  memcpy(&v, area(s).base + offset, 4);
  return v;
}

// Pairs a read with its name so that a table can mix widths and a failed row can say which one it
// used. The signed reads share this signature because they return the extended value as a
// uint32_t.
struct Read {
  uint32_t (*fn)(uint32_t);
  const char *name;
};
const Read rm_8u_r{rm_8u, "rm_8u"}, rm_8s_r{rm_8s, "rm_8s"}, rm_16u_r{rm_16u, "rm_16u"},
    rm_16s_r{rm_16s, "rm_16s"}, rm_32u_r{rm_32u, "rm_32u"};

// The value comes first and the address second in fn, the reverse of what many store functions do.
// The width in bytes tells a test how many bytes of its expected copy to change.
struct Write {
  void (*fn)(uint32_t, uint32_t);
  int width;
  const char *name;
};
const Write writes[] = {{wm_8, 1, "wm_8"}, {wm_16, 2, "wm_16"}, {wm_32, 4, "wm_32"}};

// Guest address -> the store and offset it decodes to. The hardware rows use
// scratchpad offsets, which the register page keeps as plain memory.
struct MapRow {
  uint32_t addr;
  Store store;
  uint32_t offset;
};
// RAM repeats every 0x200000 bytes, so 0x80fffff0 keeps its low 21 bits and gives 0x1ffff0. ROM
// repeats every 0x80000 bytes under top byte 0xbf, so 0xbf7ffffc gives 0x7fffc. Each offset is a
// multiple of four, which leaves room for the tests to add up to 3.
const MapRow map_rows[] = {
    {0x00000010, RAM_S, 0x10},     {0x80000010, RAM_S, 0x10},   {0xa0000010, RAM_S, 0x10},
    {0x00200010, RAM_S, 0x10},     {0x80200010, RAM_S, 0x10},   {0xa0200010, RAM_S, 0x10},
    {0x80fffff0, RAM_S, 0x1ffff0}, {0x00200000, RAM_S, 0x0},    {0x801ffffc, RAM_S, 0x1ffffc},
    {0xa0e00000, RAM_S, 0x0},      {0xbfc00000, ROM_S, 0x0},    {0xbf000000, ROM_S, 0x0},
    {0xbfc80000, ROM_S, 0x0},      {0xbfc01234, ROM_S, 0x1234}, {0xbf7ffffc, ROM_S, 0x7fffc},
    {0xbffffffc, ROM_S, 0x7fffc},  {0xbfc01810, ROM_S, 0x1810}, {0xbf801810, ROM_S, 0x1810},
    {0x1f000000, PAR_S, 0x0},      {0x1f000124, PAR_S, 0x124},  {0x1f00fffc, PAR_S, 0xfffc},
    {0x1f800000, HRM_S, 0x0},      {0x1f800124, HRM_S, 0x124},  {0x1f8003fc, HRM_S, 0x3fc},
};

// Several entries sit right at an edge: 0x1f010000 follows the last PAR byte, 0x1f7ffffc is the
// word below the register page, 0x1f810000 follows that page, and 0x01000000 follows the last RAM
// mirror. Moving a boundary in the decoder should make one of these fail.
const uint32_t unmapped[] = {0x9f000010, 0x1f010000, 0x1f7ffffc, 0x1f810000, 0x1fc00000,
                             0x01000000, 0x81000000, 0xa1000000, 0xbe000000, 0xfffe0130};

TEST_F(Memio, ReadsDecodeTheMemoryMap) {
  for (const MapRow &r : map_rows) {
    SCOPED_TRACE("address " + hex(r.addr));
    machine_reset();
    Area a = area(r.store);
    // The filler makes a wrong offset within the right store visible, since such a read returns
    // 0x5a bytes. It must come before put_word, which it would otherwise overwrite.
    memset(a.base, 0x5a, a.size);
    put_word(r.store, r.offset, 0x8c7b6a59);  // bytes 59 6a 7b 8c
    EXPECT_EQ(hex(rm_32u(r.addr)), hex(0x8c7b6a59));
    EXPECT_EQ(hex(rm_16u(r.addr)), hex(0x6a59));
    // The halfword at +2 is the upper half of the word because the lower address holds the lower
    // bytes.
    EXPECT_EQ(hex(rm_16u(r.addr + 2)), hex(0x8c7b));
    EXPECT_EQ(hex(rm_8u(r.addr)), hex(0x59));
    EXPECT_EQ(hex(rm_8u(r.addr + 1)), hex(0x6a));
    EXPECT_EQ(hex(rm_8u(r.addr + 3)), hex(0x8c));
    EXPECT_EQ(hex(peek_32(r.addr)), hex(0x8c7b6a59));
  }
}

TEST_F(Memio, WritesDecodeTheMemoryMapAndStoreOnlyTheirWidth) {
  for (const MapRow &r : map_rows)
    for (const Write &w : writes) {
      SCOPED_TRACE(std::string(w.name) + " at " + hex(r.addr));
      // The reset sits in the inner loop because the three widths write the same leading bytes.
      // Without it, a wm_16 that did nothing could pass on what wm_8 had left behind.
      machine_reset();
      Memory want = snapshot();
      const uint8_t value[4] = {0x59, 0x6a, 0x7b, 0x8c};
      // Edits the expected copy, not the memory. For wm_16 this sets 59 6a and leaves the next two
      // bytes as they were, so a store that is too wide shows up as a difference.
      for (int i = 0; i < w.width; i++) want.bytes[r.store][r.offset + i] = value[i];
      w.fn(0x8c7b6a59, r.addr);
      EXPECT_EQ(difference(want, snapshot()), "");
    }
}

// Both addresses end in 0x1810, so the top byte alone has to separate them. Different values in
// the two stores show that neither write reached the other one.
TEST_F(Memio, BiosRangeWithRegisterOffsetIsRomNotHardware) {
  wm_32(0x00a1b2c3, 0xbfc01810);  // GP0's offset, but under top byte 0xbf
  EXPECT_EQ(hex(ROM32[0x1810 / 4]), hex(0x00a1b2c3));
  EXPECT_EQ(hex(HRM32[0x1810 / 4]), hex(0));
  wm_32(0x00d4e5f6, 0x1f801810);  // the register page itself: the handler stores it
  EXPECT_EQ(hex(HRM32[0x1810 / 4]), hex(0x00d4e5f6));
  EXPECT_EQ(hex(ROM32[0x1810 / 4]), hex(0x00a1b2c3));
  // 0xbf801810 masked to the ROM size is 0x1810 again, so it reads back the first value and not
  // the one in the register page.
  EXPECT_EQ(hex(rm_32u(0xbf801810)), hex(0x00a1b2c3));
}

// Halfwords and words use the aligned element containing the address.
TEST_F(Memio, UnalignedAccessesUseTheContainingElement) {
  const struct {
    uint32_t base;
    Store store;
    uint32_t offset;
  } rows[] = {{0x80000100, RAM_S, 0x100},
              {0xbfc00100, ROM_S, 0x100},
              {0x1f000100, PAR_S, 0x100},
              {0x1f800100, HRM_S, 0x100}};
  for (const auto &r : rows) {
    SCOPED_TRACE("element at " + hex(r.base));
    machine_reset();
    put_word(r.store, r.offset, 0x44332211);
    for (uint32_t k = 0; k < 4; k++)
      EXPECT_EQ(hex(rm_32u(r.base + k)), hex(0x44332211)) << "word read at +" << k;
    // A halfword address loses its low bit: +1 falls back to +0 and gives 0x2211, while +3 falls
    // back to +2 and gives 0x4433.
    EXPECT_EQ(hex(rm_16u(r.base + 1)), hex(0x2211));
    EXPECT_EQ(hex(rm_16u(r.base + 3)), hex(0x4433));
    EXPECT_EQ(hex(rm_16s(r.base + 3)), hex(0x4433));

    wm_32(0xa1b2c3d4, r.base + 3);
    EXPECT_EQ(hex(get_word(r.store, r.offset)), hex(0xa1b2c3d4));
    // The following word must stay zero, which rules out a store that spills over from +3 into its
    // neighbour.
    EXPECT_EQ(hex(get_word(r.store, r.offset + 4)), hex(0));
    // The stores build on one another without a reset. The low half of 0xa1b2c3d4 is replaced
    // first, giving 0xa1b2eeff, and then the high half, giving 0x7788eeff.
    wm_16(0xeeff, r.base + 1);
    EXPECT_EQ(hex(get_word(r.store, r.offset)), hex(0xa1b2eeff));
    wm_16(0x7788, r.base + 3);
    EXPECT_EQ(hex(get_word(r.store, r.offset)), hex(0x7788eeff));
  }
}

TEST_F(Memio, ExtensionOfEachReadWidth) {
  const struct {
    uint32_t addr;
    Store store;
    uint32_t offset;
  } places[] = {{0x80000200, RAM_S, 0x200},
                {0xbfc00200, ROM_S, 0x200},
                {0x1f000200, PAR_S, 0x200},
                {0x1f800200, HRM_S, 0x200}};
  const struct {
    uint8_t byte;
    // The expected results of the zero-extending and the sign-extending read. The two differ once
    // the top bit is set, as with 0x80, which gives 0x80 and 0xffffff80.
    uint32_t u, s;
  } bytes[] = {{0x00, 0x00, 0x00}, {0x7f, 0x7f, 0x7f}, {0x80, 0x80, 0xffffff80}, {0xff, 0xff, 0xffffffff}};
  const struct {
    uint16_t half;
    uint32_t u, s;
  } halves[] = {{0x0000, 0x0000, 0x0000},
                {0x7fff, 0x7fff, 0x7fff},
                {0x8000, 0x8000, 0xffff8000},
                {0xffff, 0xffff, 0xffffffff},
                {0x8001, 0x8001, 0xffff8001}};
  for (const auto &p : places) {
    SCOPED_TRACE("at " + hex(p.addr));
    for (const auto &b : bytes) {
      machine_reset();
      area(p.store).base[p.offset + 1] = b.byte;
      EXPECT_EQ(hex(rm_8u(p.addr + 1)), hex(b.u)) << "byte " << hex(b.byte);
      EXPECT_EQ(hex(rm_8s(p.addr + 1)), hex(b.s)) << "byte " << hex(b.byte);
    }
    for (const auto &h : halves) {
      machine_reset();
      // The half under test goes in the upper position with 0x1234 below it. For 0x8000 the word
      // is 0x80001234, so a read of the wrong half, or of the whole word, cannot give the expected
      // result.
      put_word(p.store, p.offset, static_cast<uint32_t>(h.half) << 16 | 0x1234);
      EXPECT_EQ(hex(rm_16u(p.addr + 2)), hex(h.u)) << "halfword " << hex(h.half);
      EXPECT_EQ(hex(rm_16s(p.addr + 2)), hex(h.s)) << "halfword " << hex(h.half);
      EXPECT_EQ(hex(rm_16s(p.addr)), hex(0x1234));
    }
  }
}

// The suite name ends in DeathTest, and googletest runs such suites ahead of the others. The quit
// message names the width, so each read function needs its own text.
TEST_F(MemioDeathTest, UnmappedReadsQuitWithTheirWidthsMessage) {
  const struct {
    Read read;
    const char *message;
  } widths[] = {{rm_8u_r, " Error in reading byte memory!\n"},
                {rm_8s_r, " Error in reading sbyte memory!\n"},
                {rm_16u_r, " Error in reading short memory!\n"},
                {rm_16s_r, " Error in reading sshort memory!\n"},
                {rm_32u_r, " Error in reading memory!\n"}};
  for (uint32_t addr : unmapped)
    for (const auto &w : widths) {
      SCOPED_TRACE(std::string(w.read.name) + " at " + hex(addr));
      char message[64];
      // The precision of 8 keeps leading zeros, so 0x01000000 prints as 01000000. The longest
      // result is 41 characters, which fits the buffer.
      snprintf(message, sizeof message, "%8.8x%s", addr, w.message);
      EXPECT_QUITS(w.read.fn(addr), QUIT_BAD_READ, exactly(message));
    }
}

// Unlike an unmapped read, an unmapped store neither quits nor prints. It is dropped and the
// caller carries on.
TEST_F(Memio, UnmappedWritesChangeNothing) {
  for (uint32_t addr : unmapped)
    for (const Write &w : writes) {
      SCOPED_TRACE(std::string(w.name) + " at " + hex(addr));
      machine_reset();
      Memory before = snapshot();
      std::string out = printed([&] { w.fn(0xffffffff, addr); });
      EXPECT_EQ(out, "");
      EXPECT_EQ(difference(before, snapshot()), "");
    }
}

// get_pad_buf writes the released-buttons word 0xffffffff at pad_buf once a
// display mode is set, so a different word there shows whether the hook ran.
TEST_F(Memio, PadHookFiresExactlyOnTheWatchedOffsets) {
  const struct {
    Read read;
    uint32_t addr;
    bool fires;
  } rows[] = {
      {rm_8u_r, 0x80001000, true},
      {rm_8u_r, 0x80001001, true},
      {rm_8u_r, 0x80001002, true},
      {rm_8u_r, 0x80001003, true},
      {rm_8u_r, 0x80001004, false},
      {rm_8u_r, 0x80000fff, false},
      {rm_16u_r, 0x80001000, true},
      {rm_16u_r, 0x80001002, true},
      {rm_16u_r, 0x80001001, false},
      {rm_16u_r, 0x80001003, false},
      {rm_16u_r, 0x80001004, false},
      {rm_16u_r, 0x80000ffe, false},
      {rm_32u_r, 0x80001000, true},
      {rm_32u_r, 0x80001001, false},
      {rm_32u_r, 0x80001004, false},
      {rm_32u_r, 0x80000ffc, false},
      {rm_8s_r, 0x80001000, false},
      {rm_8s_r, 0x80001003, false},
      {rm_16s_r, 0x80001000, false},
      {rm_16s_r, 0x80001002, false},
      // only the low 21 bits are compared, whatever the region
      {rm_32u_r, 0x00001000, true},
      {rm_32u_r, 0xa0001000, true},
      {rm_32u_r, 0x80201000, true},
      {rm_32u_r, 0xbfc01000, true},
      {rm_8u_r, 0xbfc01003, true},
      {rm_16u_r, 0xbfc01002, true},
      {rm_32u_r, 0x1f001000, true},
      {rm_32u_r, 0x1f801000, true},
      {rm_32u_r, 0xbfc01004, false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.read.name) + " at " + hex(r.addr));
    machine_reset();
    // A byte offset into RAM, compared with the low 21 bits of the address. 0xbfc01000 and
    // 0x1f801000 both reduce to 0x1000 and therefore match.
    pad_buf = 0x1000;
    // Zero counts as a mode that has been set. Without this line the hook could run and leave no
    // mark, and the firing rows would fail.
    screen_mode = 0;
    RAM32[0x1000 / 4] = 0x12345678;
    r.read.fn(r.addr);
    // The check looks at RAM even when the read goes to ROM, PAR or the register page, because the
    // hook writes to RAM at pad_buf whatever store was addressed.
    EXPECT_EQ(hex(RAM32[0x1000 / 4]), hex(r.fires ? 0xffffffff : 0x12345678));
  }
}

TEST_F(Memio, NoHookFiresWithTheStartSentinels) {
  // pad_buf and V_Count both 0x200000: no masked address equals them.
  screen_mode = 0;
  cacamode = 1;
  // Masking 0x200000 to 21 bits would give 0, so a hook that also masked its watched offset would
  // match address 0x80000000. This value makes an overwrite of the first word visible.
  RAM32[0] = 0x12345678;
  Memory before = snapshot();
  const uint32_t addrs[] = {0x80000000, 0x00200000, 0x801ffffc, 0x801fffff,
                            0xa01ffffe, 0xbfc00000, 0x1f000000, 0x1f800000};
  for (uint32_t a : addrs) {
    rm_8u(a);
    // Clearing the low bits gives the wider reads an address at which a hook can match, since
    // those hooks do not fire on unaligned addresses.
    rm_16u(a & ~1u);
    rm_32u(a & ~3u);
  }
  EXPECT_EQ(difference(before, snapshot()), "");
}

TEST_F(Memio, CacamodeCounterAdvancesOnWordReadsOnly) {
  const struct {
    Read read;
    uint32_t addr;
    uint32_t mode;
    // Both values are for the word in RAM and not for what the reads return. The start value
    // 0xffffffff wraps to 0 on the first read and reaches 1 on the second.
    uint32_t start, after_two;  // the counter word
  } rows[] = {
      {rm_32u_r, 0x80079d9c, 1, 41, 43}, {rm_32u_r, 0x00079d9c, 1, 41, 43},
      {rm_32u_r, 0xa0079d9c, 1, 41, 43}, {rm_32u_r, 0x80279d9c, 1, 41, 43},
      {rm_32u_r, 0xbfc79d9c, 1, 41, 43}, {rm_32u_r, 0x80079d9c, 1, 0xffffffff, 1},
      {rm_32u_r, 0x80079d9c, 0, 41, 41}, {rm_32u_r, 0x80079d9d, 1, 41, 41},
      {rm_32u_r, 0x80079da0, 1, 41, 41}, {rm_32u_r, 0x80079d98, 1, 41, 41},
      {rm_16u_r, 0x80079d9c, 1, 41, 41}, {rm_16s_r, 0x80079d9c, 1, 41, 41},
      {rm_8u_r, 0x80079d9c, 1, 41, 41},  {rm_8s_r, 0x80079d9c, 1, 41, 41},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.read.name) + " at " + hex(r.addr) + " cacamode " + std::to_string(r.mode));
    machine_reset();
    cacamode = r.mode;
    // V_Count is a word index, while the table holds byte addresses: 0x1e767 * 4 = 0x79d9c. Mixing
    // up the two units would watch the wrong place.
    V_Count = 0x1e767;
    RAM32[0x1e767] = r.start;
    r.read.fn(r.addr);
    r.read.fn(r.addr);
    EXPECT_EQ(hex(RAM32[0x1e767]), hex(r.after_two));
  }
}

// The counter is raised before the word is loaded, so starting from 100 the first read already
// returns 101. The halfword read at the end sees 102 and does not move it.
TEST_F(Memio, CacamodeWordReadsReturnTheAdvancedValue) {
  cacamode = 1;
  V_Count = 0x1e767;
  RAM32[0x1e767] = 100;
  uint32_t first = rm_32u(0x80079d9c);
  uint32_t second = rm_32u(0x80079d9c);
  EXPECT_EQ(first, 101u);
  EXPECT_EQ(second, 102u);
  EXPECT_EQ(rm_16u(0x80079d9c), 102u);
}

// The deciding bit is bit 16 of cp0[12]. The modes 0xffffffff and 0xfffeffff differ in that bit
// alone, which shows that the other status bits have no say.
TEST_F(Memio, IsolatedCacheDropsRamAndRomStoresOnly) {
  const struct {
    uint32_t addr;
    Store store;
    uint32_t offset;
    bool isolated_store_lands;
  } rows[] = {{0x80000400, RAM_S, 0x400, false}, {0x00000400, RAM_S, 0x400, false},
              {0xa0000400, RAM_S, 0x400, false}, {0xbfc00400, ROM_S, 0x400, false},
              {0x1f000400, PAR_S, 0x400, true},  {0x1f800100, HRM_S, 0x100, true}};
  const struct {
    uint32_t status;
    bool isolated;
  } modes[] = {{0x00010000, true}, {0xffffffff, true}, {0xfffeffff, false}, {0x00000000, false}};
  for (const auto &m : modes)
    for (const auto &r : rows)
      for (const Write &w : writes) {
        SCOPED_TRACE(std::string(w.name) + " at " + hex(r.addr) + " status " + hex(m.status));
        machine_reset();
        cp0[12] = m.status;
        Memory want = snapshot();
        // A store is expected when the cache is not isolated or when the address lies outside RAM
        // and ROM. Otherwise the copy stays as taken and the test demands that nothing changed.
        if (!m.isolated || r.isolated_store_lands)
          for (int i = 0; i < w.width; i++) want.bytes[r.store][r.offset + i] = 0x5a;
        w.fn(0x5a5a5a5a, r.addr);
        EXPECT_EQ(difference(want, snapshot()), "");
      }
}

TEST_F(Memio, IsolatedCacheStillReachesTheGpuPort) {
  cp0[12] = 0x10000;
  wm_32(0x00123456, 0x1f801810);  // GP0: stored in the page, then handed on
  EXPECT_EQ(hex(HRM32[0x1810 / 4]), hex(0x00123456));
  // The same value and the same low offset, now in RAM: this store is dropped under isolation
  // although the one to the port went through.
  wm_32(0x00123456, 0x80001810);
  EXPECT_EQ(hex(RAM32[0x1810 / 4]), hex(0));
}

// Both hooks are armed on purpose, and the peeks go to the very addresses that would trigger guest
// reads. Asking for the counter twice must give 7 both times.
TEST_F(Memio, PeekHasNoSideEffects) {
  pad_buf = 0x1000;
  screen_mode = 0;
  cacamode = 1;
  V_Count = 0x1e767;
  RAM32[0x1000 / 4] = 0x12345678;
  RAM32[0x1e767] = 7;
  Memory before = snapshot();
  EXPECT_EQ(hex(peek_32(0x80001000)), hex(0x12345678));
  EXPECT_EQ(hex(peek_32(0xbfc01000)), hex(0));
  EXPECT_EQ(hex(peek_32(0x80079d9c)), hex(7));
  EXPECT_EQ(hex(peek_32(0x80079d9c)), hex(7));
  std::vector<uint32_t> seen;
  // With every trace flag on, a peek that shared the tracing of guest reads would be caught
  // printing.
  debug_flag = 0xffffffff;
  // The values are gathered inside the capture and checked after it. An unmapped peek gives 0,
  // where a guest read of the same address would quit.
  std::string out = printed([&] {
    for (uint32_t a : unmapped) seen.push_back(peek_32(a));
  });
  EXPECT_EQ(out, "");
  for (size_t i = 0; i < seen.size(); i++) EXPECT_EQ(hex(seen[i]), hex(0)) << "unmapped " << hex(unmapped[i]);
  EXPECT_EQ(difference(before, snapshot()), "");
}

// The trace needs three things together: the unsigned byte read, an address in the register page,
// and DBG_BYTE set. The value has two digits, so 0x05 prints as 05.
TEST_F(Memio, ByteReadsOfThePagePrintTheirValueUnderTheByteTrace) {
  HRM[0x2000] = 0x5a;
  HRM[0x2001] = 0x05;
  RAM[0] = 0x77;
  const struct {
    Read read;
    uint32_t addr;
    uint32_t flags;
    const char *out;
  } rows[] = {{rm_8u_r, 0x1f802000, DBG_BYTE, "----> 5a \n"},
              {rm_8u_r, 0x1f802001, DBG_BYTE, "----> 05 \n"},
              {rm_8u_r, 0x1f802000, 0, ""},
              {rm_8u_r, 0x1f802000, ~DBG_BYTE, ""},
              {rm_8s_r, 0x1f802000, DBG_BYTE, ""},
              {rm_8u_r, 0x80000000, DBG_BYTE, ""},
              {rm_8u_r, 0xbfc00000, DBG_BYTE, ""}};
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.read.name) + " at " + hex(r.addr) + " flags " + hex(r.flags));
    debug_flag = r.flags;
    EXPECT_EQ(printed([&] { r.read.fn(r.addr); }), r.out);
  }
}

}  // namespace

// The debugger's bytes: peek_8 reads each mapped address as stored, hooks
// and all left alone; poke_8 writes where the CPU's stores would land, even
// with the cache isolated, but not the hardware registers. Unmapped
// addresses are refused by both, with nothing changed.
TEST_F(Memio, DebuggerBytesFollowTheMapWithoutSideEffects) {
  for (const MapRow &r : map_rows) {
    SCOPED_TRACE("address " + hex(r.addr));
    machine_reset();
    cp0[12] = 0x10000;  // isolated
    pad_buf = 0x10;     // the RAM rows' offset: a guest read would fill it
    cacamode = 1;
    // Aims the counter at the same word as pad_buf, turned from a byte offset into a word index,
    // so one RAM address would set off both hooks on a guest read.
    V_Count = 0x10 / 4;
    put_word(r.store, r.offset, 0x8c7b6a59);
    uint8_t b = 0;
    Memory before = snapshot();
    ASSERT_TRUE(peek_8(r.addr + 1, &b));
    EXPECT_EQ(hex(b), hex(0x6a));
    EXPECT_EQ(difference(before, snapshot()), "");
    ASSERT_TRUE(poke_8(r.addr + 2, 0xa5));
    // The byte at +2 is bits 16-23 of the word, so 0x8c7b6a59 becomes 0x8ca56a59. For the RAM and
    // ROM rows this also shows that isolation does not stop a poke.
    EXPECT_EQ(hex(get_word(r.store, r.offset)), hex(0x8ca56a59));
  }
  machine_reset();
  Memory before = snapshot();
  for (uint32_t a : unmapped) {
    uint8_t b = 0x33;
    EXPECT_FALSE(peek_8(a, &b)) << hex(a);
    // A refused peek returns false and leaves the caller's byte as it was, so callers must test
    // the result before they use the byte.
    EXPECT_EQ(b, 0x33) << hex(a);
    EXPECT_FALSE(poke_8(a, 0x44)) << hex(a);
  }
  // 0x1f800400 is the first address past the scratchpad, whose last word at 0x1f8003fc is among
  // the rows that accept a poke.
  for (uint32_t a :
       {0x1f801070u, 0x1f801810u, 0x1f800400u, 0x1f80fffcu}) {  // registers: read as stored, not written
    HRM[a & 0xffff] = 0x77;
    before = snapshot();
    uint8_t b = 0;
    EXPECT_TRUE(peek_8(a, &b)) << hex(a);
    EXPECT_EQ(hex(b), hex(0x77));
    EXPECT_FALSE(poke_8(a, 0x44)) << hex(a);
    EXPECT_EQ(difference(before, snapshot()), "") << hex(a);
  }
}
