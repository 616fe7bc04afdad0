// Program loading: executables, raw data files, load scripts and the choice
// between them, on files in a scratch directory.
#include "driver/fileio.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "testing.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Executable header fields; the text follows the 0x800-byte header.
struct Exe {
  uint32_t pc = 0x80010018, gp = 0x800a1234, addr = 0x80010000, size = 0x10, sp = 0x801ffff0;
  char first = 'P';
  Bytes text = counting(0x20, 0x01);

  static Bytes counting(size_t n, uint8_t from) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(from + i);
    return b;
  }
};

void put32(Bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes image(const Exe &e) {
  Bytes b(0x800 + e.text.size(), 0xcc);  // header bytes the loader must ignore
  std::copy(e.text.begin(), e.text.end(), b.begin() + 0x800);
  memcpy(b.data(), "PS-X EXE", 8);
  b[0] = static_cast<uint8_t>(e.first);
  put32(b, 0x10, e.pc);
  put32(b, 0x14, e.gp);
  put32(b, 0x18, e.addr);
  put32(b, 0x1c, e.size);
  put32(b, 0x30, e.sp);
  put32(b, 0x34, 0x100);  // stack size: nothing is added to the stack address
  return b;
}

Bytes ram(uint32_t offset, size_t n) { return Bytes(RAM + offset, RAM + offset + n); }

class Fileio : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    cwd = fs::current_path();
    char tmpl[] = "/tmp/tixa-unit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    fs::current_path(cwd);
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Writes a file in the scratch directory and returns its path.
  std::string file(const std::string &name, const Bytes &bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return path;
  }
  std::string file(const std::string &name, const std::string &text) {
    return file(name, Bytes(text.begin(), text.end()));
  }

  // Replaces {D} (a 10-byte data file), {E} (an executable) and {M} (a missing file).
  std::string expand(std::string text) {
    const std::pair<std::string, std::string> names[] = {
        {"{D}", data}, {"{E}", exe}, {"{M}", dir + "/missing.bin"}};
    for (const auto &[key, value] : names)
      for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
  }
  void make_inputs() {
    data = file("d.bin", Exe::counting(10, 0xa0));
    exe = file("e.exe", image(Exe{}));
  }

  std::string dir, data, exe;
  fs::path cwd;
};

// ---- executables ---------------------------------------------------------------
TEST_F(Fileio, ExecutableHeaderSetsEntryStateAndPlacesText) {
  std::string path = file("game.exe", image(Exe{}));
  memset(RAM + 0xff00, 0xee, 0x200);
  for (int i = 0; i < 32; i++) gpr[i] = 0x1000 + i;
  int result = 0;
  EXPECT_EQ(printed([&] { result = loadexec(path.c_str()); }), "# Tixa # Loading exec " + path + " ... OK\n");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(hex(pc0), hex(0x80010018));
  EXPECT_EQ(hex(gpr[28]), hex(0x800a1234));
  EXPECT_EQ(hex(gpr[29]), hex(0x801ffff0));
  for (int i = 0; i < 32; i++)
    if (i != 28 && i != 29) {
      EXPECT_EQ(hex(gpr[i]), hex(0x1000 + i)) << "r" << i;
    }
  EXPECT_EQ(ram(0x10000, 0x10), Exe::counting(0x10, 0x01)) << "load size bytes from file offset 0x800";
  EXPECT_EQ(ram(0x10010, 0x10), Bytes(0x10, 0xee)) << "nothing past the load size";
  EXPECT_EQ(ram(0xff00, 0x100), Bytes(0x100, 0xee)) << "nothing before the load address";
}

TEST_F(Fileio, LoadAddressIsMaskedToRam) {
  for (uint32_t addr : {0x00010000u, 0x80010000u, 0xa0010000u, 0x80210000u}) {
    SCOPED_TRACE("load address " + hex(addr));
    machine_reset();
    Exe e;
    e.addr = addr;
    std::string path = file("game.exe", image(e));
    int loaded = -1;
    printed([&] { loaded = loadexec(path.c_str()); });
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(ram(0x10000, 0x10), Exe::counting(0x10, 0x01));
  }
}

TEST_F(Fileio, ShortHeaderReadsMissingFieldsAsZero) {
  const struct {
    size_t length;
    uint32_t pc, gp, sp;
  } rows[] = {{0, 0, 0, 0},
              {0x08, 0, 0, 0},
              {0x14, 0x80010018, 0, 0},
              {0x18, 0x80010018, 0x800a1234, 0},
              {0x20, 0x80010018, 0x800a1234, 0},
              {0x30, 0x80010018, 0x800a1234, 0},
              {0x34, 0x80010018, 0x800a1234, 0x801ffff0},
              {0x47, 0x80010018, 0x800a1234, 0x801ffff0}};
  for (const auto &r : rows) {
    SCOPED_TRACE("file of " + std::to_string(r.length) + " bytes");
    machine_reset();
    Bytes b = image(Exe{});
    b.resize(r.length);
    std::string path = file("short.exe", b);
    pc0 = gpr[28] = gpr[29] = 0xdeadbeef;
    Bytes before = ram(0, RAM_SIZE);
    int result = 0;
    printed([&] { result = loadexec(path.c_str()); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(hex(pc0), hex(r.pc));
    EXPECT_EQ(hex(gpr[28]), hex(r.gp));
    EXPECT_EQ(hex(gpr[29]), hex(r.sp));
    EXPECT_TRUE(ram(0, RAM_SIZE) == before) << "a file without text loads nothing";
  }
}

TEST_F(Fileio, TextPastTheEndOfRamLoadsOnlyWhatFits) {
  const struct {
    uint32_t addr, size;
    size_t text;
    uint32_t offset;
    size_t loaded;
  } rows[] = {{0x801ffff8, 0x10, 0x10, 0x1ffff8, 8},
              {0x801fffff, 2, 2, 0x1fffff, 1},
              {0x801ffff0, 0xffffffff, 0x40, 0x1ffff0, 0x10},
              {0x80010000, 0xffffffff, 0x10, 0x10000, 0x10}};
  for (const auto &r : rows) {
    SCOPED_TRACE("load address " + hex(r.addr) + " size " + hex(r.size));
    machine_reset();
    Exe e;
    e.addr = r.addr;
    e.size = r.size;
    e.text = Exe::counting(r.text, 0x01);
    std::string path = file("big.exe", image(e));
    memset(RAM, 0xee, sizeof RAM32);
    RAM32[0x80000] = 0x5a5a5a5a;  // the spare word after RAM
    int loaded = -1;
    printed([&] { loaded = loadexec(path.c_str()); });
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(ram(r.offset, r.loaded), Exe::counting(r.loaded, 0x01));
    EXPECT_EQ(hex(RAM32[0x80000]), hex(0x5a5a5a5a)) << "spare word";
    EXPECT_EQ(ram(0, 0x10), Bytes(0x10, 0xee)) << "no wrap to the start of RAM";
    if (r.offset + r.loaded < RAM_SIZE) {
      EXPECT_EQ(ram(r.offset + r.loaded, 1), Bytes(1, 0xee));
    }
  }
}

TEST_F(Fileio, MissingExecutableReturnsZeroSilently) {
  pc0 = 0x1234;
  int result = 1;
  EXPECT_EQ(printed([&] { result = loadexec((dir + "/none.exe").c_str()); }), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(hex(pc0), hex(0x1234));
  EXPECT_EQ(std::string(load_error()), dir + "/none.exe: no such file");
}

// ---- raw data --------------------------------------------------------------------
TEST_F(Fileio, DataFillsExactlyItsBytes) {
  const struct {
    size_t size;
    uint32_t addr, offset;
  } rows[] = {{0, 0x80020003, 0x20003},     {1, 0x80020003, 0x20003},  {3, 0x80020003, 0x20003},
              {4, 0x80020003, 0x20003},     {5, 0x80020003, 0x20003},  {10, 0x80020003, 0x20003},
              {10, 0x00020000, 0x20000},    {10, 0xa0020000, 0x20000}, {10, 0xa0220003, 0x20003},
              {0x1001, 0x80020001, 0x20001}};
  for (const auto &r : rows) {
    SCOPED_TRACE(std::to_string(r.size) + " bytes at " + hex(r.addr));
    machine_reset();
    std::string path = file("data.bin", Exe::counting(r.size, 0x31));
    memset(RAM + 0x1ff00, 0xee, 0x2000);
    int result = 0;
    char message[200];
    snprintf(message, sizeof message, "# Tixa # Loading data %s at 0x%8.8x ... OK\n", path.c_str(), r.addr);
    EXPECT_EQ(printed([&] { result = loaddata(path.c_str(), r.addr); }), message);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ram(r.offset, r.size), Exe::counting(r.size, 0x31));
    EXPECT_EQ(ram(r.offset - 0x100, 0x100), Bytes(0x100, 0xee)) << "before the data";
    EXPECT_EQ(ram(r.offset + r.size, 0x100), Bytes(0x100, 0xee)) << "after the data";
  }
}

TEST_F(Fileio, DataPastTheEndOfRamLoadsOnlyWhatFits) {
  for (uint32_t addr : {0x801ffffcu, 0x801fffffu, 0x001ffff8u}) {
    SCOPED_TRACE("10 bytes at " + hex(addr));
    machine_reset();
    std::string path = file("data.bin", Exe::counting(10, 0x31));
    memset(RAM, 0xee, sizeof RAM32);
    RAM32[0x80000] = 0x5a5a5a5a;
    int loaded = -1;
    printed([&] { loaded = loaddata(path.c_str(), addr); });
    EXPECT_EQ(loaded, 1);
    uint32_t off = addr & 0x1fffff;
    EXPECT_EQ(ram(off, RAM_SIZE - off), Exe::counting(RAM_SIZE - off, 0x31));
    EXPECT_EQ(hex(RAM32[0x80000]), hex(0x5a5a5a5a)) << "spare word";
    EXPECT_EQ(ram(0, 0x10), Bytes(0x10, 0xee)) << "no wrap to the start of RAM";
  }
}

TEST_F(Fileio, MissingDataFileLeavesTheMessageOpen) {
  std::string path = dir + "/none.bin";
  int result = 1;
  EXPECT_EQ(printed([&] { result = loaddata(path.c_str(), 0x1000); }),
            "# Tixa # Loading data " + path + " at 0x00001000 ... ");
  EXPECT_EQ(result, 0);
}

// ---- load scripts ------------------------------------------------------------------
TEST_F(Fileio, ScriptCommandsRunInOrder) {
  make_inputs();
  const struct {
    const char *script, *out;
    uint32_t pc;
    bool data_loaded, exe_loaded;
  } rows[] = {
      {"DATA {D} 80020000\nLOAD {E}\nSETPC 80030000\n",
       "# Tixa # Loading data {D} at 0x80020000 ... OK\n# Tixa # Loading exec {E} ... OK\n"
       "Setting pc0 at 0x80030000\n",
       0x80030000, true, true},
      {"SETPC 80030000 LOAD {E}", "Setting pc0 at 0x80030000\n# Tixa # Loading exec {E} ... OK\n", 0x80010018,
       false, true},
      {"SETPC 80030000 SETPC 80040000", "Setting pc0 at 0x80030000\nSetting pc0 at 0x80040000\n", 0x80040000,
       false, false},
      {"DATAX {D} 80020000", "# Tixa # Loading data {D} at 0x80020000 ... OK\n", 0x1234, true, false},
      {"LOADME {E}", "# Tixa # Loading exec {E} ... OK\n", 0x80010018, false, true},
      {"SETPCX 80030000", "Setting pc0 at 0x80030000\n", 0x80030000, false, false},
      {"SETPC 0x8003abcd", "Setting pc0 at 0x8003abcd\n", 0x8003abcd, false, false},
      {"\t\tSETPC\n\n  8003ABCD  \n\n", "Setting pc0 at 0x8003abcd\n", 0x8003abcd, false, false},
      {"FOO SETPC 80030000", "Setting pc0 at 0x80030000\n", 0x80030000, false, false},
      {"XDATA {D} 80020000 SETPC 80030000", "Setting pc0 at 0x80030000\n", 0x80030000, false, false},
      {"data {D} 80020000 load {E}", "", 0x1234, false, false},
      {"DAT {D} 80020000 SET 80030000 LOA {E}", "", 0x1234, false, false},
      {"", "", 0x1234, false, false},
      // a token in keyword position keeps its first 7 characters; the rest of it is dropped
      {"DATAXXXXXXXX {D} 80020000", "# Tixa # Loading data {D} at 0x80020000 ... OK\n", 0x1234, true, false},
      {"SETPCXYZW 80030000", "Setting pc0 at 0x80030000\n", 0x80030000, false, false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string("script: ") + r.script);
    machine_reset();
    std::string script = file("s.pll", expand(r.script));
    pc0 = 0x1234;
    int result = 0;
    EXPECT_EQ(printed([&] { result = loadpll(script.c_str()); }), expand(r.out));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(hex(pc0), hex(r.pc));
    EXPECT_EQ(ram(0x20000, 10), r.data_loaded ? Exe::counting(10, 0xa0) : Bytes(10, 0));
    EXPECT_EQ(ram(0x10000, 0x10), r.exe_loaded ? Exe::counting(0x10, 0x01) : Bytes(0x10, 0));
    EXPECT_EQ(hex(gpr[29]), hex(r.exe_loaded ? 0x801ffff0 : 0));
  }
}

TEST_F(Fileio, ScriptLoadsAnExecutableWhateverItsFirstByte) {
  Exe e;
  e.first = 'X';
  std::string path = file("x.exe", image(e));
  std::string script = file("s.pll", "LOAD " + path);
  int loaded = -1;
  printed([&] { loaded = loadpll(script.c_str()); });
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(hex(pc0), hex(0x80010018));
  EXPECT_EQ(ram(0x10000, 0x10), Exe::counting(0x10, 0x01));
}

TEST_F(Fileio, ScriptStopsAtAFileThatCannotBeOpened) {
  make_inputs();
  const struct {
    const char *script, *out;
  } rows[] = {
      {"DATA {D} 80020000 DATA {M} 80021000 SETPC 80030000",
       "# Tixa # Loading data {D} at 0x80020000 ... OK\n# Tixa # Loading data {M} at 0x80021000 ... "},
      {"DATA {D} 80020000 LOAD {M} SETPC 80030000", "# Tixa # Loading data {D} at 0x80020000 ... OK\n"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string("script: ") + r.script);
    machine_reset();
    std::string script = file("s.pll", expand(r.script));
    pc0 = 0x1234;
    int result = 1;
    EXPECT_EQ(printed([&] { result = loadpll(script.c_str()); }), expand(r.out));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(hex(pc0), hex(0x1234)) << "SETPC after the failure must not run";
    EXPECT_EQ(ram(0x20000, 10), Exe::counting(10, 0xa0)) << "what loaded before the failure stays";
  }
}

TEST_F(Fileio, MissingScriptIsReported) {
  std::string path = dir + "/none.pll";
  int result = 1;
  EXPECT_EQ(printed([&] { result = loadpll(path.c_str()); }), "PLL File " + path + " not found!\n");
  EXPECT_EQ(result, 0);
}

TEST_F(Fileio, BadHexadecimalAddressFailsTheScriptWithAMessage) {
  make_inputs();
  for (const char *text : {"DATA {D} zzz SETPC 80030000", "DATA {D} g1 SETPC 80030000", "DATA {D}",
                           "SETPC zzz SETPC 80030000", "SETPC", "SETPC -"}) {
    SCOPED_TRACE(std::string("script: ") + text);
    machine_reset();
    std::string script = file("s.pll", expand(text));
    pc0 = 0x1234;
    int result = 1;
    std::string out = printed([&] { result = loadpll(script.c_str()); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(out, "") << "a message is expected";
    EXPECT_EQ(out.find("Loading data"), std::string::npos) << out;
    EXPECT_EQ(out.find("Setting pc0"), std::string::npos) << out;
    EXPECT_EQ(hex(pc0), hex(0x1234));
    EXPECT_EQ(ram(0x20000, 10), Bytes(10, 0));
  }
}

TEST_F(Fileio, FileNamesUpTo99CharactersAreOpened) {
  fs::current_path(dir);  // script names are relative to the working directory
  const std::string name99(99, 'n'), name100(100, 'n'), name100000(100000, 'n');
  file(name99, Exe::counting(10, 0xa0));
  file(name100, Exe::counting(10, 0xb0));
  const struct {
    const std::string &name;
    int result;
    bool loaded;
  } rows[] = {{name99, 1, true}, {name100, 0, false}, {name100000, 0, false}};
  for (const auto &r : rows) {
    SCOPED_TRACE("name of " + std::to_string(r.name.size()) + " characters");
    machine_reset();
    std::string script = file("s.pll", "DATA " + r.name + " 80020000 SETPC 80030000");
    pc0 = 0x1234;
    int result = -1;
    std::string out = printed([&] { result = loadpll(script.c_str()); });
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(ram(0x20000, 10), r.loaded ? Exe::counting(10, 0xa0) : Bytes(10, 0));
    if (r.loaded) {
      EXPECT_EQ(out,
                "# Tixa # Loading data " + name99 + " at 0x80020000 ... OK\nSetting pc0 at 0x80030000\n");
    } else {
      EXPECT_NE(out, "") << "a message is expected";
      EXPECT_EQ(out.find("Loading data"), std::string::npos) << "no truncated name may be opened";
      EXPECT_EQ(hex(pc0), hex(0x1234));
    }
  }
}

TEST_F(Fileio, HugeTokensAreReadSafely) {
  const std::string huge(100000, 'A');
  for (const std::string &text : {huge + " SETPC 80030000", "SETPC" + huge + " 80030000",
                                  "FOO " + huge + " " + huge + " SETPC 80030000"}) {
    SCOPED_TRACE("script of " + std::to_string(text.size()) + " characters");
    machine_reset();
    std::string script = file("s.pll", text);
    int result = 0;
    EXPECT_EQ(printed([&] { result = loadpll(script.c_str()); }), "Setting pc0 at 0x80030000\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(hex(pc0), hex(0x80030000));
  }
}

TEST_F(Fileio, ScriptNamesAreRelativeToTheWorkingDirectory) {
  fs::create_directory(dir + "/sub");
  file("d.bin", Exe::counting(10, 0xa0));
  file("sub/d.bin", Exe::counting(10, 0xb0));
  std::string script = file("sub/s.pll", "DATA d.bin 80020000");
  fs::current_path(dir);
  int loaded = -1;
  printed([&] { loaded = loadpll(script.c_str()); });
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(ram(0x20000, 10), Exe::counting(10, 0xa0));
}

// ---- choice by first byte ---------------------------------------------------------
TEST_F(Fileio, AnyFileIsChosenByItsFirstByte) {
  make_inputs();
  Exe x;
  x.first = 'X';
  Exe lower;
  lower.first = 'p';
  const struct {
    const char *name;
    Bytes content;
    int result;
    uint32_t pc;
    bool data_loaded;
  } rows[] = {
      {"P: executable", image(Exe{}), 1, 0x80010018, false},
      {"D: script", Bytes(), 1, 0x1234, true},
      {"L: script", Bytes(), 1, 0x80010018, false},
      {"S: script", Bytes(), 1, 0x80030000, false},
      {"S: failing script", Bytes(), 0, 0x1234, false},
      {"X: refused", image(x), 0, 0x1234, false},
      {"p: refused", image(lower), 0, 0x1234, false},
      {"space first: refused", Bytes(), 0, 0x1234, false},
      {"empty file: refused", Bytes(), 0, 0x1234, false},
  };
  const std::map<std::string, std::string> scripts = {{"D: script", "DATA {D} 80020000"},
                                                      {"L: script", "LOAD {E}"},
                                                      {"S: script", "SETPC 80030000"},
                                                      {"S: failing script", "SETPC zzz"},
                                                      {"space first: refused", " SETPC 80030000"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    machine_reset();
    auto s = scripts.find(r.name);
    std::string path = s != scripts.end() ? file("any", expand(s->second)) : file("any", r.content);
    pc0 = 0x1234;
    int result = -1;
    std::string out = printed([&] { result = loadanyfile(path.c_str()); });
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(hex(pc0), hex(r.pc));
    EXPECT_EQ(ram(0x20000, 10), r.data_loaded ? Exe::counting(10, 0xa0) : Bytes(10, 0));
    if (r.result == 0 && s == scripts.end()) {
      EXPECT_EQ(out, "") << "a refused file is not loaded";
    }
  }
  pc0 = 0x1234;
  int result = -1;
  EXPECT_EQ(printed([&] { result = loadanyfile((dir + "/none").c_str()); }), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(hex(pc0), hex(0x1234));
}

// ---- what is not a regular file ------------------------------------------------------
// Every loader refuses a directory, a FIFO, a device or a missing file, and
// the choice by first byte an empty file, with a reason naming the file;
// nothing of RAM, ROM or the entry state changes, and no open waits on the
// FIFO.
TEST_F(Fileio, EveryLoaderRefusesWhatIsNotARegularFile) {
  fs::create_directory(dir + "/sub");
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  file("empty", Bytes());
  const std::string D = dir + "/sub", F = dir + "/pipe", M = dir + "/none", E = dir + "/empty";
  const struct {
    std::string path;
    const char *loader;
    std::string why;
  } rows[] = {
      {D, "bios", D + "/ is a directory, not a firmware image"},
      {F, "bios", F + " is a FIFO (named pipe), not a firmware image"},
      {"/dev/zero", "bios", "/dev/zero is a character device, not a firmware image"},
      {M, "bios", M + ": no such file"},
      {D + "/", "any", D + "/ is a directory, not an executable or a load script"},
      {F, "any", F + " is a FIFO (named pipe), not an executable or a load script"},
      {"/dev/null", "any", "/dev/null is a character device, not an executable or a load script"},
      {E, "any", E + " is 0 bytes long: too short for an executable header or a load script"},
      {D, "exec", D + "/ is a directory, not an executable"},
      {F, "exec", F + " is a FIFO (named pipe), not an executable"},
      {"/dev/zero", "exec", "/dev/zero is a character device, not an executable"},
      {D, "data", D + "/ is a directory, not a data file"},
      {F, "data", F + " is a FIFO (named pipe), not a data file"},
      {"/dev/zero", "data", "/dev/zero is a character device, not a data file"},
      {D, "script", D + "/ is a directory, not a load script"},
      {F, "script", F + " is a FIFO (named pipe), not a load script"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.loader) + " of " + r.path);
    machine_reset();
    memset(RAM, 0xee, sizeof RAM32);
    memset(ROM, 0xdd, ROM_SIZE);
    pc0 = gpr[28] = gpr[29] = 0x1234;
    int result = -1;
    std::string out = printed([&] {
      const char *p = r.path.c_str();
      switch (r.loader[0]) {
        case 'b': result = loadbios(p); break;
        case 'a': result = loadanyfile(p); break;
        case 'e': result = loadexec(p); break;
        case 'd': result = loaddata(p, 0x80020000); break;
        default: result = loadpll(p); break;
      }
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(load_error()), r.why);
    std::string expected_out = r.loader[0] == 'd' ? "# Tixa # Loading data " + r.path + " at 0x80020000 ... "
                               : r.loader[0] == 's' ? "PLL File " + r.path + " not found!\n"
                                                    : "";
    EXPECT_EQ(out, expected_out);
    EXPECT_EQ(std::count(RAM, RAM + RAM_SIZE, 0xee), long(RAM_SIZE)) << "RAM written";
    EXPECT_EQ(std::count(ROM, ROM + ROM_SIZE, 0xdd), long(ROM_SIZE)) << "ROM written";
    EXPECT_EQ(hex(pc0), hex(0x1234));
    EXPECT_EQ(hex(gpr[29]), hex(0x1234));
  }
}

TEST_F(Fileio, UnreadableFileIsRefusedWithItsReason) {
  if (geteuid() == 0) GTEST_SKIP() << "as root, a file of mode 000 can still be read";
  std::string path = file("locked.exe", image(Exe{}));
  fs::permissions(path, fs::perms::none);
  for (int (*load)(const char *) : {loadanyfile, loadexec, loadbios}) {
    int result = -1;
    EXPECT_EQ(printed([&] { result = load(path.c_str()); }), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(load_error()), path + ": permission denied (the file cannot be read)");
  }
}

// Whatever its length; an empty file reads as nothing (the start-up refuses
// one before it comes here).
TEST_F(Fileio, FirmwareOfAnyLengthIsRead) {
  for (size_t n : {size_t(0), size_t(1), size_t(0x2000), size_t(ROM_SIZE), size_t(ROM_SIZE + 0x100)}) {
    SCOPED_TRACE(std::to_string(n) + " bytes");
    memset(ROM, 0, ROM_SIZE);
    std::string path = file("bios", Exe::counting(n, 0x40));
    EXPECT_EQ(loadbios(path.c_str()), 1);
    size_t read = std::min<size_t>(n, ROM_SIZE);
    EXPECT_EQ(Bytes(ROM, ROM + read), Exe::counting(read, 0x40));
    EXPECT_EQ(std::count(ROM + read, ROM + ROM_SIZE, 0), long(ROM_SIZE - read))
        << "the rest of ROM stays zero";
  }
}

// A refused file's reason: for what is no program, its first bytes; for an
// ELF file, the executable the SDK makes beside it.
TEST_F(Fileio, RefusedFileSaysWhatItIs) {
  fs::create_directory(dir + "/v1.2");
  Bytes elf = {0x7f, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0};
  file("has.elf", elf);
  file("has.exe", image(Exe{}));
  file("v1.2/prog", elf);
  file("a.b.elf", elf);
  file("self.exe", elf);
  file(".elf", elf);
  file("bin", Bytes{0x00, 0x01, 0xff, 'P', 'D', 0x7f, 0x80, 0x0a, 0x55, 0x66});
  file("two", Bytes{0x7f, 'E'});
  const std::pair<std::string, std::string> rows[] = {
      {"has.elf", "has.elf is an ELF file: convert it with elf2exe, or run " + dir + "/has.exe"},
      {"v1.2/prog", "v1.2/prog is an ELF file: convert it with elf2exe into " + dir + "/v1.2/prog.exe"},
      {"a.b.elf", "a.b.elf is an ELF file: convert it with elf2exe into " + dir + "/a.b.exe"},
      {"self.exe", "self.exe is an ELF file: convert it with elf2exe"},
      {".elf", ".elf is an ELF file: convert it with elf2exe into " + dir + "/.elf.exe"},
      {"bin",
       "bin is not an executable (first byte P) or a load script (D, L or S): it begins 00 01 ff 50 44 7f 80 "
       "0a"},
      {"two", "two is not an executable (first byte P) or a load script (D, L or S): it begins 7f 45"},
  };
  for (const auto &[name, why] : rows) {
    SCOPED_TRACE(name);
    std::string path = dir + "/" + name;
    int result = -1;
    EXPECT_EQ(printed([&] { result = loadanyfile(path.c_str()); }), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(load_error()), dir + "/" + why);
  }
}

// A script names the file that failed and itself; its own mistakes name the command.
TEST_F(Fileio, ScriptFailureNamesTheFileAndTheScript) {
  make_inputs();
  fs::create_directory(dir + "/sub");
  const std::string S = dir + "/s.pll";
  const std::pair<const char *, std::string> rows[] = {
      {"DATA {D} 80020000 DATA {M} 80021000", "{M}: no such file (DATA in " + S + ")"},
      {"LOAD {M}", "{M}: no such file (LOAD in " + S + ")"},
      {"LOAD /dev/zero", "/dev/zero is a character device, not an executable (LOAD in " + S + ")"},
      {"DATA /dev/zero 80020000", "/dev/zero is a character device, not a data file (DATA in " + S + ")"},
      {"LOAD {E} LOAD {S}", "{S}/ is a directory, not an executable (LOAD in " + S + ")"},
      {"DATA", S + ": DATA without a file name"},
      {"LOAD", S + ": LOAD without a file name"},
      {"DATA {D}", S + ": DATA without a hexadecimal address"},
      {"SETPC zz", S + ": SETPC without a hexadecimal address"},
      {"LOAD "
       "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
       "nnn",
       S + ": the file name of a LOAD is longer than 99 characters"},
  };
  for (const auto &[text, why] : rows) {
    SCOPED_TRACE(std::string("script: ") + text);
    machine_reset();
    std::string script = expand(text), expected = expand(why);
    for (size_t at; (at = script.find("{S}")) != std::string::npos;) script.replace(at, 3, dir + "/sub");
    for (size_t at; (at = expected.find("{S}")) != std::string::npos;) expected.replace(at, 3, dir + "/sub");
    file("s.pll", script);
    int result = -1;
    printed([&] { result = loadanyfile(S.c_str()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(load_error()), expected);
  }
}

}  // namespace
