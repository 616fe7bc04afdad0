// The crash report's symbols, from the program's ELF file.
#include "driver/symbols.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cpu/memio.h"
#include "driver/crash.h"
#include "driver/machine.h"

static std::string symbols_path;
static bool symbols_named;

void symbols_file(const char *path, bool named) {
  symbols_path = path;
  symbols_named = named;
}

namespace {

constexpr int MAX_FRAMES = 16;
constexpr int SP = 29;

// Guest words (the stack, the code): RAM only, aligned.
bool read_word(uint32_t addr, uint32_t *v) {
  uint32_t window = addr >> 24;
  if ((window != 0x00 && window != 0x80 && window != 0xa0) || (addr & 3) || (addr & 0xffffff) >= RAM_SIZE)
    return false;
  *v = peek_32(addr);
  return true;
}

// The open file; every handle is let go on the way out.
struct Program {
  int fd = -1;
  Elf *elf = nullptr;
  Dwarf *dwarf = nullptr;                // nullptr: no debug information
  const unsigned char *ident = nullptr;  // the ELF identification, for dwarf_next_cfi
  bool missing = false;                  // no such file
  ~Program() {
    if (dwarf) dwarf_end(dwarf);
    if (elf) elf_end(elf);
    if (fd >= 0) close(fd);
  }

  // Opens path; on failure, the reason.
  std::string open_file(const char *path) {
    if (elf_version(EV_CURRENT) == EV_NONE) return "libelf cannot be used";
    fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      missing = errno == ENOENT;
      return std::string("cannot be opened (") + strerror(errno) + ")";
    }
    elf = elf_begin(fd, ELF_C_READ, nullptr);
    if (!elf || elf_kind(elf) != ELF_K_ELF) return "not an ELF file";
    GElf_Ehdr header;
    if (!gelf_getehdr(elf, &header)) return std::string("not a readable ELF file (") + elf_errmsg(-1) + ")";
    if (header.e_machine != EM_MIPS || gelf_getclass(elf) != ELFCLASS32 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB)
      return "not a 32-bit little-endian MIPS program";
    ident = reinterpret_cast<const unsigned char *>(elf_getident(elf, nullptr));
    dwarf = dwarf_begin_elf(elf, DWARF_C_READ, nullptr);
    return "";
  }

  // The contents of the section of that name, or nullptr.
  Elf_Data *section(const char *name) const {
    size_t names;
    if (elf_getshdrstrndx(elf, &names) != 0) return nullptr;
    for (Elf_Scn *scn = nullptr; (scn = elf_nextscn(elf, scn));) {
      GElf_Shdr sh;
      const char *n = gelf_getshdr(scn, &sh) ? elf_strptr(elf, names, sh.sh_name) : nullptr;
      if (n && !strcmp(n, name) && sh.sh_type != SHT_NOBITS) return elf_getdata(scn, nullptr);
    }
    return nullptr;
  }

  // The function symbol whose range holds addr: its name, start and size.
  const char *function(uint32_t addr, uint32_t *start, uint32_t *size = nullptr) const {
    for (Elf_Scn *scn = nullptr; (scn = elf_nextscn(elf, scn));) {
      GElf_Shdr sh;
      if (!gelf_getshdr(scn, &sh) || sh.sh_type != SHT_SYMTAB || !sh.sh_entsize) continue;
      Elf_Data *data = elf_getdata(scn, nullptr);
      if (!data) continue;
      for (size_t i = 0; i < sh.sh_size / sh.sh_entsize; i++) {
        GElf_Sym sym;
        if (!gelf_getsym(data, static_cast<int>(i), &sym) || GELF_ST_TYPE(sym.st_info) != STT_FUNC ||
            sym.st_shndx == SHN_UNDEF)
          continue;
        if (addr < sym.st_value || addr - sym.st_value >= (sym.st_size ? sym.st_size : 1)) continue;
        const char *name = elf_strptr(elf, sh.sh_link, sym.st_name);
        if (!name || !*name) continue;
        *start = static_cast<uint32_t>(sym.st_value);
        if (size) *size = static_cast<uint32_t>(sym.st_size);
        return name;
      }
    }
    return nullptr;
  }

  // Whether the code of the function at addr (or the word at addr, outside
  // any function) is in guest memory as the file has it: a file of another
  // build of the program, or of another program, names nothing here. OUTSIDE:
  // addr is in none of the file's code sections.
  enum Match { SAME, DIFFERS, OUTSIDE };
  Match matches(uint32_t addr) const {
    uint32_t start = addr, size = 4;
    for (Elf_Scn *scn = nullptr; (scn = elf_nextscn(elf, scn));) {
      GElf_Shdr sh;
      if (!gelf_getshdr(scn, &sh) || sh.sh_type != SHT_PROGBITS || !(sh.sh_flags & SHF_EXECINSTR) ||
          addr - sh.sh_addr >= sh.sh_size)
        continue;
      if (function(addr, &start, &size)) size = size < 4 ? 4 : size > 4096 ? 4096 : size;
      if (start < sh.sh_addr || start - sh.sh_addr + size > sh.sh_size) return DIFFERS;
      Elf_Data *data = elf_getdata(scn, nullptr);
      if (!data || !data->d_buf || data->d_size < sh.sh_size) return DIFFERS;
      const unsigned char *code = static_cast<const unsigned char *>(data->d_buf) + (start - sh.sh_addr);
      for (uint32_t i = 0; i + 4 <= size; i += 4) {
        uint32_t word;
        if (!read_word(start + i, &word) || memcmp(&word, code + i, 4) != 0) return DIFFERS;
      }
      return SAME;
    }
    return OUTSIDE;
  }

  // The compilation unit whose ranges hold addr; through every unit when the
  // file has no address table (.debug_aranges).
  bool unit_of(uint32_t addr, Dwarf_Die *cu) const {
    if (!dwarf) return false;
    if (dwarf_addrdie(dwarf, addr, cu)) return true;
    Dwarf_Off off = 0, next;
    size_t header_size;
    while (dwarf_nextcu(dwarf, off, &next, &header_size, nullptr, nullptr, nullptr) == 0) {
      if (dwarf_offdie(dwarf, off + header_size, cu) && dwarf_haspc(cu, addr) > 0) return true;
      off = next;
    }
    return false;
  }

  // "file:line" of addr, or "" when the line table does not cover it.
  std::string line(uint32_t addr) const {
    Dwarf_Die cu;
    if (!unit_of(addr, &cu)) return "";
    Dwarf_Line *l = dwarf_getsrc_die(&cu, addr);
    int lineno;
    const char *src = l ? dwarf_linesrc(l, nullptr, nullptr) : nullptr;
    if (!src || dwarf_lineno(l, &lineno) != 0 || lineno <= 0) return "";
    return std::string(src) + ":" + std::to_string(lineno);
  }
};

// A register value of a frame, or nothing known of it.
struct Value {
  uint32_t v;
  bool known;
};

// What the call frame information says at one address: the CFA as a
// register plus an offset, and how the caller's value of each register is
// found. libdw reads the entries (dwarf_next_cfi); its own evaluation
// (dwarf_cfi_addrframe) wants a MIPS ABI description that elfutils 0.188,
// Debian 12's, does not have, so the few rules GCC emits are applied here,
// and any other ends the backtrace.
struct Rules {
  enum Kind : uint8_t { SAME, UNDEFINED, OFFSET, VAL_OFFSET, REGISTER };
  struct Rule {
    Kind kind = SAME;  // no rule: the frame left the register alone
    int32_t n = 0;     // CFA offset, or the register
  };
  uint32_t cfa_reg = 29;
  int32_t cfa_offset = 0;
  Rule reg[32];
};

uint64_t uleb(const uint8_t *&p, const uint8_t *end, bool *ok) {
  uint64_t v = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    uint8_t b = *p++;
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
  *ok = false;
  return 0;
}

int64_t sleb(const uint8_t *&p, const uint8_t *end, bool *ok) {
  uint64_t v = 0;
  int shift = 0;
  for (; p < end && shift < 64; shift += 7) {
    uint8_t b = *p++;
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) {
      shift += 7;
      if (shift < 64 && (b & 0x40)) v |= ~uint64_t(0) << shift;
      return static_cast<int64_t>(v);
    }
  }
  *ok = false;
  return 0;
}

uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Runs the instructions [p, end) from location loc until it passes target.
// initial: the CIE's rules, for DW_CFA_restore. False on an instruction it
// does not know (an expression, say): no rules rather than wrong ones.
bool run_cfa(const uint8_t *p, const uint8_t *end, const Dwarf_CIE &cie, uint32_t loc, uint32_t target,
             Rules *r, const Rules &initial) {
  Rules saved[8];
  int nsaved = 0;
  bool ok = true;
  auto set = [&](uint64_t reg, Rules::Kind kind, int64_t n) {
    if (reg < 32) r->reg[reg] = {kind, static_cast<int32_t>(n)};
  };
  auto advance = [&](uint64_t delta) {
    loc += static_cast<uint32_t>(delta * cie.code_alignment_factor);
    return loc <= target;
  };
  const int64_t daf = cie.data_alignment_factor;
  while (p < end && ok) {
    uint8_t op = *p++;
    uint8_t low = op & 0x3f;
    switch (op >> 6) {
      case 1:
        if (!advance(low)) return true;
        continue;
      case 2: set(low, Rules::OFFSET, static_cast<int64_t>(uleb(p, end, &ok)) * daf); continue;
      case 3:
        if (low < 32) r->reg[low] = initial.reg[low];
        continue;
    }
    switch (op) {
      case DW_CFA_nop: break;
      case DW_CFA_set_loc:
        if (end - p < 4) return false;
        loc = le32(p);
        p += 4;
        if (loc > target) return true;
        break;
      case DW_CFA_advance_loc1:
        if (end - p < 1) return false;
        if (!advance(*p++)) return true;
        break;
      case DW_CFA_advance_loc2:
        if (end - p < 2) return false;
        p += 2;
        if (!advance(p[-2] | p[-1] << 8)) return true;
        break;
      case DW_CFA_advance_loc4:
        if (end - p < 4) return false;
        p += 4;
        if (!advance(le32(p - 4))) return true;
        break;
      case DW_CFA_offset_extended: {
        uint64_t reg = uleb(p, end, &ok);
        set(reg, Rules::OFFSET, static_cast<int64_t>(uleb(p, end, &ok)) * daf);
        break;
      }
      case DW_CFA_offset_extended_sf: {
        uint64_t reg = uleb(p, end, &ok);
        set(reg, Rules::OFFSET, sleb(p, end, &ok) * daf);
        break;
      }
      case DW_CFA_val_offset: {
        uint64_t reg = uleb(p, end, &ok);
        set(reg, Rules::VAL_OFFSET, static_cast<int64_t>(uleb(p, end, &ok)) * daf);
        break;
      }
      case DW_CFA_val_offset_sf: {
        uint64_t reg = uleb(p, end, &ok);
        set(reg, Rules::VAL_OFFSET, sleb(p, end, &ok) * daf);
        break;
      }
      case DW_CFA_restore_extended: {
        uint64_t reg = uleb(p, end, &ok);
        if (reg < 32) r->reg[reg] = initial.reg[reg];
        break;
      }
      case DW_CFA_undefined: set(uleb(p, end, &ok), Rules::UNDEFINED, 0); break;
      case DW_CFA_same_value: set(uleb(p, end, &ok), Rules::SAME, 0); break;
      case DW_CFA_register: {
        uint64_t reg = uleb(p, end, &ok), from = uleb(p, end, &ok);
        if (from >= 32) return false;
        set(reg, Rules::REGISTER, static_cast<int64_t>(from));
        break;
      }
      case DW_CFA_remember_state:
        if (nsaved == 8) return false;
        saved[nsaved++] = *r;
        break;
      case DW_CFA_restore_state:
        if (nsaved == 0) return false;
        *r = saved[--nsaved];
        break;
      case DW_CFA_def_cfa:
        r->cfa_reg = static_cast<uint32_t>(uleb(p, end, &ok));
        r->cfa_offset = static_cast<int32_t>(uleb(p, end, &ok));
        break;
      case DW_CFA_def_cfa_sf:
        r->cfa_reg = static_cast<uint32_t>(uleb(p, end, &ok));
        r->cfa_offset = static_cast<int32_t>(sleb(p, end, &ok) * daf);
        break;
      case DW_CFA_def_cfa_register: r->cfa_reg = static_cast<uint32_t>(uleb(p, end, &ok)); break;
      case DW_CFA_def_cfa_offset: r->cfa_offset = static_cast<int32_t>(uleb(p, end, &ok)); break;
      case DW_CFA_def_cfa_offset_sf: r->cfa_offset = static_cast<int32_t>(sleb(p, end, &ok) * daf); break;
      default: return false;  // expressions and the rest
    }
  }
  return ok && r->cfa_reg < 32;
}

// The rules at addr from .debug_frame, and the return address column.
bool rules_at(Elf_Data *frames, const unsigned char *ident, uint32_t addr, Rules *rules, uint32_t *ra) {
  Dwarf_Off off = 0, next;
  Dwarf_CFI_Entry entry;
  for (int r; (r = dwarf_next_cfi(ident, frames, false, off, &next, &entry)) != 1; off = next) {
    if (r != 0) return false;
    if (dwarf_cfi_cie_p(&entry) || entry.fde.end - entry.fde.start < 8) continue;
    uint32_t start = le32(entry.fde.start), range = le32(entry.fde.start + 4);
    if (addr - start >= range) continue;
    Dwarf_Off unused;
    Dwarf_CFI_Entry cie;
    if (dwarf_next_cfi(ident, frames, false, entry.fde.CIE_pointer, &unused, &cie) != 0 ||
        !dwarf_cfi_cie_p(&cie))
      return false;
    const char *aug = cie.cie.augmentation;
    if ((aug && *aug) || cie.cie.return_address_register >= 32) return false;  // none on .debug_frame
    Rules initial;
    if (!run_cfa(cie.cie.initial_instructions, cie.cie.initial_instructions_end, cie.cie, start, UINT32_MAX,
                 &initial, initial))
      return false;
    *rules = initial;
    *ra = static_cast<uint32_t>(cie.cie.return_address_register);
    return run_cfa(entry.fde.start + 8, entry.fde.end, cie.cie, start, addr, rules, initial);
  }
  return false;
}

// The caller's registers from this frame's (regs) by the rules; false when
// its CFA rests on a register not known.
bool unwind(const Rules &rules, const Value *regs, Value *caller, uint32_t *cfa) {
  if (!regs[rules.cfa_reg].known) return false;
  *cfa = regs[rules.cfa_reg].v + static_cast<uint32_t>(rules.cfa_offset);
  for (int r = 0; r < 32; r++) {
    const Rules::Rule &rule = rules.reg[r];
    uint32_t at = *cfa + static_cast<uint32_t>(rule.n);
    switch (rule.kind) {
      // No rule: this frame left the register alone (the ABI's convention
      // for the registers GCC's frame information does not mention, the
      // return address of a function that has not saved it among them).
      case Rules::SAME: caller[r] = regs[r]; break;
      case Rules::UNDEFINED: caller[r] = {0, false}; break;
      case Rules::OFFSET: caller[r].known = read_word(at, &caller[r].v); break;
      case Rules::VAL_OFFSET: caller[r] = {at, true}; break;
      case Rules::REGISTER: caller[r] = regs[rule.n]; break;
    }
  }
  caller[SP] = {*cfa, true};  // the caller's stack pointer is the CFA
  return true;
}

void print_frame(FILE *out, const Program &p, int n, uint32_t addr) {
  uint32_t start = 0;
  const char *name = p.function(addr, &start);
  std::string where = p.line(addr);
  fprintf(out, "  #%d 0x%08x in %s", n, addr, name ? name : "??");
  if (name && addr != start) fprintf(out, "+0x%x", addr - start);
  if (!where.empty()) fprintf(out, " at %s", where.c_str());
  fputc('\n', out);
}

}  // namespace

void symbols_report(FILE *out) {
  if (symbols_path.empty()) return;
  Program p;
  std::string why = p.open_file(symbols_path.c_str());
  if (!why.empty()) {
    if (symbols_named || !p.missing)
      fprintf(out, "tixa: symbols: %s: %s; no program symbols in this report\n", symbols_path.c_str(),
              why.c_str());
    return;
  }
  Value regs[32];
  for (int r = 0; r < 32; r++) regs[r] = {gpr[r], true};
  Elf_Data *frames = p.section(".debug_frame");
  uint32_t pc = pc0;
  for (int n = 0; n < MAX_FRAMES; n++) {
    // A caller's frame is shown at its call instruction, before the delay
    // slot that the return address follows.
    uint32_t at = n == 0 ? pc : pc - 8;
    if (n > 0 && firmware_code(at)) {
      fprintf(out, "  #%d 0x%08x in the firmware's code\n", n, at);
      break;
    }
    Program::Match match = p.matches(at);
    if (n == 0 && match == Program::DIFFERS) {
      fprintf(
          out,
          "tixa: symbols: %s: not the program in memory (its code at 0x%08x differs); no program symbols in "
          "this report\n",
          symbols_path.c_str(), at);
      break;
    }
    if (n == 0) fprintf(out, "backtrace (from %s):\n", symbols_path.c_str());
    if (match != Program::SAME) {  // code made at run time, or of another build
      fprintf(out, "  #%d 0x%08x: not code of %s\n", n, at, symbols_path.c_str());
      break;
    }
    print_frame(out, p, n, at);
    Rules rules;
    uint32_t ra, cfa;
    Value caller[32];
    if (!frames || !rules_at(frames, p.ident, at, &rules, &ra) || !unwind(rules, regs, caller, &cfa) ||
        !caller[ra].known)
      break;
    uint32_t ret = caller[ra].v;
    // The stack only grows downwards, and a frame that returns to itself with
    // the same stack is no caller.
    if (ret == 0 || (ret & 3) || cfa < regs[SP].v || (ret == pc && cfa == regs[SP].v)) break;
    pc = ret;
    for (int r = 0; r < 32; r++) regs[r] = caller[r];
  }
}
