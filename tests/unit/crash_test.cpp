// The crash report's instruction and registers (driver/crash.h), and quit()'s call of it
// for the fatal statuses only.
#include "driver/crash.h"

#include <cstring>

#include "driver/quit.h"
#include "testing.h"

namespace {

// The report as written to a memory stream.
std::string report(int status, void (*symbols)(FILE *)) {
  // open_memstream sets text and size only when the stream is flushed or closed, so the string is
  // built after fclose. The buffer comes from malloc and belongs to the caller, hence the free
  // once it is copied.
  char *text = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  crash_report(out, status, symbols);
  fclose(out);
  std::string s(text, size);
  free(text);
  return s;
}

// The mask drops the segment bits and the two low address bits, so 0x80010040 writes at RAM offset
// 0x10040 and an address cannot leave the 2 MB.
void put_word(uint32_t addr, uint32_t word) { memcpy(RAM + (addr & 0x1ffffc), &word, 4); }

int symbol_calls;
void count_symbols(FILE *out) {
  symbol_calls++;
  fputs("symbols here\n", out);
}

class CrashReport : public Machine {};

TEST_F(CrashReport, NamesTheInstructionAndEveryRegister) {
  pc0 = 0x80010040;
  put_word(pc0, 0x8c820010);  // lw v0, 16(a0)
  // Each register holds its own number in all four bytes (r10 is 0x0a0a0a0a), so a value printed
  // beside the wrong name shows up. The loop starts at 1 because r0 is expected to print as zero.
  for (int i = 1; i < 32; i++) gpr[i] = 0x01010101u * static_cast<uint32_t>(i);
  HI = 0x12345678;
  LO = 0x9abcdef0;
  // Indices 12, 13, 14 and 8 are printed as sr, cause, epc and badvaddr. epc differs from pc0 here
  // so that the report cannot mix them up unnoticed.
  cp0[12] = 0x40000401;
  cp0[13] = 0x20;
  cp0[14] = 0x80010030;
  cp0[8] = 0x70000010;
  std::string r = report(QUIT_BAD_READ, nullptr);
  EXPECT_EQ(r,
            "# Tixa # Crash report: the program ended by a read from an unmapped address (status 3)\n"
            "pc 0x80010040: 8c820010  LW    v0,0010(a0)\n"
            "  r0  zero 00000000  r1  at   01010101  r2  v0   02020202  r3  v1   03030303\n"
            "  r4  a0   04040404  r5  a1   05050505  r6  a2   06060606  r7  a3   07070707\n"
            "  r8  t0   08080808  r9  t1   09090909  r10 t2   0a0a0a0a  r11 t3   0b0b0b0b\n"
            "  r12 t4   0c0c0c0c  r13 t5   0d0d0d0d  r14 t6   0e0e0e0e  r15 t7   0f0f0f0f\n"
            "  r16 s0   10101010  r17 s1   11111111  r18 s2   12121212  r19 s3   13131313\n"
            "  r20 s4   14141414  r21 s5   15151515  r22 s6   16161616  r23 s7   17171717\n"
            "  r24 t8   18181818  r25 t9   19191919  r26 k0   1a1a1a1a  r27 k1   1b1b1b1b\n"
            "  r28 gp   1c1c1c1c  r29 sp   1d1d1d1d  r30 fp   1e1e1e1e  r31 ra   1f1f1f1f\n"
            "  hi 12345678  lo 9abcdef0  pc 80010040\n"
            "  sr 40000401  cause 00000020  epc 80010030  badvaddr 70000010\n");
}

TEST_F(CrashReport, SaysTheReasonOfEachFatalStatus) {
  const struct {
    int status;
    const char *first;
  } cases[] = {
      {QUIT_BAD_READ,
       "# Tixa # Crash report: the program ended by a read from an unmapped address (status 3)\n"},
      {QUIT_BREAK, "# Tixa # Crash report: the program ended by BREAK (status 4)\n"},
      {QUIT_GTE, "# Tixa # Crash report: the program ended by a GTE error (status 5)\n"},
      {QUIT_GPU, "# Tixa # Crash report: the program ended by a GPU error (status 6)\n"},
  };
  for (const auto &c : cases) {
    std::string r = report(c.status, nullptr);
    EXPECT_EQ(r.substr(0, r.find('\n') + 1), c.first);
  }
}

TEST_F(CrashReport, SaysADelaySlot) {
  pc0 = 0x80010044;
  put_word(pc0, 0x0000000d);  // break
  nc = 1;
  nb = 0x80020000;
  std::string r = report(QUIT_BREAK, nullptr);
  // The searched text runs from the pc line into the first register line, which fixes where the
  // delay slot line stands as well as its words.
  EXPECT_NE(r.find("pc 0x80010044: 0000000d  BREAK 0\n  in the delay slot of a jump to 0x80020000\n  r0 "),
            std::string::npos)
      << r;
  // nb keeps its target, so nc alone decides whether the line is printed.
  nc = 0;
  EXPECT_EQ(report(QUIT_BREAK, nullptr).find("delay slot"), std::string::npos);
}

// The program's symbols for the program's code only: the firmware's RAM
// below 0x80010000 through each RAM window and its ROM have no program file.
TEST_F(CrashReport, AsksForSymbolsOutsideTheFirmwareOnly) {
  // The rows sit on both sides of each boundary: 0x8000fffc is the last firmware word below
  // 0x80010000, and 0x00010000 and 0xa0010000 are the same program start through the other
  // windows. The scratchpad at 0x1f800000 counts as program code.
  const struct {
    uint32_t pc;
    bool program;
  } cases[] = {
      {0x80010000, true},  {0x8000fffc, false}, {0x00010000, true},  {0x0000a000, false}, {0xa0010000, true},
      {0xa0000080, false}, {0xbfc00100, false}, {0xbfc7fffc, false}, {0x801ffffc, true},  {0x1f800000, true},
  };
  for (const auto &c : cases) {
    pc0 = c.pc;
    symbol_calls = 0;
    std::string r = report(QUIT_BREAK, count_symbols);
    EXPECT_EQ(symbol_calls, c.program ? 1 : 0) << hex(c.pc);
    // The search starts before the final newline, so it finds the one that ends the line before;
    // what follows is the last line with its own newline.
    std::string last = r.substr(r.rfind('\n', r.size() - 2) + 1);
    EXPECT_EQ(last, c.program ? "symbols here\n" : "pc is in the firmware's code: no program symbols\n")
        << hex(c.pc);
    EXPECT_EQ(firmware_code(c.pc), !c.program) << hex(c.pc);
  }
}

// Writes to stderr because a death test compares what the child process wrote there.
void say_report(int status) { fprintf(stderr, "report for status %d\n", status); }

// quit() runs the report for the program's fatal errors and for nothing else.
TEST(QuitReport, OnlyForTheFatalStatuses) {
  const struct {
    int status;
    bool report;
  } cases[] = {
      {QUIT_DONE, false},    {QUIT_START, false},  {QUIT_USAGE, false},
      {QUIT_BAD_READ, true}, {QUIT_BREAK, true},   {QUIT_GTE, true},
      {QUIT_GPU, true},      {QUIT_OUTPUT, false}, {QUIT_HOST, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(fatal_status(c.status), c.report) << c.status;
    std::string expected = c.report ? "report for status " + std::to_string(c.status) + "\n" : "";
    // quit() ends the process, so the statement runs in a child; the handler set by on_fatal is
    // therefore gone again for the next row. For a status that is not fatal the expected text is
    // empty, although the handler is installed.
    EXPECT_EXIT(
        {
          on_fatal(say_report);
          quit(c.status);
        },
        ::testing::ExitedWithCode(c.status), exactly(expected))
        << c.status;
  }
}

}  // namespace
