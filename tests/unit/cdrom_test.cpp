// The CD-ROM command stub: each command's trace and effect, and the
// pseudo-interrupt as the interpreter runs it, with and without a delay slot.
#include "peripherals/cdrom.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/memio.h"
#include "hardware/hwr.h"
#include "testing.h"
#include "tests/support/mips_encode.h"

namespace {

using namespace mips;

// Adds nothing to Machine; it only gives the suite its name. Tests that loop over rows call
// machine_reset() for each row, because a fixture is built once per test and not once per row.
class Cdrom : public Machine {};

// Copies the raw bytes out of the hardware page instead of loading through the guest's memory
// functions. Byte 0x1070 is taken as the low byte, so the comparisons below assume a little-endian
// host.
uint32_t i_stat() {
  uint32_t v;
  memcpy(&v, HRM + 0x1070, 4);
  return v;
}
// Plants the value directly. A guest store would not do, since a store to this register
// acknowledges bits, as the handler test at the end shows.
void set_i_stat(uint32_t v) { memcpy(HRM + 0x1070, &v, 4); }

// ---- guest code ----------------------------------------------------------------

void put_code(uint32_t addr, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) {
    // The mask drops the segment bits and wraps at 2 MB, and the shift turns bytes into a word
    // index: 0x80001000 becomes 0x1000, index 0x400.
    RAM32[(addr & 0x1fffff) >> 2] = w;
    addr += 4;
  }
}

constexpr uint32_t A = 0x80001000;                  // where the test programs start
constexpr uint32_t VECTOR = 0x80;                   // the exception vector in RAM
constexpr uint32_t AT_VECTOR = addiu(V1, 0, 0x22);  // marks that the vector ran
constexpr uint32_t AFTER = addiu(V0, 0, 0x11);      // marks that the next instruction ran

// ---- the commands -------------------------------------------------------------
TEST_F(Cdrom, CommandsTraceUnderTheByteBitAndOnlyTheNopActs) {
  // Flags of 0xff & ~DBG_BYTE turn on the other low bits, so a trace hung on the wrong one of them
  // would show up as unexpected output.
  const struct {
    uint32_t command, flags;
    const char *out;  // after the store's own trace, when the command arrives by a store
  } rows[] = {
      {0x01, DBG_BYTE, "# Tixa # 80012340: CDlNop\n"},
      {0x01, 0xff & ~DBG_BYTE, ""},
      {0x0a, DBG_BYTE, "# Tixa # 80012340: CDlReset\n"},
      {0x0a, 0xff & ~DBG_BYTE, ""},
      {0x19, DBG_BYTE, "80012340: 25 Cdrom command not implemented\n"},
      {0x19, 0xff & ~DBG_BYTE, ""},
      {0x00, DBG_BYTE, "80012340: 0 Cdrom command not implemented\n"},
      {0x02, DBG_BYTE, "80012340: 2 Cdrom command not implemented\n"},
      {0x0b, DBG_BYTE, "80012340: 11 Cdrom command not implemented\n"},
      {0xff, DBG_BYTE, "80012340: 255 Cdrom command not implemented\n"},
  };
  // Every row runs twice, by a direct call and by a byte store to 0x1801. The outcome must be the
  // same apart from the stored byte and the store's own trace line.
  for (bool by_store : {false, true})
    for (const auto &r : rows) {
      SCOPED_TRACE(std::string(by_store ? "byte store of " : "command ") + hex(r.command) + ", flags " +
                   hex(r.flags));
      machine_reset();
      pc0 = 0x80012340;
      npc = 0x80012344;  // as the CPU sets them for the store
      // Status is expected to come through unchanged. The old cause 0x20 shows that the new one
      // replaces it: ORed together they would give 0x420, not 0x400.
      cp0[12] = 0x00000401;
      cp0[13] = 0x00000020;  // a previous SYSCALL
      cp0[14] = 0x80005554;
      // Bit 1 is already pending, so ORing in 0x85 would leave 0x87. The high half is a marker
      // that has to survive.
      set_i_stat(0xabcd0002);
      debug_flag = r.flags;
      // The snapshots are taken after all setup and before the command. The expected changes are
      // then edited into the copies, so any other change to cp0 or the page fails the row.
      std::vector<uint32_t> cp0_want(cp0, cp0 + 32);
      std::vector<uint8_t> page_want(HRM, HRM + 0x10000);
      bool enters = r.command == 1;  // the exception handler, after the store
      if (enters) {
        cp0_want[13] = 0x400;
        cp0_want[14] = 0x80012344;
        page_want[0x1070] = 0x85;  // set, not ORed into the pending bits
        page_want[0x1071] = 0x00;
      }
      // The store leaves its byte in the page as well as issuing the command; a direct call leaves
      // 0x1801 alone.
      if (by_store) page_want[0x1801] = static_cast<uint8_t>(r.command);
      std::string want_out = r.out;
      if (by_store && (r.flags & DBG_BYTE)) {
        char line[64];
        // For command 0x0a this gives "80012340: putting 0a in HR 1801", which must come before
        // the command's own trace.
        snprintf(line, sizeof line, "80012340: putting %2.2x in HR 1801\n", r.command);
        want_out = line + want_out;
      }

      std::string out = printed([&] {
        if (by_store)
          hwrite_byte(r.command, 0x1801);
        else
          cdrom_command(r.command);
      });
      EXPECT_EQ(out, want_out);
      EXPECT_EQ(hex(pc0), hex(0x80012340)) << "the store's own address until it ends";
      EXPECT_EQ(hex(npc), hex(enters ? 0x80 : 0x80012344))
          << "the store's successor: the vector after the nop";
      EXPECT_EQ(cacamode, r.command == 1 ? 1u : 0u) << "cacamode";
      for (int i = 0; i < 32; i++) EXPECT_EQ(hex(cp0[i]), hex(cp0_want[i])) << "cp0 register " << i;
      // Already covered by the page comparison below, but a mismatch here prints both words, while
      // that one reports just true or false.
      EXPECT_EQ(hex(i_stat()), hex(page_want[0x1070] | page_want[0x1071] << 8 | 0xabcd0000u)) << "I_STAT";
      EXPECT_TRUE(std::equal(page_want.begin(), page_want.end(), HRM)) << "other bytes of the page changed";
    }
}

TEST_F(Cdrom, NopAgainStaysInCacamode) {
  cdrom_command(1);
  // Clears what the first nop raised, so the 0x85 checked below can come from the second one
  // alone.
  set_i_stat(0);
  // A new address shows that EPC is written again by a nop that arrives while cacamode is already
  // 1: 0x80002000 + 4.
  pc0 = 0x80002000;
  cdrom_command(1);
  EXPECT_EQ(cacamode, 1u);
  EXPECT_EQ(hex(cp0[14]), hex(0x80002004));
  EXPECT_EQ(hex(i_stat()), hex(0x85));
  cdrom_command(0x0a);
  cdrom_command(0x19);
  EXPECT_EQ(cacamode, 1u) << "other commands leave it set";
}

// ---- the pseudo-interrupt through the interpreter ------------------------------
TEST_F(Cdrom, ByteStoreOfTheNopEntersTheVectorWithEpcAfterTheStore) {
  // The entry depends on the width, the address and the low byte together. Halfword and word
  // stores of 1 to the same address do not enter, nor do byte stores to either neighbour.
  const struct {
    const char *what;
    uint32_t store;  // the instruction at A + 8, storing t0 at 0x1801(t1)
    uint32_t value;
    bool enters;
  } rows[] = {
      {"sb of 1", sb(T0, 0x1801, T1), 1, true},
      {"sb of 0x101 stores its low byte 1", sb(T0, 0x1801, T1), 0x101, true},
      {"sh of 1", sh(T0, 0x1801, T1), 1, false},
      {"sw of 1", sw(T0, 0x1801, T1), 1, false},
      {"sh of 0x101", sh(T0, 0x1801, T1), 0x101, false},
      {"sb of 0x0a", sb(T0, 0x1801, T1), 0x0a, false},
      {"sb of 0x19", sb(T0, 0x1801, T1), 0x19, false},
      {"sb of 1 to 0x1800", sb(T0, 0x1800, T1), 1, false},
      {"sb of 1 to 0x1802", sb(T0, 0x1802, T1), 1, false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    machine_reset();
    set_i_stat(0xabcd0000);
    // t1 becomes 0x1f800000, so an offset of 0x1801 reaches 0x1f801801. The store sits at A + 8,
    // which makes A + 12 both the expected EPC and the address of AFTER.
    put_code(A, {lui(T1, 0x1f80), addiu(T0, 0, r.value), r.store, AFTER});
    put_code(VECTOR, {AT_VECTOR});
    pc0 = A;
    // Stops right after the store, so pc0 shows where control goes before anything there has run.
    // The next single step then runs either the vector's marker or AFTER.
    run_instructions(3);
    EXPECT_EQ(hex(pc0), hex(r.enters ? VECTOR : A + 12)) << "the next instruction";
    run_instructions(1);
    EXPECT_EQ(hex(gpr[V1]), hex(r.enters ? 0x22 : 0)) << "the vector's instruction ran";
    EXPECT_EQ(hex(gpr[V0]), hex(r.enters ? 0 : 0x11)) << "the instruction after the store ran";
    EXPECT_EQ(hex(cp0[14]), hex(r.enters ? A + 12 : 0)) << "EPC";
    EXPECT_EQ(hex(cp0[13]), hex(r.enters ? 0x400 : 0)) << "cause";
    EXPECT_EQ(cacamode, r.enters ? 1u : 0u) << "cacamode";
    EXPECT_EQ(hex(rm_32u(0x1f801070)), hex(r.enters ? 0xabcd0085 : 0xabcd0000)) << "I_STAT";
  }
}

TEST_F(Cdrom, NopInADelaySlotGoesToTheBranchTargetWithTheStateSet) {
  constexpr uint32_t T = A + 0x100;  // branch target
  const struct {
    const char *what;
    // The beq offset counts words from the delay slot at A + 12: (0x1100 - 0x100c) / 4 = 0x3d.
    uint32_t branch;  // at A + 8
  } rows[] = {{"beq", beq(0, 0, (T - (A + 12)) / 4)}, {"j", j(T)}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    machine_reset();
    put_code(A, {lui(T1, 0x1f80), addiu(T0, 0, 1), r.branch, sb(T0, 0x1801, T1), AFTER});
    put_code(T, {addiu(A0, 0, 0x33)});
    put_code(VECTOR, {AT_VECTOR});
    pc0 = A;
    // Runs lui, addiu, the branch and the store in its slot. The branch target was settled before
    // the store ran, so it wins over the vector, although EPC, cause and cacamode are still set.
    run_instructions(4);
    EXPECT_EQ(hex(pc0), hex(T)) << "the pending branch still takes effect";
    run_instructions(1);
    EXPECT_EQ(hex(gpr[A0]), hex(0x33)) << "the target ran";
    EXPECT_EQ(hex(gpr[V1]), hex(0)) << "the vector did not run";
    EXPECT_EQ(hex(gpr[V0]), hex(0)) << "the instruction after the delay slot did not run";
    EXPECT_EQ(hex(cp0[14]), hex(A + 16)) << "EPC: after the store";
    EXPECT_EQ(hex(cp0[13]), hex(0x400)) << "cause";
    EXPECT_EQ(cacamode, 1u) << "cacamode";
    EXPECT_EQ(hex(rm_32u(0x1f801070) & 0xffff), hex(0x85)) << "I_STAT";
  }
}

TEST_F(Cdrom, HandlerAcknowledgesThePendingBitsAndReturnsToEpc) {
  const struct {
    const char *what;
    uint32_t ack;  // the handler's store of k1 to I_STAT
  } rows[] = {{"sw", sw(K1, 0x1070, K0)}, {"sh", sh(K1, 0x1070, K0)}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    machine_reset();
    set_i_stat(0xabcd0000);
    put_code(A, {lui(T1, 0x1f80), addiu(T0, 0, 1), sb(T0, 0x1801, T1), AFTER});
    // 0xff7a sign-extends to 0xffffff7a, the complement of 0x85; the zero bits of the stored value
    // are the ones cleared. k1 is then reused for EPC, cp0 register 14, and jr returns there with
    // a NOP in its slot.
    put_code(VECTOR, {lui(K0, 0x1f80), addiu(K1, 0, 0xff7a), r.ack, mfc0(K1, 14), jr(K1), NOP});
    pc0 = A;
    // Three instructions up to the store, six in the handler counting the jump's delay slot, and
    // one back in the program, which leaves pc0 at A + 16.
    run_instructions(3 + 6 + 1);
    EXPECT_EQ(hex(gpr[V0]), hex(0x11)) << "back at the instruction after the store";
    EXPECT_EQ(hex(pc0), hex(A + 16));
    EXPECT_EQ(hex(i_stat()), hex(0xabcd0000)) << "0x85 acknowledged, the high half kept";
  }
}

}  // namespace
