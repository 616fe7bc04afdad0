// The GDB stub's packets on the machine's state, without a connection: the
// register numbers of its target description, and what a resume or a
// breakpoint packet leaves.
#include "driver/gdb.h"

#include "testing.h"

namespace {

class Gdb : public Machine {
 protected:
  void TearDown() override { gdb_clear_breakpoints(); }
};

std::string le(uint32_t v) {
  char b[9];
  snprintf(b, sizeof b, "%02x%02x%02x%02x", v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, v >> 24);
  return b;
}

std::string handle(const std::string &p) {
  char action;
  return gdb_handle(p, &action);
}

// GDB's register number -> the machine's register (nullptr: the FPU's, always 0).
uint32_t *machine_register(int n) {
  if (n < 32) return &gpr[n];
  switch (n) {
    case 32: return &cp0[12];
    case 33: return &LO;
    case 34: return &HI;
    case 35: return &cp0[8];
    case 36: return &cp0[13];
    case 37: return &pc0;
    default: return nullptr;
  }
}

// Each register its own value: p reads it, g has it at 8 * n, P writes it
// there and nowhere else.
TEST_F(Gdb, RegisterNumbersFollowTheTargetDescription) {
  for (int n = 0; n < 38; n++)
    if (n) *machine_register(n) = 0x01020300u + static_cast<uint32_t>(n);
  std::string all = handle("g");
  ASSERT_EQ(all.size(), 72u * 8);
  for (int n = 0; n < 72; n++) {
    SCOPED_TRACE("register " + std::to_string(n));
    uint32_t want = n && n < 38 ? 0x01020300u + static_cast<uint32_t>(n) : 0;
    char num[8];
    snprintf(num, sizeof num, "%x", n);
    EXPECT_EQ(handle(std::string("p") + num), le(want));
    EXPECT_EQ(all.substr(8 * n, 8), le(want));
  }
  for (int n = 1; n < 38; n++) {
    SCOPED_TRACE("register " + std::to_string(n));
    char packet[32];
    snprintf(packet, sizeof packet, "P%x=%s", n, le(0xcafe0000u + static_cast<uint32_t>(n)).c_str());
    ASSERT_EQ(handle(packet), "OK");
    for (int m = 1; m < 38; m++)
      EXPECT_EQ(*machine_register(m), (m == n ? 0xcafe0000u : 0x01020300u) + static_cast<uint32_t>(m)) << m;
    *machine_register(n) = 0x01020300u + static_cast<uint32_t>(n);
  }
}

// A new pc drops the pending jump; the same pc written again keeps it.
TEST_F(Gdb, WritingThePcDropsAPendingJump) {
  pc0 = 0x80010004;
  nc = 1;
  nb = 0x80010100;
  EXPECT_EQ(handle("P25=" + le(0x80010004)), "OK");
  EXPECT_EQ(nc, 1u);
  EXPECT_EQ(handle("P25=" + le(0x80010200)), "OK");
  EXPECT_EQ(pc0, 0x80010200u);
  EXPECT_EQ(nc, 0u);
  EXPECT_EQ(na, 0u);
}

// c, s, their signal forms and vCont say which resume they are, and an
// address given moves pc; D and k say what they end.
TEST_F(Gdb, ResumePackets) {
  struct Row {
    const char *packet;
    char action;
    uint32_t pc;
  };
  const Row rows[] = {
      {"c", 'c', 0x80010000},         {"s", 's', 0x80010000},         {"c80010040", 'c', 0x80010040},
      {"s80010080", 's', 0x80010080}, {"C05", 'c', 0x80010000},       {"S02;80010010", 's', 0x80010010},
      {"vCont;c", 'c', 0x80010000},   {"vCont;s:1", 's', 0x80010000}, {"vCont;S05:1;c", 's', 0x80010000},
      {"D", 'D', 0x80010000},         {"k", 'k', 0x80010000},         {"vCont;t", 0, 0x80010000},
      {"c8001zz", 0, 0x80010000},     {"?", 0, 0x80010000},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.packet);
    pc0 = 0x80010000;
    char action = 'x';
    gdb_handle(r.packet, &action);
    EXPECT_EQ(action, r.action);
    EXPECT_EQ(pc0, r.pc);
  }
}

// Z0 and Z1 set the same breakpoint, z0 and z1 take it away; a removal of
// none is no error; beyond the table's size, E01.
TEST_F(Gdb, Breakpoints) {
  EXPECT_EQ(handle("Z0,80010000,4"), "OK");
  EXPECT_EQ(handle("Z1,80010008,4"), "OK");
  EXPECT_TRUE(gdb_breakpoint_at(0x80010000));
  EXPECT_TRUE(gdb_breakpoint_at(0x80010008));
  EXPECT_FALSE(gdb_breakpoint_at(0x80010004));
  EXPECT_EQ(handle("z1,80010000,4"), "OK");
  EXPECT_FALSE(gdb_breakpoint_at(0x80010000));
  EXPECT_EQ(handle("z0,80010000,4"), "OK");
  EXPECT_EQ(handle("Z0,80010008,4"), "OK");  // twice: still one
  EXPECT_EQ(handle("z0,80010008,4"), "OK");
  EXPECT_FALSE(gdb_breakpoint_at(0x80010008));
  char packet[32];
  for (uint32_t k = 0; k < GDB_MAX_BREAKPOINTS; k++) {
    snprintf(packet, sizeof packet, "Z0,%x,4", 0x80020000 + 4 * k);
    ASSERT_EQ(handle(packet), "OK") << k;
  }
  EXPECT_EQ(handle("Z0,80030000,4"), "E01");
  EXPECT_FALSE(gdb_breakpoint_at(0x80030000));
  EXPECT_EQ(handle("Z0,80020000,4"), "OK");  // one already set
  EXPECT_TRUE(gdb_breakpoint_at(0x80020000 + 4 * (GDB_MAX_BREAKPOINTS - 1)));
}

// The access of each load and store, from its base register and offset;
// none for the other instructions.
TEST_F(Gdb, AccessOfAnInstruction) {
  struct Row {
    uint32_t op;
    int kind;
    uint32_t addr, len;
  };
  const Row rows[] = {
      {0x20, 'r', 0x80010006, 1},
      {0x24, 'r', 0x80010006, 1},
      {0x21, 'r', 0x80010006, 2},
      {0x25, 'r', 0x80010006, 2},
      {0x23, 'r', 0x80010006, 4},
      {0x32, 'r', 0x80010006, 4},
      {0x22, 'r', 0x80010004, 4},
      {0x26, 'r', 0x80010004, 4},
      {0x28, 'w', 0x80010006, 1},
      {0x29, 'w', 0x80010006, 2},
      {0x2b, 'w', 0x80010006, 4},
      {0x3a, 'w', 0x80010006, 4},
      {0x2a, 'w', 0x80010004, 4},
      {0x2e, 'w', 0x80010004, 4},
      {0x09, 0, 0, 0},
      {0x0f, 0, 0, 0},
      {0x02, 0, 0, 0},
      {0x12, 0, 0, 0},
  };
  gpr[4] = 0x80010008;
  for (const Row &r : rows) {
    SCOPED_TRACE("op " + std::to_string(r.op));
    uint32_t w = r.op << 26 | 4u << 21 | 5u << 16 | 0xfffe;  // -2(r4)
    uint32_t addr = 0, len = 0;
    EXPECT_EQ(gdb_access(w, &addr, &len), r.kind);
    if (!r.kind) continue;
    EXPECT_EQ(addr, r.addr);
    EXPECT_EQ(len, r.len);
  }
}

// A watchpoint is hit by the accesses of its kind that overlap its bytes,
// through any of RAM's mirrors.
TEST_F(Gdb, WatchpointHits) {
  struct Row {
    const char *watch;  // the Z packet
    uint32_t op;        // of the instruction at pc0, on 0(r4)
    uint32_t base;      // r4
    const char *hit;
  };
  const Row rows[] = {
      {"Z2,80020000,4", 0x2b, 0x80020000, "watch"},  {"Z2,80020000,4", 0x23, 0x80020000, nullptr},
      {"Z3,80020000,4", 0x23, 0x80020000, "rwatch"}, {"Z3,80020000,4", 0x2b, 0x80020000, nullptr},
      {"Z4,80020000,4", 0x2b, 0x80020000, "awatch"}, {"Z4,80020000,4", 0x20, 0x80020003, "awatch"},
      {"Z2,80020000,4", 0x28, 0x80020004, nullptr},  {"Z2,80020000,4", 0x28, 0x8001ffff, nullptr},
      {"Z2,80020002,1", 0x29, 0x80020002, "watch"},  {"Z2,80020002,1", 0x29, 0x80020000, nullptr},
      {"Z2,80020000,4", 0x2b, 0xa0020000, "watch"},  {"Z2,a0020000,4", 0x2b, 0x00220000, "watch"},
      {"Z2,80020000,4", 0x2b, 0x1f800000, nullptr},  {"Z2,1f800010,4", 0x2b, 0x1f800010, "watch"},
      {"Z2,80020000,4", 0x09, 0x80020000, nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.watch) + " op " + std::to_string(r.op) + " at " + std::to_string(r.base));
    gdb_clear_breakpoints();
    ASSERT_EQ(handle(r.watch), "OK");
    pc0 = 0x80010000;
    gpr[4] = r.base;
    RAM32[0x10000 / 4] = r.op << 26 | 4u << 21 | 5u << 16;
    uint32_t watched = 0;
    const char *hit = gdb_watch_hit(&watched);
    EXPECT_STREQ(hit, r.hit);
    if (r.hit) {
      EXPECT_EQ(watched, static_cast<uint32_t>(std::stoul(r.watch + 3, nullptr, 16)));
    }
  }
}

}  // namespace
