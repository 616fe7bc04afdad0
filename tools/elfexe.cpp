// The image spans from the lowest loadable segment to the last byte that a
// segment takes from the file, rounded up to 2048 bytes. Gaps between
// segments and bss that lies inside the span are zero-filled; bss after the
// last file byte is left out, for the program's start-up code to clear.
#include "tools/elfexe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// ELF constants
constexpr uint8_t ELF_MAGIC[4] = {0x7f, 'E', 'L', 'F'};
constexpr uint8_t ELFCLASS32 = 1, ELFDATA2LSB = 1, EV_CURRENT = 1;
constexpr uint16_t ET_EXEC = 2, EM_MIPS = 8;
constexpr uint32_t PT_LOAD = 1, SHT_SYMTAB = 2;
constexpr uint32_t EHDR_SIZE = 52, PHDR_SIZE = 32, SHDR_SIZE = 40, SYM_SIZE = 16;

// The two windows onto the 2 MiB of RAM that a program may be linked in.
constexpr uint64_t RAM_BYTES = 0x200000;
constexpr uint64_t WINDOWS[] = {0x80000000, 0x00000000};

struct Segment {
  uint32_t vaddr, offset, filesz, memsz;
};

uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> 8 * i);
}

std::string hex(uint64_t v) {
  char buf[24];
  snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

// True when [offset, offset + size) lies inside the file.
bool inside(std::span<const uint8_t> f, uint64_t offset, uint64_t size) {
  return offset <= f.size() && size <= f.size() - offset;
}

// Value of the symbol _gp, or 0. Fails only on a malformed section table.
std::string find_gp(std::span<const uint8_t> f, uint32_t &gp) {
  gp = 0;
  const uint8_t *h = f.data();
  uint32_t shoff = le32(h + 32);
  uint16_t shentsize = le16(h + 46), shnum = le16(h + 48);
  if (shoff == 0 || shnum == 0) return "";  // no sections: no symbols
  if (shentsize != SHDR_SIZE) return "section header size " + std::to_string(shentsize) + ", expected 40";
  if (!inside(f, shoff, uint64_t{shnum} * SHDR_SIZE))
    return "section header table runs past the end of the file";
  for (uint32_t i = 0; i < shnum; i++) {
    const uint8_t *s = h + shoff + i * SHDR_SIZE;
    if (le32(s + 4) != SHT_SYMTAB) continue;
    uint32_t symoff = le32(s + 16), symsize = le32(s + 20), link = le32(s + 24);
    if (!inside(f, symoff, symsize)) return "symbol table runs past the end of the file";
    if (link >= shnum) return "symbol table names a missing string table";
    const uint8_t *st = h + shoff + link * SHDR_SIZE;
    uint32_t stroff = le32(st + 16), strsize = le32(st + 20);
    if (!inside(f, stroff, strsize)) return "string table runs past the end of the file";
    const char *strs = reinterpret_cast<const char *>(h + stroff);
    for (uint32_t k = 0; k + SYM_SIZE <= symsize; k += SYM_SIZE) {
      const uint8_t *sym = h + symoff + k;
      uint32_t name = le32(sym);
      // "_gp" and its NUL must lie inside the string table
      bool defined = le16(sym + 14) != 0;  // section index 0: undefined
      if (defined && name < strsize && strsize - name >= 4 && memcmp(strs + name, "_gp", 4) == 0) {
        gp = le32(sym + 4);
        return "";
      }
    }
  }
  return "";
}

}  // namespace

std::string elf_to_exe(std::span<const uint8_t> f, uint32_t stack, std::vector<uint8_t> &exe) {
  exe.clear();
  if (f.size() < 4 || memcmp(f.data(), ELF_MAGIC, 4) != 0) return "not an ELF file";
  if (f.size() < EHDR_SIZE) return "truncated ELF header";
  const uint8_t *h = f.data();
  if (h[4] != ELFCLASS32) return "not a 32-bit ELF file";
  if (h[5] != ELFDATA2LSB) return "not a little-endian ELF file";
  if (h[6] != EV_CURRENT) return "unknown ELF version";
  if (le16(h + 18) != EM_MIPS) return "not a MIPS ELF file (machine " + std::to_string(le16(h + 18)) + ")";
  if (le16(h + 16) != ET_EXEC) return "not an executable (ELF type " + std::to_string(le16(h + 16)) + ")";
  uint32_t entry = le32(h + 24), phoff = le32(h + 28);
  uint16_t phentsize = le16(h + 42), phnum = le16(h + 44);
  if (phnum != 0 && phentsize != PHDR_SIZE)
    return "program header size " + std::to_string(phentsize) + ", expected 32";
  if (!inside(f, phoff, uint64_t{phnum} * PHDR_SIZE))
    return "program header table runs past the end of the file";

  std::vector<Segment> segs;
  for (uint32_t i = 0; i < phnum; i++) {
    const uint8_t *p = h + phoff + i * PHDR_SIZE;
    if (le32(p) != PT_LOAD) continue;
    Segment s{le32(p + 8), le32(p + 4), le32(p + 16), le32(p + 20)};
    if (s.memsz == 0) continue;
    std::string where = "segment at " + hex(s.vaddr);
    if (s.filesz > s.memsz) return where + ": file size larger than memory size";
    if (!inside(f, s.offset, s.filesz)) return where + ": data runs past the end of the file";
    segs.push_back(s);
  }
  if (std::none_of(segs.begin(), segs.end(), [](const Segment &s) { return s.filesz > 0; }))
    return "no loadable segment";

  std::sort(segs.begin(), segs.end(), [](const Segment &a, const Segment &b) { return a.vaddr < b.vaddr; });
  uint64_t window = 0;
  bool in_ram = false;
  for (uint64_t w : WINDOWS)
    if (segs[0].vaddr >= w && segs[0].vaddr < w + RAM_BYTES) {
      window = w;
      in_ram = true;
    }
  for (size_t i = 0; i < segs.size(); i++) {
    const Segment &s = segs[i];
    uint64_t end = uint64_t{s.vaddr} + s.memsz;
    if (!in_ram || s.vaddr < window || end > window + RAM_BYTES)
      return "segment at " + hex(s.vaddr) + " of " + hex(s.memsz) +
             " bytes lies outside RAM (0x80000000-0x801fffff or 0x0-0x1fffff, every segment in the same one)";
    if (i + 1 < segs.size() && end > segs[i + 1].vaddr)
      return "segments at " + hex(s.vaddr) + " and " + hex(segs[i + 1].vaddr) + " overlap";
  }

  // The image starts at the lowest segment that has file bytes and ends at
  // the last of them; a bss-only segment below it is not part of it.
  uint64_t lo = UINT64_MAX, hi = 0;
  for (const Segment &s : segs)
    if (s.filesz > 0) {
      lo = std::min<uint64_t>(lo, s.vaddr);
      hi = std::max<uint64_t>(hi, uint64_t{s.vaddr} + s.filesz);
    }
  uint64_t size = (hi - lo + EXE_HEADER_SIZE - 1) / EXE_HEADER_SIZE * EXE_HEADER_SIZE;
  if (lo + size > window + RAM_BYTES) return "image rounded to 2048 bytes runs past the end of RAM";
  bool entry_loaded = false;
  for (const Segment &s : segs)
    if (entry >= s.vaddr && entry - s.vaddr < s.filesz) entry_loaded = true;
  if (!entry_loaded) return "entry point " + hex(entry) + " is not in a loaded segment";

  uint32_t gp;
  std::string err = find_gp(f, gp);
  if (!err.empty()) return err;

  exe.assign(EXE_HEADER_SIZE + size, 0);
  memcpy(exe.data(), "PS-X EXE", 8);
  put32(&exe[EXE_PC], entry);
  put32(&exe[EXE_GP], gp);
  put32(&exe[EXE_ADDR], static_cast<uint32_t>(lo));
  put32(&exe[EXE_SIZE], static_cast<uint32_t>(size));
  put32(&exe[EXE_SP], stack);
  for (const Segment &s : segs)
    if (s.filesz > 0) memcpy(&exe[EXE_HEADER_SIZE + (s.vaddr - lo)], h + s.offset, s.filesz);
  return "";
}
