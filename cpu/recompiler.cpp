// R3000A to x86-64 translator: the backend "recompiler". A block is the code
// from one pc in RAM to the delay slot of the first jump or branch that is
// always taken (at most BLOCK_MAX instructions; a conditional branch before
// that leaves it when taken), translated once into host code that keeps the
// guest's registers in gpr and calls the interpreter for everything but the
// ALU operations, the branches and the loads and stores of plain RAM.
//
// The rules are those of cpu.h, kept exactly:
// - a block runs only when nothing is pending, r0 is 0 and the slice has
//   room for all of it; anything else is interpreted;
// - nstp and pc0 are written before each call out of translated code, and
//   the instruction called for runs through opcode(), the interpreter's own;
// - a taken jump sets nb and saute as delay_slot_step does, and a target
//   that may be a firmware entry goes through delay_slot_step itself;
// - a store into RAM that holds translated code drops the blocks over it
//   (ram_written, code_written), and the running block is left after it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "cpu/cpu.h"
#include "cpu/decode.h"
#include "cpu/memio.h"
#include "driver/quit.h"

#if defined(__x86_64__)

#include <xbyak/xbyak.h>

namespace {

constexpr uint32_t BLOCK_MAX = 64;  // instructions in a block
constexpr uint32_t RAM_WORDS = RAM_SIZE / 4;
constexpr size_t CACHE_SIZE = 32u << 20;      // host code, flushed whole when full
constexpr size_t BLOCK_CODE_MAX = 32u << 10;  // host code one block may take
constexpr uint32_t BLOCKS_MAX = RECOMPILER_BLOCKS_MAX;

struct Block {
  uint32_t pc, len;            // the guest code: len instructions from pc
  void (*code)(uint32_t end);  // runs it, and the blocks it leads to while nstp stays within end
  const void *body;            // where a block that leads here jumps: after code's prologue
};

Block blocks[BLOCKS_MAX];
uint32_t nblocks;
Block *block_at[RAM_WORDS];           // by RAM word of the first instruction; the pc tells mirrors apart
uint64_t code_words[RAM_WORDS / 64];  // RAM words some block was translated from
uint8_t code_pages[RAM_SIZE >> 12];   // 4 KiB pages of RAM with a word of code_words set
uint32_t touched_lo = RAM_WORDS, touched_hi;  // the range of block_at in use

uint8_t *cache;  // CACHE_SIZE bytes, never writable and executable at once
size_t cache_used;
bool unusable;  // no code memory, or the globals out of reach: interpret

uint32_t translated;        // blocks since the last reset
bool dropped;               // a block was dropped since the running one was entered
std::exception_ptr thrown;  // what a call out of translated code threw, rethrown outside it
uint8_t taken;              // the block's branch is taken (while its delay slot runs)

// With TIXA_PERF_MAP set, each translated block is named in /tmp/perf-<pid>.map
// ("tixa_<pc>"), so that perf can tell blocks apart; opened at the first block.
FILE *perf_map;
bool perf_map_asked;
void perf_map_block(const void *code, size_t size, uint32_t pc) {
  if (!perf_map_asked) {
    perf_map_asked = true;
    if (getenv("TIXA_PERF_MAP")) {
      char path[64];
      snprintf(path, sizeof path, "/tmp/perf-%d.map", static_cast<int>(getpid()));
      perf_map = fopen(path, "w");
      if (!perf_map) fprintf(stderr, "recompiler: cannot write %s; blocks are not named for perf\n", path);
    }
  }
  if (!perf_map) return;
  fprintf(perf_map, "%llx %zx tixa_%08x\n",
          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(code)), size, pc);
  fflush(perf_map);
}
// The fast paths' one test: by 4 KiB page of the address space, PAGE_LOAD
// when a load there goes through the interpreter, PAGE_STORE when a store
// does. Everything outside RAM's windows has both; in RAM, loads from the
// pages of the pad buffer's two words and, under the CD-ROM flag, of the
// vblank counter's word, stores into pages holding translated code or while
// the cache is isolated. Built again whenever what it folds changes
// (page_keys): the calls out of translated code leave the block when it did,
// so that a running block always sees it current.
constexpr uint8_t PAGE_LOAD = 1, PAGE_STORE = 2;
constexpr uint32_t RAM_PAGES = RAM_SIZE >> 12;
constexpr uint32_t RAM_WINDOWS[] = {0x00, 0x80, 0xa0};  // top bytes
uint8_t page_slow[1u << 20];

struct PageKeys {
  int32_t pad_buf, v_count;
  uint32_t cacamode, isolated;
  bool operator==(const PageKeys &) const = default;
};
PageKeys page_keys;  // what page_slow was built for
bool page_slow_built;

PageKeys keys_now() { return {pad_buf, V_Count, cacamode, cp0[12] & 0x10000}; }

// Marks RAM page p (4 KiB) in every window and mirror of RAM.
void mark_ram_page(uint32_t p, uint8_t bits) {
  for (uint32_t top : RAM_WINDOWS)
    for (uint32_t m = top << 12; m < (top + 1) << 12; m += RAM_PAGES) page_slow[m + p] |= bits;
}

void page_slow_build() {
  const PageKeys k = keys_now();
  if (!page_slow_built) memset(page_slow, PAGE_LOAD | PAGE_STORE, sizeof page_slow);
  for (uint32_t top : RAM_WINDOWS) memset(page_slow + (top << 12), 0, 1u << 12);
  for (uint32_t p = 0; p < RAM_PAGES; p++)
    if (code_pages[p] || k.isolated) mark_ram_page(p, PAGE_STORE);
  const uint32_t pad = static_cast<uint32_t>(k.pad_buf) & ~3u;  // its aligned word and the next
  for (uint32_t b = pad; b < pad + 8; b += 4)
    if (b < RAM_SIZE) mark_ram_page(b >> 12, PAGE_LOAD);
  if (k.cacamode == 1 && static_cast<uint32_t>(k.v_count) < RAM_SIZE / 4)
    mark_ram_page(static_cast<uint32_t>(k.v_count) >> 10, PAGE_LOAD);
  page_keys = k;
  page_slow_built = true;
}

// Whether page_slow is no longer what the machine needs.
bool page_keys_changed() { return !page_slow_built || !(keys_now() == page_keys); }

// ---- calls out of translated code ----------------------------------------------------------

// The instruction w at pc0 (nstp: those before it), by the interpreter.
// True when the block is to be left: the instruction moved the pc (an
// exception, the CD-ROM stub's pseudo-interrupt), code was dropped, or it threw.
bool call_opcode(uint32_t w, uint32_t next) {
  oc = w;
  try {
    opcode(w);
  } catch (...) {
    thrown = std::current_exception();
    return true;
  }
  return pc0 != next || dropped || page_keys_changed();
}

// The delay slot w at pc0, by the interpreter, with its jump (to nb) taken
// or not: opcode() ends it as the interpreter ends any delay slot.
void call_slot(uint32_t w, uint32_t is_taken) {
  nc = is_taken;
  oc = w;
  try {
    opcode(w);
  } catch (...) {
    thrown = std::current_exception();
  }
}

// A taken jump to nb that may be a firmware entry, after its delay slot:
// next is the delay slot's successor, nstp counts the slot.
void call_jump(uint32_t next) {
  nc = 1;
  try {
    pc0 = delay_slot_step(next, [] { return nstp; });
  } catch (...) {
    thrown = std::current_exception();
  }
}

// ---- decoding -------------------------------------------------------------------------------

using namespace decode;

// Whether the branch w may not be taken (the block goes on after its delay
// slot): the conditional ones but those always taken (BEQ of a register with
// itself, BGEZ BGEZAL BLEZ of r0).
bool falls_through(uint32_t w) {
  uint32_t op = op_of(w), rs = rs_of(w);
  if (op == 0x01) return rs != 0 || !(rt_of(w) & 1);
  if (op == 0x04) return rs != rt_of(w);
  if (op == 0x06) return rs != 0;
  return op == 0x05 || op == 0x07;
}

// ---- the emitter ----------------------------------------------------------------------------

using namespace Xbyak::util;

// Offset of a global from gpr, which rbx holds in translated code.
int32_t off(const void *p) {
  return static_cast<int32_t>(reinterpret_cast<const uint8_t *>(p) - reinterpret_cast<const uint8_t *>(gpr));
}
bool reachable(const void *p, size_t size) {
  auto d = reinterpret_cast<const uint8_t *>(p) - reinterpret_cast<const uint8_t *>(gpr);
  return d > INT32_MIN / 2 && d + static_cast<ptrdiff_t>(size) < INT32_MAX / 2;
}

struct Emitter : Xbyak::CodeGenerator {
  struct Stub {  // the out-of-line call for an instruction whose fast path failed
    Xbyak::Label at, back;
    uint32_t w, pc, i;
    bool slot, conditional;
    uint32_t branch;  // a delay slot emitted before its branch's test (at pc - 4): the branch, else 0
  };
  Stub stubs[BLOCK_MAX];
  uint32_t nstubs = 0;
  Xbyak::Label exit, body, again;  // again: the body after its registers are loaded
  Xbyak::Label at[BLOCK_MAX];      // instruction k's code, for the k that jumps of the block lead to
  bool inside[BLOCK_MAX] = {};     // those k: the first instruction, and no delay slot
  uint32_t start = 0;              // the block's pc
  uint32_t len = 0;                // the block's instructions
  const uint32_t *code = nullptr;  // and their words
  bool slot_conditional = false;   // the delay slot being emitted follows a conditional branch
  uint32_t slot_branch = 0;        // and that branch, when its test comes after the slot

  // The guest registers the block uses most live in host registers while it
  // runs: loaded at its body's start, stored before every call out of it
  // (those the block writes) and loaded again after one, and stored at its
  // end, so that gpr is whole wherever anything else can read it. eax, ecx
  // and edx are the scratch registers; rbx holds gpr, r13d the end of the
  // budget and r12d the count at the block's entry less that end plus the
  // block's length (so that there is room for another round while r12d <= 0).
  static constexpr int HOST_REGS = 9;
  const Xbyak::Reg32 host[HOST_REGS] = {r8d, r9d, r10d, r11d, r14d, r15d, ebp, esi, edi};
  int8_t host_of[32];
  uint32_t mapped = 0, written = 0;  // guest registers in host registers; those the block writes
  size_t after_mult = 0;  // the code's size right after a MULT(U), whose LO and HI eax and edx still hold

  Emitter(size_t max, void *where) : CodeGenerator(max, where) { setDefaultJmpNEAR(true); }

  Xbyak::Address g32(const void *p) { return dword[rbx + off(p)]; }
  Xbyak::Address g8(const void *p) { return byte[rbx + off(p)]; }
  Xbyak::Address reg(uint32_t r) { return dword[rbx + 4 * static_cast<int32_t>(r)]; }

  bool in_host(uint32_t r) const { return r && (mapped >> r & 1); }
  const Xbyak::Reg32 &hreg(uint32_t r) const { return host[host_of[r]]; }
  // f(where guest register r is: its host register or its word in gpr); r is not r0.
  template <class F>
  void with(uint32_t r, F f) {
    if (in_host(r))
      f(hreg(r));
    else
      f(reg(r));
  }

  void get(const Xbyak::Reg32 &d, uint32_t r) {
    if (r == 0)
      xor_(d, d);
    else if (in_host(r)) {
      if (hreg(r) != d) mov(d, hreg(r));
    } else
      mov(d, reg(r));
  }
  void put(uint32_t r, const Xbyak::Reg32 &s) {
    if (!r) return;
    if (in_host(r)) {
      if (hreg(r) != s) mov(hreg(r), s);
    } else
      mov(reg(r), s);
  }
  void put_imm(uint32_t r, uint32_t v) {
    if (!r) return;
    if (in_host(r)) {
      if (v)
        mov(hreg(r), v);
      else
        xor_(hreg(r), hreg(r));
    } else
      mov(reg(r), v);
  }
  void move(uint32_t d, uint32_t s) {
    if (!d || d == s) return;
    if (in_host(d))
      get(hreg(d), s);
    else if (s == 0)
      mov(reg(d), 0);
    else if (in_host(s))
      mov(reg(d), hreg(s));
    else {
      mov(eax, reg(s));
      mov(reg(d), eax);
    }
  }
  // The register d's result is built in: its host register, else eax (then stored by done()).
  Xbyak::Reg32 target(uint32_t d) { return in_host(d) ? hreg(d) : eax; }
  void done(uint32_t d, const Xbyak::Reg32 &t) {
    if (!in_host(d)) mov(reg(d), t);
  }

  // Picks the registers to keep in host registers: the most used, at least
  // twice, a use inside a loop of the block (from a jump back to where it
  // leads) counting 8 times more for each loop around it.
  void allocate(const uint32_t *words, uint32_t pc, uint32_t n) {
    uint32_t uses[32] = {}, writes = 0, weight[BLOCK_MAX];
    for (uint32_t i = 0; i < n; i++) weight[i] = 1;
    for (uint32_t j = 0; j + 1 < n; j++) {
      uint32_t t = is_jump(words[j]) ? jump_target(words[j], pc + 4 * j) : 1;
      if (t == 1 || t - pc > 4 * j || (t & 3)) continue;
      for (uint32_t i = (t - pc) / 4; i <= j + 1; i++)
        weight[i] = weight[i] < 4096 ? weight[i] * 8 : weight[i];
    }
    for (uint32_t i = 0; i < n; i++) {
      uint32_t w = words[i];
      uses[rs_of(w)] += weight[i];
      uses[rt_of(w)] += weight[i];
      if (op_of(w) == 0) uses[rd_of(w)] += weight[i];
      writes |= 1u << rt_of(w) | 1u << rd_of(w) |
                1u << 31;  // over the mark: a store of an unchanged value is harmless
    }
    for (int8_t &h : host_of) h = -1;
    for (int k = 0; k < HOST_REGS; k++) {
      uint32_t best = 0;
      for (uint32_t r = 1; r < 32; r++)
        if (!(mapped >> r & 1) && uses[r] >= 2 && (best == 0 || uses[r] > uses[best])) best = r;
      if (!best) break;
      mapped |= 1u << best;
      host_of[best] = static_cast<int8_t>(k);
    }
    written = writes & mapped;
  }
  void load_mapped() {
    for (uint32_t r = 1; r < 32; r++)
      if (mapped >> r & 1) mov(host[host_of[r]], reg(r));
  }
  void store_written() {
    for (uint32_t r = 1; r < 32; r++)
      if (written >> r & 1) mov(reg(r), host[host_of[r]]);
  }
  void call_fn(const void *f) {
    mov(rax, reinterpret_cast<uintptr_t>(f));
    call(rax);
  }
  // pc0 and nstp as the interpreter has them while instruction i at pc runs.
  void at_instruction(uint32_t pc, uint32_t i) {
    mov(g32(&pc0), pc);
    lea(eax, ptr[r12 + r13 + (static_cast<int32_t>(i) - static_cast<int32_t>(len))]);
    mov(g32(&nstp), eax);
  }
  // The instruction at pc by the interpreter: inline, or as a stub's body.
  void interpreted(uint32_t w, uint32_t pc, uint32_t i, bool slot, bool conditional) {
    store_written();
    at_instruction(pc, i);
    mov(edi, w);
    if (slot) {
      if (conditional)
        movzx(esi, g8(&taken));
      else
        mov(esi, 1);
      call_fn(reinterpret_cast<const void *>(call_slot));
      jmp(exit);
    } else {
      mov(esi, pc + 4);
      call_fn(reinterpret_cast<const void *>(call_opcode));
      test(al, al);
      jnz(exit);
      load_mapped();
    }
  }
  Xbyak::Label &slow(uint32_t w, uint32_t pc, uint32_t i, bool slot) {
    Stub &s = stubs[nstubs++];
    s.w = w;
    s.pc = pc;
    s.i = i;
    s.slot = slot;
    s.conditional = slot_conditional;
    s.branch = slot ? slot_branch : 0;
    return s.at;
  }

  // eax = the effective address rs + simm; the fast path leaves for the stub
  // unless its page has not the bit in page_slow (it is then in RAM); then
  // eax = its RAM offset, aligned to size.
  void ram_address(uint32_t w, uint32_t size, uint8_t bit, Xbyak::Label &to_stub) {
    uint32_t rs = rs_of(w);
    auto simm = static_cast<int32_t>(simm_of(w));
    if (rs == 0)
      mov(eax, simm);
    else if (in_host(rs) && simm)
      lea(eax, ptr[hreg(rs).cvt64() + simm]);
    else {
      get(eax, rs);
      if (simm) add(eax, simm);
    }
    mov(ecx, eax);
    shr(ecx, 12);
    test(byte[rbx + rcx + off(page_slow)], bit);
    jnz(to_stub);
    and_(eax, (RAM_SIZE - 1) & ~(size - 1));
  }

  // LB LH LW LBU LHU: plain RAM inline; the pages of the pad buffer's words
  // (and, under the CD-ROM flag, the vblank counter's) through the interpreter.
  void load(uint32_t w, uint32_t pc, uint32_t i, bool slot) {
    uint32_t op = op_of(w), size = op == 0x23 ? 4 : (op & 1) ? 2 : 1, rt = rt_of(w);
    Xbyak::Label &to_stub = slow(w, pc, i, slot);
    ram_address(w, size, PAGE_LOAD, to_stub);
    if (rt) {
      Xbyak::Reg32 t = target(rt);
      switch (op) {
        case 0x20: movsx(t, byte[rbx + rax + off(RAM)]); break;
        case 0x21: movsx(t, word[rbx + rax + off(RAM)]); break;
        case 0x23: mov(t, dword[rbx + rax + off(RAM)]); break;
        case 0x24: movzx(t, byte[rbx + rax + off(RAM)]); break;
        case 0x25: movzx(t, word[rbx + rax + off(RAM)]); break;
      }
      done(rt, t);
    }
    L(stubs[nstubs - 1].back);
  }

  // SB SH SW: plain RAM inline when the cache is not isolated and the page
  // holds no translated code.
  void store(uint32_t w, uint32_t pc, uint32_t i, bool slot) {
    uint32_t op = op_of(w), size = op == 0x2b ? 4 : op == 0x29 ? 2 : 1, rt = rt_of(w);
    Xbyak::Label &to_stub = slow(w, pc, i, slot);
    ram_address(w, size, PAGE_STORE, to_stub);
    Xbyak::Reg32 v = edx;
    if (in_host(rt))
      v = hreg(rt);
    else
      get(edx, rt);
    switch (size) {
      case 4: mov(dword[rbx + rax + off(RAM)], v); break;
      case 2: mov(word[rbx + rax + off(RAM)], v.cvt16()); break;
      default: mov(byte[rbx + rax + off(RAM)], v.cvt8()); break;
    }
    L(stubs[nstubs - 1].back);
  }

  // rd = rs op rt for ADD(U) SUB(U) AND OR XOR NOR (no trap on overflow).
  void alu3(uint32_t fn, uint32_t rd, uint32_t rs, uint32_t rt) {
    if (!rd) return;
    const bool sub_ = fn == 0x22 || fn == 0x23, nor_ = fn == 0x27, and_op = fn == 0x24;
    if (!nor_) {  // an operand r0
      if (rt == 0) {
        if (and_op)
          put_imm(rd, 0);
        else
          move(rd, rs);
        return;
      }
      if (rs == 0 && !sub_) {
        if (and_op)
          put_imm(rd, 0);
        else
          move(rd, rt);
        return;
      }
    }
    auto apply = [&](const Xbyak::Reg32 &d, uint32_t r) {  // d op= r, r0 being 0
      if (r == 0) return;                                  // only for SUB and NOR, where it changes nothing
      with(r, [&](const Xbyak::Operand &o) {
        if (fn <= 0x21)
          add(d, o);
        else if (sub_)
          sub(d, o);
        else if (and_op)
          and_(d, o);
        else if (fn == 0x26)
          xor_(d, o);
        else
          or_(d, o);  // OR, NOR
      });
    };
    Xbyak::Reg32 d = target(rd);
    if (in_host(rd) && rd == rt && rd != rs) {  // d holds rt
      if (sub_) {
        neg(d);  // rs - rt = -rt + rs
        if (rs) with(rs, [&](const Xbyak::Operand &o) { add(d, o); });
      } else {
        apply(d, rs);
      }
    } else {
      if (!(in_host(rd) && rd == rs)) get(d, rs);
      apply(d, rt);
    }
    if (nor_) not_(d);
    done(rd, d);
  }

  // rt = rs op imm for ADDI(U) ANDI ORI XORI.
  void alui(uint32_t op, uint32_t rt, uint32_t rs, uint32_t imm) {
    if (!rt) return;
    auto apply = [&](const Xbyak::Operand &d) {
      if (op <= 0x09) {
        if (imm) add(d, static_cast<int32_t>(imm));
      } else if (op == 0x0c) {
        and_(d, static_cast<int32_t>(imm));
      } else if (op == 0x0d) {
        if (imm) or_(d, static_cast<int32_t>(imm));
      } else if (imm) {
        xor_(d, static_cast<int32_t>(imm));
      }
    };
    if (rs == 0) {
      put_imm(rt, op == 0x0c ? 0 : imm);
      return;
    }
    if (rs == rt) {
      with(rt, apply);
      return;
    }
    if (in_host(rt) && in_host(rs) && op <= 0x09 && imm) {
      lea(hreg(rt), ptr[hreg(rs).cvt64() + static_cast<int32_t>(imm)]);
      return;
    }
    Xbyak::Reg32 d = target(rt);
    get(d, rs);
    apply(d);
    done(rt, d);
  }

  // rd = rt shifted by sa (SLL SRL SRA) or by rs (SLLV SRLV SRAV: x86 takes the count mod 32 too).
  void shift(uint32_t fn, uint32_t rd, uint32_t rt, uint32_t rs, uint32_t sa) {
    if (!rd) return;
    if (rt == 0) {
      put_imm(rd, 0);
      return;
    }
    const bool variable = fn & 4;
    if (variable) get(ecx, rs);
    Xbyak::Reg32 d = target(rd);
    get(d, rt);
    if (variable) {
      switch (fn & 3) {
        case 0: shl(d, cl); break;
        case 2: shr(d, cl); break;
        default: sar(d, cl); break;
      }
    } else if (sa) {
      switch (fn & 3) {
        case 0: shl(d, sa); break;
        case 2: shr(d, sa); break;
        default: sar(d, sa); break;
      }
    }
    done(rd, d);
  }

  // Flags for a against b (b may be r0); signed and unsigned conditions alike.
  void compare(uint32_t a, uint32_t b) {
    if (a == 0) {
      xor_(eax, eax);
      if (b == 0)
        test(eax, eax);
      else
        with(b, [&](const Xbyak::Operand &o) { cmp(eax, o); });
    } else if (b == 0) {
      with(a, [&](const Xbyak::Operand &o) { cmp(o, 0); });
    } else if (in_host(a)) {
      with(b, [&](const Xbyak::Operand &o) { cmp(hreg(a), o); });
    } else if (in_host(b)) {
      cmp(reg(a), hreg(b));
    } else {
      mov(eax, reg(a));
      cmp(eax, reg(b));
    }
  }
  void compare_imm(uint32_t a, int32_t v) {
    if (a == 0) {
      xor_(eax, eax);
      cmp(eax, v);
    } else {
      with(a, [&](const Xbyak::Operand &o) { cmp(o, v); });
    }
  }
  // rd = 1 when the flags say less (signed or unsigned), else 0.
  void set_less(uint32_t rd, bool is_signed) {
    Xbyak::Reg32 d = target(rd);
    if (is_signed)
      setl(al);
    else
      setb(al);
    movzx(d, al);
    done(rd, d);
  }

  // One instruction that is not a jump; false when it must be interpreted.
  bool inline_op(uint32_t w, uint32_t pc, uint32_t i, bool slot) {
    uint32_t rs = rs_of(w), rt = rt_of(w), rd = rd_of(w), sa = sa_of(w);
    switch (op_of(w)) {
      case 0x00:
        switch (w & 0x3f) {
          case 0x00:
          case 0x02:
          case 0x03:
          case 0x04:
          case 0x06:
          case 0x07: shift(w & 0x3f, rd, rt, rs, sa); return true;  // SLL (NOP) SRL SRA SLLV SRLV SRAV
          case 0x10:
          case 0x12:  // MFHI MFLO
            if (rd) {
              Xbyak::Reg32 d = target(rd);
              if (after_mult == getSize())  // nothing emitted since: the product is still in edx:eax
                mov(d, (w & 0x3f) == 0x10 ? edx : eax);
              else
                mov(d, g32((w & 0x3f) == 0x10 ? &HI : &LO));
              done(rd, d);
            }
            return true;
          case 0x11:
          case 0x13:  // MTHI MTLO
            get(eax, rs);
            mov(g32((w & 0x3f) == 0x11 ? &HI : &LO), eax);
            return true;
          case 0x18:
          case 0x19:  // MULT MULTU
            get(eax, rs);
            if (rt == 0) {
              xor_(ecx, ecx);
              if ((w & 0x3f) == 0x18)
                imul(ecx);
              else
                mul(ecx);
            } else {
              with(rt, [&](const Xbyak::Operand &o) {
                if ((w & 0x3f) == 0x18)
                  imul(o);
                else
                  mul(o);
              });
            }
            mov(g32(&LO), eax);
            mov(g32(&HI), edx);
            after_mult = getSize();
            return true;
          case 0x1a:
          case 0x1b: {  // DIV DIVU: a zero divisor and -2^31 / -1 by the interpreter
            Xbyak::Label &to_stub = slow(w, pc, i, slot);
            get(eax, rs);
            get(ecx, rt);
            test(ecx, ecx);
            jz(to_stub);
            if ((w & 0x3f) == 0x1a) {
              Xbyak::Label fine;
              cmp(ecx, -1);
              jne(fine);
              cmp(eax, 0x80000000);
              je(to_stub);
              L(fine);
              cdq();
              idiv(ecx);
            } else {
              xor_(edx, edx);
              div(ecx);
            }
            mov(g32(&LO), eax);
            mov(g32(&HI), edx);
            L(stubs[nstubs - 1].back);
            return true;
          }
          case 0x20:
          case 0x21:
          case 0x22:
          case 0x23:
          case 0x24:
          case 0x25:
          case 0x26:
          case 0x27: alu3(w & 0x3f, rd, rs, rt); return true;
          case 0x2a:
          case 0x2b:  // SLT SLTU
            if (!rd) return true;
            compare(rs, rt);
            set_less(rd, (w & 0x3f) == 0x2a);
            return true;
          default: return false;  // SYSCALL BREAK, the invalid ones
        }
      case 0x08:
      case 0x09: alui(op_of(w), rt, rs, simm_of(w)); return true;  // ADDI ADDIU
      case 0x0a:
      case 0x0b:  // SLTI SLTIU
        if (!rt) return true;
        compare_imm(rs, static_cast<int32_t>(simm_of(w)));
        set_less(rt, op_of(w) == 0x0a);
        return true;
      case 0x0c:
      case 0x0d:
      case 0x0e: alui(op_of(w), rt, rs, w & 0xffff); return true;  // ANDI ORI XORI
      case 0x0f: put_imm(rt, (w & 0xffff) << 16); return true;     // LUI
      case 0x20:
      case 0x21:
      case 0x23:
      case 0x24:
      case 0x25: load(w, pc, i, slot); return true;
      case 0x28:
      case 0x29:
      case 0x2b: store(w, pc, i, slot); return true;
      default: return false;  // COP0-2, LWL LWR SWL SWR, LWC2 SWC2, the invalid ones
    }
  }

  void instruction(uint32_t w, uint32_t pc, uint32_t i, bool slot, bool conditional) {
    if (!inline_op(w, pc, i, slot)) interpreted(w, pc, i, slot, conditional);
  }

  // The guest registers w may write (over the mark for anything but the ALU's).
  static uint32_t writes_of(uint32_t w) { return 1u << rt_of(w) | 1u << rd_of(w) | 1u << 31; }

  // The test of the conditional branch w at pc: flags set, and the x86
  // condition (a Jcc's) under which it is taken.
  enum Cond { EQ, NE, LE, GT, GE, LT };
  Cond branch_test(uint32_t w) {
    uint32_t op = op_of(w), rs = rs_of(w), rt = rt_of(w);
    if (op == 0x04 || op == 0x05) {
      compare(rs, rt);
      return op == 0x04 ? EQ : NE;
    }
    compare(rs, 0);
    switch (op) {
      case 0x06: return LE;                // BLEZ
      case 0x07: return GT;                // BGTZ
      default: return (rt & 1) ? GE : LT;  // BGEZ BGEZAL, BLTZ BLTZAL
    }
  }
  void jump_unless(Cond c, Xbyak::Label &to) {
    switch (c) {
      case EQ: jne(to); break;
      case NE: je(to); break;
      case LE: jg(to); break;
      case GT: jle(to); break;
      case GE: jl(to); break;
      case LT: jge(to); break;
    }
  }
  void set_taken(Cond c) {
    auto t = g8(&taken);
    switch (c) {
      case EQ: sete(t); break;
      case NE: setne(t); break;
      case LE: setle(t); break;
      case GT: setg(t); break;
      case GE: setge(t); break;
      case LT: setl(t); break;
    }
  }
  // The branch w at pc decided before its delay slot runs by the
  // interpreter: taken recorded, and its target in nb when taken.
  void branch_to_memory(uint32_t w, uint32_t pc) {
    Xbyak::Label no;
    Cond c = branch_test(w);
    set_taken(c);
    jump_unless(c, no);
    mov(g32(&nb), pc + 4 + (simm_of(w) << 2));
    L(no);
  }

  // The branch or jump w at pc: links, and for a jump records its target in
  // nb; returns whether it is conditional; *target is its constant target,
  // or 1 for a register jump. A conditional branch's test is left to the caller.
  bool jump(uint32_t w, uint32_t pc, uint32_t *target) {
    uint32_t op = op_of(w), rs = rs_of(w), rt = rt_of(w);
    if (op == 0x00) {  // JR JALR: rd written before rs is read
      bool link = (w & 0x3f) == 0x09;
      if (link) put_imm(rd_of(w), pc + 8);
      if (link && rd_of(w) == rs) {  // even r0: it holds the link until the instruction's end
        mov(g32(&nb), pc + 8);
      } else {
        get(eax, rs);
        mov(g32(&nb), eax);
      }
      *target = 1;
      return false;
    }
    if (op == 0x02 || op == 0x03) {  // J JAL
      if (op == 0x03) put_imm(31, pc + 8);
      *target = ((pc + 4) & 0xf0000000) | ((w << 2) & 0x0fffffff);
      mov(g32(&nb), *target);
      return false;
    }
    *target = pc + 4 + (simm_of(w) << 2);
    if (op == 0x01 && (rt & 0x10)) put_imm(31, pc + 8);  // BLTZAL BGEZAL: link always, then read rs
    return true;
  }

  // The end of the block, on to target (1: the one in edx): straight into
  // target's block when it is translated and the budget (end, in r13d) has
  // room for it, else back to recompile() with pc0, nstp and oc written.
  void chain(uint32_t target, uint32_t n) {
    Xbyak::Label fail;
    uint32_t k = (target - start) / 4;
    if (target != 1 && target - start < 4 * len && !(target & 3) && inside[k]) {
      // on at instruction k of this block, as if it had been entered there:
      // it stands (a store into it would have left it), its registers loaded
      add(r12d, static_cast<int32_t>(n) - static_cast<int32_t>(k));
      jle(k ? at[k] : again);  // else room for less than the rest of the block from k
      store_written();
      mov(g32(&pc0), target);
      counted(n, static_cast<int32_t>(n) - static_cast<int32_t>(k));
      jmp(exit);
      return;
    }
    store_written();  // the host registers are free from here on
    if (target == 1 || (in_ram(target) && !(target & 3))) {
      if (target != 1) {
        mov(rcx, qword[rbx + off(&block_at[(target & (RAM_SIZE - 1)) >> 2])]);
      } else {
        mov(ecx, edx);
        and_(ecx, (RAM_SIZE - 1) & ~3u);
        mov(rcx, qword[rbx + rcx * 2 + off(block_at)]);
      }
      test(rcx, rcx);
      jz(fail);
      if (target != 1)
        cmp(dword[rcx + offsetof(Block, pc)], target);
      else
        cmp(dword[rcx + offsetof(Block, pc)], edx);
      jne(fail);
      lea(eax, ptr[r12 + (static_cast<int32_t>(n) - static_cast<int32_t>(len))]);
      add(eax, dword[rcx + offsetof(Block, len)]);
      jg(fail);
      mov(r12d, eax);
      jmp(qword[rcx + offsetof(Block, body)]);
    }
    L(fail);
    if (target != 1)
      mov(g32(&pc0), target);
    else
      mov(g32(&pc0), edx);
    counted(n);
    jmp(exit);
  }

  // The count and last word after the block's first n instructions, as the
  // interpreter leaves them (already: how many of them r12d counts already).
  void counted(uint32_t n, int32_t already = 0) {
    mov(g32(&oc), code[n - 1]);
    lea(eax, ptr[r12 + r13 + (static_cast<int32_t>(n) - already - static_cast<int32_t>(len))]);
    mov(g32(&nstp), eax);
  }

  // The taken jump's end, after its delay slot, the block's n-th instruction:
  // next is the slot's successor.
  void take(uint32_t target, uint32_t next, uint32_t n) {
    if (target != 1 && !firmware_entry(target)) {
      mov(g32(&saute), 0);
      chain(target, n);
      return;
    }
    Xbyak::Label entry;
    if (target == 1) {  // at run time: 0xa0, 0xb0, 0xc0 (and 0xd0) asked of delay_slot_step
      mov(edx, g32(&nb));
      lea(ecx, ptr[rdx - 0xa0]);
      test(ecx, ~0x30u);
      jz(entry);
      mov(g32(&saute), 0);
      chain(1, n);
    }
    L(entry);
    store_written();
    counted(n);
    mov(edi, next);
    call_fn(reinterpret_cast<const void *>(call_jump));
    jmp(exit);
  }

  // The conditional branch w at b and its delay slot s, the block's
  // instructions i and i + 1. When the slot writes nothing the branch reads,
  // the slot runs first and the test after it decides in host code;
  // otherwise the branch is decided first (taken, nb) and tested after the
  // slot. The slot's stub, and a slot the interpreter runs, decide it first
  // in either case.
  void conditional(uint32_t w, uint32_t s, uint32_t b, uint32_t i, uint32_t target) {
    Xbyak::Label not_taken;
    slot_conditional = true;
    uint32_t reads = 1u << rs_of(w);
    if (op_of(w) == 0x04 || op_of(w) == 0x05)
      reads |= 1u << rt_of(w);  // BEQ BNE; the others' rt is no register
    if (!(writes_of(s) & reads & ~1u)) {
      slot_branch = w;
      bool inlined = inline_op(s, b + 4, i + 1, true);
      slot_branch = 0;
      if (!inlined) {
        branch_to_memory(w, b);
        interpreted(s, b + 4, i + 1, true, true);
      }
      jump_unless(branch_test(w), not_taken);
      mov(g32(&nb), target);
    } else {
      branch_to_memory(w, b);
      instruction(s, b + 4, i + 1, true, true);
      cmp(g8(&taken), 0);
      je(not_taken);
    }
    slot_conditional = false;
    take(target, b + 8, i + 2);
    L(not_taken);
  }

  void block(const uint32_t *words, uint32_t pc, uint32_t n) {
    len = n;
    push(rbx);
    push(r12);
    push(r13);
    push(r14);
    push(r15);
    push(rbp);
    sub(rsp, 8);  // with the return address, the stack stays aligned for calls
    mov(rbx, reinterpret_cast<uintptr_t>(gpr));
    mov(r13d, edi);
    mov(r12d, g32(&nstp));
    sub(r12d, r13d);
    add(r12d, static_cast<int32_t>(n));
    L(this->body);
    allocate(words, pc, n);
    load_mapped();
    L(again);
    start = pc;
    code = words;
    inside[0] = true;
    for (uint32_t i = 0; i + 1 < n;) {
      if (!is_jump(words[i])) {
        i++;
        continue;
      }
      uint32_t t = jump_target(words[i], pc + 4 * i);
      if (t != 1 && t - pc < 4 * n && !(t & 3)) inside[(t - pc) / 4] = true;
      i += 2;
    }
    for (uint32_t i = 0; i + 1 < n;) {  // delay slots are entered only from their jump
      if (!is_jump(words[i])) {
        i++;
        continue;
      }
      inside[i + 1] = false;
      i += 2;
    }
    // a conditional branch before the end leaves the block when taken (after
    // its delay slot), else the block goes on
    bool ended = false;
    for (uint32_t i = 0; i < n;) {
      uint32_t b = pc + 4 * i;
      if (i && inside[i]) {
        L(at[i]);
        after_mult = 0;  // reached from elsewhere too
      }
      if (!is_jump(words[i])) {
        instruction(words[i], b, i, false, false);
        i++;
        continue;
      }
      uint32_t target = 0;
      const bool branch = jump(words[i], b, &target);
      if (branch && falls_through(words[i])) {
        conditional(words[i], words[i + 1], b, i, target);
        i += 2;
        ended = false;
      } else {
        if (branch) mov(g32(&nb), target);  // one always taken
        instruction(words[i + 1], b + 4, i + 1, true, false);
        i += 2;
        take(target, b + 8, i);
        ended = i == n;
      }
    }
    if (!ended) chain(pc + 4 * n, n);
    L(exit);
    add(rsp, 8);
    pop(rbp);
    pop(r15);
    pop(r14);
    pop(r13);
    pop(r12);
    pop(rbx);
    ret();
    for (uint32_t k = 0; k < nstubs; k++) {
      Stub &s = stubs[k];
      L(s.at);
      if (s.branch) branch_to_memory(s.branch, s.pc - 4);
      interpreted(s.w, s.pc, s.i, s.slot, s.conditional);
      jmp(s.back);
    }
  }
};

// ---- the cache ------------------------------------------------------------------------------

void flush() {
  if (touched_lo < touched_hi)
    memset(block_at + touched_lo, 0, (touched_hi - touched_lo) * sizeof block_at[0]);
  touched_lo = RAM_WORDS;
  touched_hi = 0;
  memset(code_pages, 0, sizeof code_pages);
  page_slow_built = false;
  code_translated = false;
  memset(code_words, 0, sizeof code_words);
  nblocks = 0;
  cache_used = 0;
  dropped = true;
}

bool cache_ready() {
  if (cache || unusable) return !unusable;
  unusable = !reachable(RAM, RAM_SIZE) || !reachable(code_pages, sizeof code_pages) ||
             !reachable(&taken, 1) || !reachable(page_slow, sizeof page_slow) || !reachable(&nstp, 4) ||
             !reachable(&pad_buf, 4) || !reachable(&cacamode, 4) || !reachable(&V_Count, 4) ||
             !reachable(&saute, 4) || !reachable(block_at, sizeof block_at) || !reachable(&oc, 4) ||
             !reachable(&nb, 4) || !reachable(&HI, 4) || !reachable(&LO, 4) || !reachable(cp0, sizeof cp0);
  if (!unusable) {
    void *p = mmap(nullptr, CACHE_SIZE, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
      unusable = true;
    else
      cache = static_cast<uint8_t *>(p);
  }
  if (unusable) note("the recompiler cannot run here; the interpreter runs instead");
  return !unusable;
}

// Translates the block at pc (in RAM, aligned); nullptr when its first
// instruction is to be interpreted (a branch with a jump in its delay slot).
Block *translate(uint32_t pc) {
  if (!cache_ready()) return nullptr;
  uint32_t words[BLOCK_MAX];
  uint32_t len = 0, first = (pc & (RAM_SIZE - 1)) >> 2;
  while (len < BLOCK_MAX && first + len < RAM_WORDS) {  // within one mirror of RAM
    uint32_t w = fetch(pc + 4 * len);
    if (is_jump(w)) {
      if (len + 2 > BLOCK_MAX || first + len + 1 >= RAM_WORDS || is_jump(fetch(pc + 4 * len + 4))) break;
      words[len] = w;
      words[len + 1] = fetch(pc + 4 * len + 4);
      len += 2;
      if (!falls_through(w)) break;
      continue;
    }
    words[len++] = w;
  }
  if (len == 0) return nullptr;
  if (nblocks == BLOCKS_MAX || CACHE_SIZE - cache_used < BLOCK_CODE_MAX) flush();
  uint8_t *at = cache + cache_used;
  auto page = reinterpret_cast<uintptr_t>(at) & ~uintptr_t{4095};
  size_t span = (reinterpret_cast<uintptr_t>(at) + BLOCK_CODE_MAX - page + 4095) & ~size_t{4095};
  if (mprotect(reinterpret_cast<void *>(page), span, PROT_READ | PROT_WRITE)) return nullptr;
  size_t size;
  const void *body;
  {
    Emitter e(BLOCK_CODE_MAX, at);
    e.block(words, pc, len);
    e.ready();
    size = e.getSize();
    body = e.body.getAddress();
  }
  mprotect(reinterpret_cast<void *>(page), span, PROT_READ | PROT_EXEC);
  perf_map_block(at, size, pc);
  cache_used += (size + 15) & ~size_t{15};
  translated++;
  Block *b = &blocks[nblocks++];
  b->pc = pc;
  b->len = len;
  b->code = reinterpret_cast<void (*)(uint32_t)>(at);
  b->body = body;
  block_at[first] = b;
  if (first < touched_lo) touched_lo = first;
  if (first + 1 > touched_hi) touched_hi = first + 1;
  for (uint32_t k = first; k < first + len; k++) {
    code_words[k / 64] |= uint64_t{1} << (k % 64);
    if (!code_pages[k >> 10]) {
      code_pages[k >> 10] = 1;
      if (page_slow_built) mark_ram_page(k >> 10, PAGE_STORE);
    }
  }
  code_translated = true;
  return b;
}

// Drops the blocks translated from RAM word k.
void drop_word(uint32_t k) {
  uint32_t lo = k >= BLOCK_MAX - 1 ? k - (BLOCK_MAX - 1) : 0;
  for (uint32_t s = lo; s <= k; s++) {
    Block *b = block_at[s];
    if (b && s + b->len > k) {
      block_at[s] = nullptr;
      dropped = true;
    }
  }
  code_words[k / 64] &= ~(uint64_t{1} << (k % 64));
}

void recompile(int32_t n) {
  // traces and the debugger see every instruction on the interpreter
  if (debug_flag || fault_hook || !cache_ready()) {
    interpreter.run(n);
    return;
  }
  const uint32_t end = nstp + static_cast<uint32_t>(n);
  for (;;) {
    auto left = static_cast<int32_t>(end - nstp);
    if (left <= 0) return;
    if ((na | nc | gpr[0]) || !in_ram(pc0) || (pc0 & 3)) {
      interpreter.run(in_ram(pc0) || left < 16 ? 1 : 16);  // a pending jump; the firmware's code in ROM
      continue;
    }
    Block *b = block_at[(pc0 & (RAM_SIZE - 1)) >> 2];
    if (!b || b->pc != pc0) b = left > 1 ? translate(pc0) : nullptr;  // one instruction: no block fits
    if (!b) {
      interpreter.run(1);
      continue;
    }
    if (static_cast<int32_t>(b->len) > left) {
      interpreter.run(left);
      return;
    }
    if (page_keys_changed()) page_slow_build();
    dropped = false;
    b->code(end);
    if (thrown) [[unlikely]] {
      std::exception_ptr e = thrown;
      thrown = nullptr;
      std::rethrow_exception(e);
    }
  }
}

}  // namespace

void code_written(uint32_t offset, uint32_t bytes) {
  if (bytes == 0) return;
  if (bytes >= RAM_SIZE) {
    flush();
    return;
  }
  uint32_t k = (offset & (RAM_SIZE - 1)) >> 2, last = ((offset + bytes - 1) & (RAM_SIZE - 1)) >> 2;
  for (;; k = (k + 1) & (RAM_WORDS - 1)) {
    if (code_pages[k >> 10] && (code_words[k / 64] >> (k % 64) & 1)) drop_word(k);
    if (k == last) break;
  }
}

uint32_t recompiler_blocks() { return translated; }

void recompiler_reset() {
  if (cache) flush();
  translated = 0;
  dropped = false;
  thrown = nullptr;
}

const cpu_backend recompiler = {"recompiler", recompile};

#else  // no translator for this host: its code is interpreted

void code_written(uint32_t, uint32_t) {}
void recompiler_reset() {}
uint32_t recompiler_blocks() { return 0; }
static void interpret_all(int32_t n) { interpreter.run(n); }
const cpu_backend recompiler = {"recompiler", interpret_all};

#endif
