// The ELF to executable converter: a program built by the cross toolchain,
// hand-made ELF files, and broken ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/elfexe.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t get32(const Bytes &b, size_t off) {
  return b[off] | b[off + 1] << 8 | b[off + 2] << 16 | static_cast<uint32_t>(b[off + 3]) << 24;
}
void set16(Bytes &b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
void set32(Bytes &b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; i++) b[off + i] = static_cast<uint8_t>(v >> 8 * i);
}

Bytes read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// ---- hand-made ELF files ------------------------------------------------------
// Layout: ELF header, program headers, segment data, then (with symbols) the
// symbol table, the string table and three section headers.
struct Seg {
  uint32_t type, vaddr;
  Bytes data;
  uint32_t memsz;  // 0: the data's size
};
struct Sym {
  std::string name;
  uint32_t value;
  uint16_t shndx;
};
struct Elf {
  std::vector<Seg> segs;
  uint32_t entry;
  std::vector<Sym> syms;
};

// Header offsets of the fields the tests patch.
constexpr size_t E_TYPE = 16, E_MACHINE = 18, E_PHOFF = 28, E_SHOFF = 32, E_PHENTSIZE = 42, E_SHENTSIZE = 46;
constexpr size_t PH0 = 52;  // first program header
constexpr size_t P_OFFSET = 4, P_VADDR = 8, P_FILESZ = 16, P_MEMSZ = 20;

Bytes build(const Elf &e) {
  Bytes b(52 + 32 * e.segs.size());
  const uint8_t ident[7] = {0x7f, 'E', 'L', 'F', 1, 1, 1};  // 32-bit, little-endian, version 1
  memcpy(b.data(), ident, sizeof ident);
  set16(b, E_TYPE, 2);     // ET_EXEC
  set16(b, E_MACHINE, 8);  // EM_MIPS
  set32(b, 20, 1);
  set32(b, 24, e.entry);
  set32(b, E_PHOFF, 52);
  set16(b, 40, 52);
  set16(b, E_PHENTSIZE, 32);
  set16(b, 44, static_cast<uint16_t>(e.segs.size()));
  for (size_t i = 0; i < e.segs.size(); i++) {
    const Seg &s = e.segs[i];
    while (b.size() % 4) b.push_back(0);
    size_t ph = PH0 + 32 * i;
    set32(b, ph, s.type);
    set32(b, ph + P_OFFSET, static_cast<uint32_t>(b.size()));
    set32(b, ph + P_VADDR, s.vaddr);
    set32(b, ph + 12, s.vaddr);
    set32(b, ph + P_FILESZ, static_cast<uint32_t>(s.data.size()));
    set32(b, ph + P_MEMSZ, s.memsz ? s.memsz : static_cast<uint32_t>(s.data.size()));
    b.insert(b.end(), s.data.begin(), s.data.end());
  }
  if (e.syms.empty()) return b;
  while (b.size() % 4) b.push_back(0);
  Bytes strtab(1, 0), symtab(16, 0);  // entry 0 of each is null
  for (const Sym &s : e.syms) {
    Bytes sym(16, 0);
    set32(sym, 0, static_cast<uint32_t>(strtab.size()));
    set32(sym, 4, s.value);
    set16(sym, 14, s.shndx);
    symtab.insert(symtab.end(), sym.begin(), sym.end());
    strtab.insert(strtab.end(), s.name.begin(), s.name.end());
    strtab.push_back(0);
  }
  uint32_t symoff = static_cast<uint32_t>(b.size());
  b.insert(b.end(), symtab.begin(), symtab.end());
  uint32_t stroff = static_cast<uint32_t>(b.size());
  b.insert(b.end(), strtab.begin(), strtab.end());
  while (b.size() % 4) b.push_back(0);
  set32(b, E_SHOFF, static_cast<uint32_t>(b.size()));
  set16(b, E_SHENTSIZE, 40);
  set16(b, 48, 3);
  Bytes sh(3 * 40, 0);
  set32(sh, 40 + 4, 2);  // [1] SHT_SYMTAB
  set32(sh, 40 + 16, symoff);
  set32(sh, 40 + 20, static_cast<uint32_t>(symtab.size()));
  set32(sh, 40 + 24, 2);  // its strings: section 2
  set32(sh, 80 + 4, 3);   // [2] SHT_STRTAB
  set32(sh, 80 + 16, stroff);
  set32(sh, 80 + 20, static_cast<uint32_t>(strtab.size()));
  b.insert(b.end(), sh.begin(), sh.end());
  return b;
}

Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// One text segment at 0x80010000 with the entry at its start, and a _gp.
Elf simple() { return {{{1, 0x80010000, pattern(0x40, 1), 0}}, 0x80010000, {{"_gp", 0x80018000, 1}}}; }

// Converts an exact-size heap copy, so that any read past the end is caught
// under AddressSanitizer.
std::string convert(const Bytes &in, Bytes &exe, uint32_t stack = EXE_DEFAULT_STACK) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[in.size() ? in.size() : 1]);
  if (!in.empty()) memcpy(copy.get(), in.data(), in.size());
  return elf_to_exe(std::span<const uint8_t>(copy.get(), in.size()), stack, exe);
}

// ---- conversions that succeed --------------------------------------------------

TEST(Elf2Exe, HeaderFieldsOfOneSegment) {
  Bytes exe;
  ASSERT_EQ(convert(build(simple()), exe), "");
  ASSERT_EQ(exe.size(), 0x800u + 0x800u) << "header plus the image rounded up to 2048";
  EXPECT_EQ(std::string(exe.begin(), exe.begin() + 8), "PS-X EXE");
  EXPECT_EQ(get32(exe, EXE_PC), 0x80010000u);
  EXPECT_EQ(get32(exe, EXE_GP), 0x80018000u) << "from the symbol _gp";
  EXPECT_EQ(get32(exe, EXE_ADDR), 0x80010000u);
  EXPECT_EQ(get32(exe, EXE_SIZE), 0x800u);
  EXPECT_EQ(get32(exe, EXE_SP), 0x801ffff0u);
  Bytes text = pattern(0x40, 1);
  EXPECT_TRUE(std::equal(text.begin(), text.end(), exe.begin() + 0x800)) << "text from file offset 0x800";
  EXPECT_TRUE(std::all_of(exe.begin() + 0x840, exe.end(), [](uint8_t c) { return c == 0; }))
      << "padding after the text is zero";
  for (size_t off = 8; off < 0x800; off++) {
    bool field = (off >= EXE_PC && off < EXE_SIZE + 4) || (off >= EXE_SP && off < EXE_SP + 4);
    if (!field) {
      ASSERT_EQ(exe[off], 0) << "header byte " << off << " is not a field and must be zero";
    }
  }
}

TEST(Elf2Exe, StackAddressIsTakenAsGiven) {
  Bytes exe;
  ASSERT_EQ(convert(build(simple()), exe, 0x801fff00), "");
  EXPECT_EQ(get32(exe, EXE_SP), 0x801fff00u);
}

TEST(Elf2Exe, SegmentsArePlacedAtTheirAddressesWithZeroGaps) {
  // listed out of order; the data segment's bss lies past the last file byte
  Elf e{{{1, 0x80011000, pattern(0x10, 9), 0x400}, {1, 0x80010000, pattern(0x20, 3), 0x80}}, 0x80010000, {}};
  Bytes exe;
  ASSERT_EQ(convert(build(e), exe), "");
  EXPECT_EQ(get32(exe, EXE_ADDR), 0x80010000u);
  EXPECT_EQ(get32(exe, EXE_SIZE), 0x1800u) << "0x1010 bytes up to the last file byte, rounded to 2048";
  EXPECT_EQ(get32(exe, EXE_GP), 0u) << "no _gp symbol";
  Bytes a = pattern(0x20, 3), b = pattern(0x10, 9);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), exe.begin() + 0x800));
  EXPECT_TRUE(std::equal(b.begin(), b.end(), exe.begin() + 0x800 + 0x1000));
  EXPECT_TRUE(std::all_of(exe.begin() + 0x820, exe.begin() + 0x1800, [](uint8_t c) { return c == 0; }))
      << "bss of the first segment and the gap after it are zero";
}

TEST(Elf2Exe, MoreLayouts) {
  struct Case {
    const char *what;
    Elf elf;
    uint32_t addr, size, gp;
  };
  const Case cases[] = {
      {"program linked in the low window at 0",
       {{{1, 0x00010000, pattern(8, 1), 0}}, 0x00010000, {}},
       0x00010000,
       0x800,
       0},
      {"image of exactly 2048 bytes is not padded",
       {{{1, 0x80010000, pattern(0x800, 1), 0}}, 0x80010000, {}},
       0x80010000,
       0x800,
       0},
      {"image of 2049 bytes takes two blocks",
       {{{1, 0x80010000, pattern(0x801, 1), 0}}, 0x80010000, {}},
       0x80010000,
       0x1000,
       0},
      {"segments with no memory are skipped",
       {{{1, 0x80010000, pattern(8, 1), 0}, {1, 0x90000000, {}, 0}}, 0x80010000, {}},
       0x80010000,
       0x800,
       0},
      {"a bss-only segment below the text is not part of the image",
       {{{1, 0x80008000, {}, 0x100}, {1, 0x80010000, pattern(8, 1), 0}}, 0x80010000, {}},
       0x80010000,
       0x800,
       0},
      {"segments that are not PT_LOAD are ignored",
       {{{4, 0x10000000, pattern(8, 1), 0}, {1, 0x80010000, pattern(8, 1), 0}}, 0x80010000, {}},
       0x80010000,
       0x800,
       0},
      {"an undefined _gp and a longer name are not the global pointer",
       {{{1, 0x80010000, pattern(8, 1), 0}}, 0x80010000, {{"_gp", 0x1111, 0}, {"_gpx", 0x2222, 1}}},
       0x80010000,
       0x800,
       0},
      {"_gp after other symbols",
       {{{1, 0x80010000, pattern(8, 1), 0}}, 0x80010004, {{"main", 0x80010004, 1}, {"_gp", 0x80018ff0, 1}}},
       0x80010000,
       0x800,
       0x80018ff0},
  };
  for (const Case &c : cases) {
    Bytes exe;
    ASSERT_EQ(convert(build(c.elf), exe), "") << c.what;
    EXPECT_EQ(get32(exe, EXE_ADDR), c.addr) << c.what;
    EXPECT_EQ(get32(exe, EXE_SIZE), c.size) << c.what;
    EXPECT_EQ(get32(exe, EXE_GP), c.gp) << c.what;
    EXPECT_EQ(exe.size(), 0x800u + c.size) << c.what;
  }
}

// ---- inputs that are refused ---------------------------------------------------

TEST(Elf2Exe, RefusesBrokenInputs) {
  struct Case {
    const char *what;
    std::function<Bytes()> input;
    const char *error;  // part of the message
  };
  auto patched = [](Elf e, std::function<void(Bytes &)> f) {
    return [e, f] {
      Bytes b = build(e);
      f(b);
      return b;
    };
  };
  auto two = [](uint32_t a, uint32_t asize, uint32_t b) {
    return Elf{{{1, a, pattern(asize, 1), 0}, {1, b, pattern(16, 2), 0}}, a, {}};
  };
  const Case cases[] = {
      {"empty file", [] { return Bytes{}; }, "not an ELF file"},
      {"three bytes of the magic",
       [] {
         return Bytes{0x7f, 'E', 'L'};
       },
       "not an ELF file"},
      {"other magic", patched(simple(), [](Bytes &b) { b[1] = 'X'; }), "not an ELF file"},
      {"header cut at 40 bytes",
       [] {
         Bytes b = build(simple());
         b.resize(40);
         return b;
       },
       "truncated ELF header"},
      {"64-bit class", patched(simple(), [](Bytes &b) { b[4] = 2; }), "not a 32-bit ELF file"},
      {"big-endian", patched(simple(), [](Bytes &b) { b[5] = 2; }), "not a little-endian ELF file"},
      {"unknown version", patched(simple(), [](Bytes &b) { b[6] = 0; }), "unknown ELF version"},
      {"x86 machine", patched(simple(), [](Bytes &b) { set16(b, E_MACHINE, 3); }), "not a MIPS ELF file"},
      {"relocatable object", patched(simple(), [](Bytes &b) { set16(b, E_TYPE, 1); }), "not an executable"},
      {"program header size 56", patched(simple(), [](Bytes &b) { set16(b, E_PHENTSIZE, 56); }),
       "program header size 56"},
      {"program headers past the end", patched(simple(), [](Bytes &b) { set32(b, E_PHOFF, 0xfffffff0); }),
       "program header table runs past the end"},
      {"segment offset past the end",
       patched(simple(), [](Bytes &b) { set32(b, PH0 + P_OFFSET, 0x7fffffff); }),
       "data runs past the end of the file"},
      {"segment size past the end",
       patched(simple(),
               [](Bytes &b) {
                 set32(b, PH0 + P_FILESZ, 0xfffffff0);
                 set32(b, PH0 + P_MEMSZ, 0xfffffff0);
               }),
       "data runs past the end of the file"},
      {"file size above memory size", patched(simple(), [](Bytes &b) { set32(b, PH0 + P_MEMSZ, 0x10); }),
       "file size larger than memory size"},
      {"no PT_LOAD", patched(simple(), [](Bytes &b) { set32(b, PH0, 4); }), "no loadable segment"},
      {"only bss",
       [] {
         return build({{{1, 0x80010000, {}, 0x100}}, 0x80010000, {}});
       },
       "no loadable segment"},
      {"no program headers", patched(simple(), [](Bytes &b) { set16(b, 44, 0); }), "no loadable segment"},
      {"above RAM",
       [] {
         return build({{{1, 0x80200000, pattern(8, 1), 0}}, 0x80200000, {}});
       },
       "outside RAM"},
      {"in the register page",
       [] {
         return build({{{1, 0x1f801000, pattern(8, 1), 0}}, 0x1f801000, {}});
       },
       "outside RAM"},
      {"in the uncached window",
       [] {
         return build({{{1, 0xa0010000, pattern(8, 1), 0}}, 0xa0010000, {}});
       },
       "outside RAM"},
      {"running past the end of RAM",
       [] {
         return build({{{1, 0x801fff00, pattern(0x200, 1), 0}}, 0x801fff00, {}});
       },
       "outside RAM"},
      {"bss running past the end of RAM",
       [] {
         return build({{{1, 0x801ff000, pattern(8, 1), 0x2000}}, 0x801ff000, {}});
       },
       "outside RAM"},
      {"segments in two windows", [two] { return build(two(0x00010000, 16, 0x80020000)); }, "outside RAM"},
      {"overlapping segments", [two] { return build(two(0x80010000, 0x100, 0x80010080)); }, "overlap"},
      {"same address", [two] { return build(two(0x80010000, 16, 0x80010000)); }, "overlap"},
      {"bss over the next segment",
       [] {
         return build(
             {{{1, 0x80010000, pattern(16, 1), 0x2000}, {1, 0x80011000, pattern(16, 2), 0}}, 0x80010000, {}});
       },
       "overlap"},
      {"padding past the end of RAM",
       [] {
         return build({{{1, 0x801ff900, pattern(0x100, 1), 0}}, 0x801ff900, {}});
       },
       "runs past the end of RAM"},
      {"entry outside the segments",
       [] {
         return build({{{1, 0x80010000, pattern(16, 1), 0}}, 0x80010010, {}});
       },
       "entry point 0x80010010"},
      {"entry in bss",
       [] {
         return build({{{1, 0x80010000, pattern(16, 1), 0x100}}, 0x80010020, {}});
       },
       "entry point"},
      {"section header size 0", patched(simple(), [](Bytes &b) { set16(b, E_SHENTSIZE, 0); }),
       "section header size 0"},
      {"section headers past the end", patched(simple(), [](Bytes &b) { set32(b, E_SHOFF, 0xffffff00); }),
       "section header table runs past the end"},
      {"symbol table past the end",
       patched(simple(), [](Bytes &b) { set32(b, get32(b, E_SHOFF) + 40 + 20, 0x7ffffff0); }),
       "symbol table runs past the end"},
      {"symbol table linked to a missing section",
       patched(simple(), [](Bytes &b) { set32(b, get32(b, E_SHOFF) + 40 + 24, 9); }), "missing string table"},
      {"string table past the end",
       patched(simple(), [](Bytes &b) { set32(b, get32(b, E_SHOFF) + 80 + 16, 0xfffffff0); }),
       "string table runs past the end"},
  };
  for (const Case &c : cases) {
    Bytes exe{1, 2, 3};
    std::string err = convert(c.input(), exe);
    EXPECT_NE(err.find(c.error), std::string::npos)
        << c.what << ": expected an error with \"" << c.error << "\", got \"" << err << "\"";
    EXPECT_TRUE(exe.empty()) << c.what << ": no output on error";
  }
}

TEST(Elf2Exe, EveryTruncationIsRefused) {
  Elf e{{{1, 0x80010000, pattern(0x40, 1), 0}, {1, 0x80010100, pattern(0x10, 5), 0x40}},
        0x80010000,
        {{"_start", 0x80010000, 1}, {"_gp", 0x80018000, 2}}};
  Bytes full = build(e);
  Bytes exe;
  ASSERT_EQ(convert(full, exe), "");
  for (size_t n = 0; n < full.size(); n++) {
    Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
    std::string err = convert(cut, exe);
    EXPECT_FALSE(err.empty()) << "file cut to " << n << " of " << full.size() << " bytes was accepted";
  }
}

// ---- a program from the cross toolchain ------------------------------------------

class Sample : public ::testing::Test {
 protected:
  void SetUp() override {
    elf = read_file(SAMPLE ".elf");
    bin = read_file(SAMPLE ".bin");
    // nm lines: address, type letter, name
    std::ifstream syms(SAMPLE ".syms");
    for (std::string line; std::getline(syms, line);) {
      std::istringstream fields(line);
      std::string addr, type, name;
      if (fields >> addr >> type >> name) sym[name] = static_cast<uint32_t>(std::stoul(addr, nullptr, 16));
    }
    ASSERT_FALSE(elf.empty()) << "missing " SAMPLE ".elf";
    ASSERT_FALSE(bin.empty()) << "missing " SAMPLE ".bin";
    ASSERT_TRUE(sym.count("_start") && sym.count("_gp")) << "no _start or _gp in " SAMPLE ".syms";
  }
  Bytes elf, bin;
  std::map<std::string, uint32_t> sym;
};

TEST_F(Sample, HeaderAgreesWithTheLinker) {
  Bytes exe;
  ASSERT_EQ(convert(elf, exe), "");
  EXPECT_EQ(get32(exe, EXE_PC), sym["_start"]);
  EXPECT_EQ(sym["_start"], 0x80010000u) << "crt0 comes first at the load address";
  EXPECT_EQ(get32(exe, EXE_GP), sym["_gp"]);
  EXPECT_EQ(get32(exe, EXE_ADDR), 0x80010000u);
  EXPECT_EQ(get32(exe, EXE_SIZE), (bin.size() + 0x7ff) / 0x800 * 0x800) << "objcopy's image rounded to 2048";
  EXPECT_EQ(get32(exe, EXE_SP), 0x801ffff0u);
}

TEST_F(Sample, ImageIsObjcopysBinary) {
  Bytes exe;
  ASSERT_EQ(convert(elf, exe), "");
  ASSERT_GE(exe.size(), 0x800 + bin.size());
  EXPECT_TRUE(std::equal(bin.begin(), bin.end(), exe.begin() + 0x800))
      << "image differs from objcopy -O binary";
  EXPECT_TRUE(std::all_of(exe.begin() + 0x800 + static_cast<long>(bin.size()), exe.end(), [](uint8_t c) {
    return c == 0;
  })) << "padding after the image is zero";
}

TEST_F(Sample, BuildStepWroteTheSameExecutable) {
  Bytes exe, built = read_file(SAMPLE ".exe");
  ASSERT_EQ(convert(elf, exe), "");
  ASSERT_EQ(built.size(), exe.size()) << SAMPLE ".exe from elf2exe has the wrong size";
  EXPECT_TRUE(built == exe) << SAMPLE ".exe from elf2exe differs from the library's output";
}

// ---- the command line ----------------------------------------------------------------

struct Result {
  int status;
  std::string output;
};
Result run(const std::string &args) {
  std::string cmd = std::string(ELF2EXE) + " " + args + " 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  Result r{-1, ""};
  if (!p) return r;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  r.status = pclose(p);
  return r;
}

TEST(Elf2ExeCommand, ExitStatusAndMessages) {
  std::string dir = ::testing::TempDir();
  std::string junk = dir + "elf2exe_junk.bin", out = dir + "elf2exe_out.exe";
  std::ofstream(junk) << "not an elf at all";
  remove(out.c_str());
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {junk + " " + out, "not an ELF file"},
      {dir + "no_such_file.elf " + out, "cannot read"},
      {junk, "usage"},
      {"--stack=zz " + junk + " " + out, "bad stack address"},
      {"-x " + junk + " " + out, "usage"},
  };
  for (const Case &c : cases) {
    Result r = run(c.args);
    EXPECT_NE(r.status, 0) << "elf2exe " << c.args << ": expected a failure";
    EXPECT_NE(r.output.find(c.message), std::string::npos)
        << "elf2exe " << c.args << ": expected \"" << c.message << "\", got \"" << r.output << "\"";
    EXPECT_FALSE(std::ifstream(out).good()) << "elf2exe " << c.args << ": no output file on failure";
  }
}

TEST(Elf2ExeCommand, StackOption) {
  std::string out = ::testing::TempDir() + "elf2exe_stack.exe";
  Result r = run("--stack=0x801fff00 " SAMPLE ".elf " + out);
  ASSERT_EQ(r.status, 0) << r.output;
  Bytes exe = read_file(out);
  ASSERT_GE(exe.size(), 0x800u);
  EXPECT_EQ(get32(exe, EXE_SP), 0x801fff00u);
  remove(out.c_str());
}

}  // namespace
