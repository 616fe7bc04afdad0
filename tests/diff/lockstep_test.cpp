// Every backend against the interpreter, in lockstep: the same program from
// the same machine, run in the same chunks of instructions (so that slices
// end inside blocks and inside delay slots), and the whole machine compared
// after every chunk: registers, HI/LO, pc0 and the word fetched, the
// delay-slot state, nstp, saute, cp0, RAM, the register page, the GTE.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/memio.h"
#include "driver/init.h"
#include "driver/machine.h"
#include "driver/quit.h"
#include "gte/gte.h"
#include "peripherals/pad.h"
#include "tests/diff/generator.h"
#include "tests/support/cpu_snapshot.h"
#include "tests/support/mips_encode.h"

namespace {

using namespace mips;

// RAM below this is where the programs here run and write; all of RAM is
// compared after the last chunk.
constexpr size_t RAM_USED = 0x40000;

// Runs the program that setup puts into a reset machine on the backend, in
// the chunks, with a snapshot after each.
std::vector<CpuSnapshot> run(const cpu_backend &backend, const std::function<void()> &setup,
                             const std::vector<int32_t> &sizes) {
  machine_reset();
  setup();
  std::vector<CpuSnapshot> out;
  for (size_t k = 0; k < sizes.size(); k++) {
    backend.run(sizes[k]);
    out.push_back(cpu_snapshot(k + 1 == sizes.size() ? RAM_SIZE : RAM_USED));
  }
  return out;
}

// Every backend but the interpreter against it; returns the report of the
// first chunk after which they differ, empty when none does.
std::string lockstep(const std::function<void()> &setup, uint64_t seed, uint32_t total) {
  std::vector<int32_t> sizes = chunk_lengths(seed, total);
  std::vector<CpuSnapshot> want = run(interpreter, setup, sizes);
  for (const cpu_backend *const *b = cpu_backends; *b; b++) {
    if (*b == &interpreter) continue;
    std::vector<CpuSnapshot> got = run(**b, setup, sizes);
    uint32_t ran = 0;
    for (size_t k = 0; k < sizes.size(); k++) {
      ran += static_cast<uint32_t>(sizes[k]);
      std::string d = cpu_differences(want[k], got[k], (*b)->name);
      if (!d.empty())
        return std::string((*b)->name) + " differs from the interpreter after chunk " + std::to_string(k) +
               " (" + std::to_string(sizes[k]) + " instructions, " + std::to_string(ran) + " in all):\n" + d;
    }
  }
  return "";
}

// ---- random programs -------------------------------------------------------------------------

// All kinds of the generator, weighted as its mixed group.
constexpr int MIXED[diff::KIND_COUNT] = {4, 4, 2, 2, 3, 3, 4, 4, 2, 2, 2, 2, 2, 4, 2, 2};

TEST(Lockstep, RandomPrograms) {
  for (uint64_t seed = 1; seed <= 200; seed++) {
    diff::Sequence s = diff::generate(seed, MIXED, 48);
    auto setup = [&s] {
      for (uint32_t i = 0; i < diff::CODE_MAX / 4; i++)
        wm_32(i < s.code.size() ? s.code[i] : 0, diff::CODE_ADDR + 4 * i);
      for (uint32_t i = 0; i < diff::DATA_SIZE; i += 4) {
        uint32_t w = 0;
        memcpy(&w, &s.init.data[i], 4);
        wm_32(w, diff::DATA_ADDR + i);
      }
      for (int r = 0; r < 32; r++) gpr[r] = s.init.gpr[r];
      HI = s.init.hi;
      LO = s.init.lo;
      pc0 = diff::CODE_ADDR;
    };
    std::string d = lockstep(setup, seed, static_cast<uint32_t>(s.code.size()) + 40);
    ASSERT_EQ(d, "") << "random program of seed " << seed;
  }
}

// ---- hand-written programs ---------------------------------------------------------------------

constexpr uint32_t BASE = 0x80010000;  // where each program starts
constexpr uint32_t DATA = 0x80030000;  // a data page, in s0

// A program: its words at BASE (and others elsewhere), then what to set.
struct Program {
  const char *name;
  std::vector<uint32_t> code;
  uint32_t total;                      // instructions to run
  std::function<void()> more = [] {};  // the rest of the start state
  uint32_t origin = BASE;              // where the code is put and starts
};

void put_code(uint32_t addr, const std::vector<uint32_t> &words) {
  for (size_t i = 0; i < words.size(); i++) wm_32(words[i], addr + 4 * static_cast<uint32_t>(i));
}

uint32_t hi16(uint32_t v) { return v >> 16; }
uint32_t lo16(uint32_t v) { return v & 0xffff; }

// A loop of count rounds around body (the loop counter is t9).
std::vector<uint32_t> loop(uint32_t count, std::vector<uint32_t> body) {
  std::vector<uint32_t> c = {addiu(T9, ZERO, count)};
  uint32_t n = static_cast<uint32_t>(body.size());
  c.insert(c.end(), body.begin(), body.end());
  c.push_back(addiu(T9, T9, 0xffff));
  c.push_back(bne(T9, ZERO, lo16(-static_cast<int32_t>(n + 2))));
  c.push_back(NOP);
  for (int k = 0; k < 8; k++) c.push_back(NOP);
  c.push_back(j(BASE));  // and round again, for long runs
  c.push_back(NOP);
  return c;
}

const Program programs[] = {
    {"store_into_the_running_block",  // the second addiu is rewritten by the sw before it, in its block
     loop(6, {lui(T0, hi16(addiu(V0, V0, 0x10))), ori(T0, T0, lo16(addiu(V0, V0, 0x10))), lui(T1, hi16(BASE)),
              ori(T1, T1, lo16(BASE)), sw(T0, 4 * 8, T1), addiu(V0, V0, 1), addiu(V1, V1, 1), addiu(V0, V0, 2),
              sw(T0, 4 * 7, T1)}),
     400},
    {"store_into_a_later_block",  // the code after the loop is rewritten every round
     loop(5, {lui(T1, hi16(BASE)), ori(T1, T1, lo16(BASE)), addiu(T2, T2, 1), sll(T3, T2, 2),
              lui(T0, hi16(addiu(A0, A0, 0))), addu(T0, T0, T2), sw(T0, 4 * 14, T1)}),
     500},
    {"byte_and_halfword_stores_into_code",
     loop(4, {lui(T1, hi16(BASE)), ori(T1, T1, lo16(BASE)), addiu(T2, T2, 3), sb(T2, 4 * 12, T1),
              sh(T2, 4 * 13 + 2, T1), addiu(A1, A1, 0)}),
     300},
    {"branch_in_a_delay_slot",
     {addiu(T0, ZERO, 1), beq(ZERO, ZERO, 3), bne(T0, ZERO, 4), addiu(A0, A0, 1), addiu(A0, A0, 2),
      addiu(A0, A0, 4), addiu(A0, A0, 8), addiu(A0, A0, 16), j(BASE), addiu(A1, A1, 1)},
     300},
    {"loads_in_delay_slots",
     {lui(S0, hi16(DATA)), jal(BASE + 0x40), lw(T0, 0, S0), bgez(T0, 2), lh(T1, 2, S0), lbu(T2, 3, S0),
      beq(ZERO, ZERO, 0xfff9), lb(T3, 1, S0), NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP, NOP,
      jr(RA), lw(RA, 4, S0)},
     300,
     [] {
       wm_32(0x8001000c, DATA);      // lw ra, 4(s0) in the delay slot of jr ra: ra is the loaded word
       wm_32(0x8001000c, DATA + 4);  // back after the jal's delay slot
     }},
    {"jalr_with_rd_equal_to_rs_and_links",  // jalr r0, r0 too: r0 holds the link while it runs
     {jalr(ZERO, ZERO), addiu(A3, A3, 1), lui(T0, hi16(BASE + 0x20)), ori(T0, T0, lo16(BASE + 0x28)), jalr(T0, T0), addiu(A0, A0, 1), NOP,
      NOP, NOP, NOP, addiu(A1, A1, 1), bltzal(ZERO, 5), addiu(A2, RA, 0), bgezal(ZERO, 2), NOP, NOP,
      j(BASE), addiu(A3, RA, 0)},
     300},
    {"jump_to_a_register_in_a_delay_slot_of_a_not_taken_branch",
     {lui(T0, hi16(BASE)), ori(T0, T0, lo16(BASE)), bne(ZERO, ZERO, 4), jr(T0), NOP, NOP, NOP},
     300},
    {"firmware_calls",  // from KUSEG: jal 0xb0 TestEvent (answered), jalr 0xa0 into our own code there,
                        // jalr 0xc0, jalr 0xb0 WaitEvent (answered), j 0xa0
     {addiu(T1, ZERO, 0x0b), jal(0xb0), addiu(A0, A0, 1), addiu(T2, ZERO, 0xa0), addiu(T1, ZERO, 0x17),
      jalr(RA, T2), NOP, addiu(T2, ZERO, 0xc0), jalr(RA, T2), addiu(T1, ZERO, 0x19), addiu(T3, ZERO, 0xb0),
      addiu(T1, ZERO, 0x0c), jalr(RA, T3), NOP, lui(RA, 1), j(0xa0), ori(RA, RA, 0x44), NOP,
      beq(ZERO, ZERO, 0xffed), NOP},
     400,
     [] {
       put_code(0xa0, {jr(RA), addiu(V1, V1, 1), NOP, NOP});
       put_code(0xc0, {jr(RA), addiu(V1, V1, 0x100)});
     },
     0x00010000},
    {"register_page_pad_buffer_and_counter",
     loop(8, {lui(S1, 0x1f80), lw(T0, 0x1814, S1), lhu(T1, 0x1070, S1), sw(T0, 0x1070, S1),
              lui(S0, hi16(DATA)), lw(T2, 0x100, S0), lbu(T3, 0x102, S0), lhu(T4, 0x100, S0),
              lw(T5, 0x200, S0), lw(T6, 0x200, S0), sw(T5, 0x300, S0), lbu(T7, 0x103, S0)}),
     600,
     [] {
       pad_buf = 0x30100;
       V_Count = 0x30200 / 4;
       cacamode = 1;
       wm_32(0x12345678, DATA + 0x100);
     }},
    {"pseudo_interrupt_in_a_block_and_in_a_delay_slot",  // sb 1 to 0x1f801801: the handler at 0x80
     {lui(S1, 0x1f80), addiu(T0, ZERO, 1), sb(T0, 0x1801, S1), addiu(A0, A0, 1), beq(ZERO, ZERO, 2),
      sb(T0, 0x1801, S1), addiu(A0, A0, 0x10), addiu(A1, A1, 1), j(BASE), NOP},
     300,
     [] { put_code(0x80, {addiu(V0, V0, 1), mfc0(K0, 14), jr(K0), NOP}); }},
    {"interpreted_instructions_in_delay_slots",  // of a branch not taken, a jal, a branch taken, a jr
     {lui(S1, 0x1f80), addiu(T0, ZERO, 1), bne(ZERO, ZERO, 2), sb(T0, 0x1801, S1), lui(S0, hi16(DATA)),
      jal(BASE + 0x40), lwl(A2, 0x45, S0), beq(ZERO, ZERO, 3), syscall_(), NOP, NOP, j(BASE), addiu(A0, A0, 1),
      NOP, NOP, NOP, jr(RA), mtc0(ZERO, 12)},
     300,
     [] { put_code(0x80, {mfc0(K0, 14), addiu(K0, K0, 4), jr(K0), addiu(V0, V0, 1)}); }},
    {"syscall_cop0_isolation_and_gte",
     loop(4, {syscall_(), addiu(A0, A0, 1), mtc0(T0, 12), lui(S0, hi16(DATA)), sw(A0, 0x40, S0),
              mtc0(ZERO, 12), sw(A0, 0x44, S0), mtc2(A0, 9), mfc2(A1, 9), lwc2(10, 0x44, S0),
              swc2(10, 0x48, S0), lwl(A2, 0x45, S0), lwr(A2, 0x42, S0), swl(A2, 0x51, S0), swr(A2, 0x56, S0),
              lui(T4, 0x8000), addiu(T5, ZERO, 0xffff), div(T4, T5), mflo(T6), mfhi(T7)}),
     500,
     [] {
       gpr[T0] = 0x10000;
       put_code(0x80, {mfc0(K0, 14), addiu(K0, K0, 4), jr(K0), NOP});
     }},
    {"loop_on_itself_with_interpreted_instructions",  // more registers than the host keeps; lwl/lwr/mfc0 write
                                                     // kept ones between inline uses, the sw and the lw read them
     loop(40, {lui(S0, hi16(DATA)), addu(A0, A0, A1), addu(A1, A1, A2), addu(A2, A2, A3), addu(A3, A3, T0),
               lwl(A0, 0x45, S0), addu(T0, T0, A0), addu(T1, T1, T0), lwr(A1, 0x42, S0), addu(T2, T2, A1),
               subu(T3, T3, T2), xor_(T4, T4, T3), sltu(T5, T4, T3), addu(T6, T6, T5), sw(T6, 0x44, S0),
               mfc0(A2, 12), addu(T7, T7, A2), lw(A3, 0x44, S0), addu(S1, S1, A3), addu(S2, S2, S1), addiu(S3, S2, 7),
               sll(S4, S3, 3), or_(S5, S4, S2), addu(V0, V0, S5)}),
     1500,
     [] {
       for (uint32_t r = 1; r < 26; r++) gpr[r] = 0x01010101u * r + 0x9e3779b9u;
       gpr[T9] = 0;
       cp0[12] = 0x401;
       wm_32(0x12345678, DATA + 0x40);
       wm_32(0x9abcdef0, DATA + 0x44);
     }},
    {"branches_inside_a_block",  // taken and not in turn, with stores, loads, interpreted instructions,
                                 // a pseudo-interrupt and a link in their delay slots
     {lui(S0, hi16(DATA)), lui(S1, 0x1f80), addiu(T0, T0, 1), andi(T1, T0, 1), beq(T1, ZERO, 2), addiu(A0, A0, 1),
      addiu(A1, A1, 1), andi(T2, T0, 2), bne(T2, ZERO, 3), sw(T0, 0x40, S0), lwl(A2, 0x45, S0), addiu(A3, A3, 1),
      andi(T3, T0, 4), blez(T3, 2), lw(T4, 0x40, S0), addu(V0, V0, T4), andi(T5, T0, 8), bgtz(T5, 2), mtc0(T5, 12),
      addu(V1, V1, T5), andi(T6, T0, 3), bltzal(T6, 2), sb(T6, 0x1801, S1), addiu(T7, T7, 1), bgez(T6, 2), NOP,
      addiu(T8, T8, 1), j(BASE), addiu(S2, S2, 1)},
     1200,
     [] {
       put_code(0x80, {mfc0(K0, 14), addiu(K0, K0, 4), jr(K0), NOP});
       wm_32(0x12345678, DATA + 0x44);
     }},
    {"nested_loops_and_a_product_read_where_a_jump_lands",  // jumps into the block: to 2, 1 and 11; the
                                                             // mfhi at 11 follows a mult but is also reached
                                                             // after mthi
     {addiu(T0, ZERO, 3), addiu(T1, ZERO, 4), mult(A0, A1), mflo(A2), addu(V0, V0, A2), addiu(A0, A0, 3),
      addiu(T1, T1, 0xffff), bne(T1, ZERO, lo16(-6)), mult(A1, A3), addiu(T0, T0, 0xffff), mult(A2, A0), mfhi(A1),
      bne(T0, ZERO, lo16(-12)), addu(V0, V0, A1), mthi(V0), beq(ZERO, ZERO, lo16(-5)), addiu(V1, V1, 1)},
     900,
     [] {
       gpr[A0] = 0x12345;
       gpr[A1] = 0x7654321;
       gpr[A3] = 0x9e3779b9;
     }},
    {"long_block_across_slices",  // 60 instructions between branches: slices end inside it
     [] {
       std::vector<uint32_t> body;
       for (uint32_t k = 0; k < 60; k++) body.push_back(addiu(A0 + k % 4, A0 + (k + 1) % 4, k));
       return loop(100, body);
     }(),
     3000},
};

void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

// More blocks than the recompiler keeps: pairs of a branch to the next pair
// and its delay slot, each a block, and round again; the cache is flushed
// whole on the way.
TEST(Lockstep, MoreBlocksThanTheCacheKeeps) {
  constexpr uint32_t PAIRS = RECOMPILER_BLOCKS_MAX + 2000;
  auto setup = [] {
    for (uint32_t k = 0; k < PAIRS; k++) put_code(BASE + 8 * k, {bgez(ZERO, 1), addiu(V0, V0, 1)});
    put_code(BASE + 8 * PAIRS, {j(BASE), addiu(V1, V1, 1)});
    pc0 = BASE;
  };
  EXPECT_EQ(lockstep(setup, 1, 2 * PAIRS + 2 * 300), "");
  EXPECT_GT(recompiler_blocks(), RECOMPILER_BLOCKS_MAX);
}

class Programs : public ::testing::TestWithParam<Program> {};

TEST_P(Programs, SameMachineAsTheInterpreter) {
  const Program &p = GetParam();
  auto setup = [&p] {
    put_code(p.origin, p.code);
    p.more();
    pc0 = p.origin;
  };
  for (uint64_t seed = 1; seed <= 4; seed++)
    EXPECT_EQ(lockstep(setup, seed, p.total), "") << "chunks of seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Lockstep, Programs, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace

namespace {

// Traces and an attached debugger see every instruction on the interpreter:
// the recompiler translates nothing then, and the machine is the same.
void no_fault(fault) {}

TEST(Lockstep, TracesAndTheDebuggerRunOnTheInterpreter) {
  const Program &p = programs[0];
  auto setup = [&p] {
    put_code(p.origin, p.code);
    pc0 = p.origin;
  };
  struct Case {
    const char *what;
    uint32_t trace;
    void (*hook)(fault);
  };
  for (const Case &c : {Case{"a trace bit", DBG_GTE, nullptr}, Case{"a debugger", 0, no_fault}}) {
    std::vector<int32_t> sizes = chunk_lengths(1, p.total);
    auto with = [&c, &setup] {
      setup();
      debug_flag = c.trace;
      fault_hook = c.hook;
    };
    std::vector<CpuSnapshot> want = run(interpreter, with, sizes);
    std::vector<CpuSnapshot> got = run(recompiler, with, sizes);
    uint32_t blocks = recompiler_blocks();
    debug_flag = 0;
    fault_hook = nullptr;
    EXPECT_EQ(blocks, 0u) << "with " << c.what;
    EXPECT_EQ(cpu_differences(want.back(), got.back(), "recompiler"), "") << "with " << c.what;
  }
  run(recompiler, setup, chunk_lengths(1, p.total));
  EXPECT_GT(recompiler_blocks(), 0u) << "without either";
}

}  // namespace
