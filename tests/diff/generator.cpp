#include "tests/diff/generator.h"

#include <iterator>

#include "tests/support/mips_encode.h"

namespace diff {

namespace {

using namespace mips;

// splitmix64: the same numbers on every host, unlike the <random> distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  bool chance(uint32_t percent) { return below(100) < percent; }

 private:
  uint64_t s_;
};

// Values where sign, carry and shift edges live.
constexpr uint32_t edge_values[] = {0,          1,          2,          0xffffffff, 0xfffffffe, 0x7fffffff,
                                    0x80000000, 0x80000001, 0x00007fff, 0x00008000, 0x0000ffff, 0xffff8000,
                                    0x00010000, 0x0000001f, 0x00000020, DATA_BASE};
constexpr uint32_t edge_imms[] = {0, 1, 0x7fff, 0x8000, 0xffff, 0xfffe, 0x001f, 0x0020, 0x00ff, 0xff00};

class Builder {
 public:
  Builder(uint64_t seed, const int (&weights)[KIND_COUNT]) : rng_(seed), weights_(weights) {
    for (int w : weights) total_ += w;
  }

  Sequence build(uint32_t min_words) {
    Sequence seq;
    init_state(seq.init);
    while (code_.size() < min_words) item(pick_kind());
    entries_.push_back(code_.size());  // the end address is always a target
    for (const Fix &f : fixes_) resolve(f);
    seq.code = code_;
    return seq;
  }

 private:
  enum FixType { BRANCH_OFFSET, JUMP_FIELD, LUI_ORI_PAIR };
  struct Fix {
    FixType type;
    size_t at;          // word to patch (the LUI for LUI_ORI_PAIR)
    size_t min_target;  // first word index it may land on
  };

  Rng rng_;
  const int (&weights_)[KIND_COUNT];
  int total_ = 0;
  std::vector<uint32_t> code_;
  std::vector<size_t> entries_;  // word indexes a branch may land on
  std::vector<Fix> fixes_;

  uint32_t value() {
    switch (rng_.below(4)) {
      case 0: return edge_values[rng_.below(std::size(edge_values))];
      case 1: return static_cast<uint32_t>(static_cast<int32_t>(rng_.below(33)) - 16);  // -16..16
      default: return static_cast<uint32_t>(rng_.next());
    }
  }
  uint32_t imm() {
    return rng_.chance(30) ? edge_imms[rng_.below(std::size(edge_imms))] : rng_.below(0x10000);
  }
  // any register, r0 and k0 included
  uint32_t src() { return rng_.chance(8) ? 0 : rng_.below(32); }
  // a register the code may write: never k0; r0 now and then (the write is dropped)
  uint32_t dst() { return rng_.chance(5) ? 0 : tmp(); }
  // a writable register other than r0
  uint32_t tmp() {
    uint32_t r = 1 + rng_.below(30);  // 1..30
    return r == K0 ? RA : r;
  }

  void init_state(CpuState &s) {
    for (int r = 1; r < 32; r++) s.gpr[r] = value();
    s.gpr[K0] = DATA_BASE;
    s.hi = value();
    s.lo = value();
    for (auto &b : s.data) b = static_cast<uint8_t>(rng_.next());
  }

  Kind pick_kind() {
    int n = static_cast<int>(rng_.below(static_cast<uint32_t>(total_)));
    for (int k = 0; k < KIND_COUNT; k++) {
      if (n < weights_[k]) return static_cast<Kind>(k);
      n -= weights_[k];
    }
    return ALU_R;
  }

  void emit(uint32_t w) { code_.push_back(w); }

  // One item; only its first word is a branch target.
  void item(Kind k) {
    entries_.push_back(code_.size());
    switch (k) {
      case BRANCH: branch(); break;
      case JUMP: jump(); break;
      case JUMP_REG: jump_reg(); break;
      default: straight(k); break;
    }
  }

  void straight(Kind k) {
    switch (k) {
      case ALU_R: {
        static constexpr uint32_t (*ops[])(uint32_t, uint32_t, uint32_t) = {addu, subu, and_, or_,
                                                                            xor_, nor,  slt,  sltu};
        uint32_t rs = src(), rt = rng_.chance(15) ? rs : src();  // equal operands: SLT false, SUBU zero
        emit(ops[rng_.below(std::size(ops))](dst(), rs, rt));
        break;
      }
      case ALU_I: {
        static constexpr uint32_t (*ops[])(uint32_t, uint32_t, uint32_t) = {addiu, slti, sltiu,
                                                                            andi,  ori,  xori};
        emit(ops[rng_.below(std::size(ops))](dst(), src(), imm()));
        break;
      }
      case LUI_K: emit(lui(dst(), imm())); break;
      case ADD_TRAPPING: {
        // |a|, |b| < 2^29 after SRA 2, so no sum or difference overflows
        uint32_t a = tmp(), b = tmp();
        emit(sra(a, src(), 2));
        emit(sra(b, src(), 2));
        switch (rng_.below(3)) {
          case 0: emit(add(dst(), a, b)); break;
          case 1: emit(sub(dst(), a, b)); break;
          default: emit(addi(dst(), a, imm())); break;
        }
        break;
      }
      case SHIFT_I: {
        static constexpr uint32_t (*ops[])(uint32_t, uint32_t, uint32_t) = {sll, srl, sra};
        uint32_t sa = rng_.chance(20) ? (rng_.chance(50) ? 0 : 31) : rng_.below(32);
        emit(ops[rng_.below(std::size(ops))](dst(), src(), sa));
        break;
      }
      case SHIFT_V: {
        static constexpr uint32_t (*ops[])(uint32_t, uint32_t, uint32_t) = {sllv, srlv, srav};
        emit(ops[rng_.below(std::size(ops))](dst(), src(), src()));  // only rs & 31 counts
        break;
      }
      case LOAD_K0: emit(load_from(K0, false)); break;
      case STORE_K0: emit(store_to(K0, false)); break;
      case LOAD_INDEXED:
      case STORE_INDEXED: {
        // address = k0 + (reg & mask) + offset, inside k0 - 0x100 .. k0 + 0xff
        bool store = k == STORE_INDEXED;
        uint32_t width = 1u << rng_.below(3), t = tmp();
        emit(andi(t, src(), 0x100 - width));
        emit(addu(t, t, K0));
        emit(store ? store_to(t, true, width) : load_from(t, true, width));
        break;
      }
      case MULTIPLY: emit(rng_.chance(50) ? mult(src(), src()) : multu(src(), src())); break;
      case DIVIDE: {
        uint32_t d = tmp(), x = src();
        switch (rng_.below(3)) {
          case 0:  // (x | 1) << 1: 2 mod 4, any sign, never 0 or -1
            emit(ori(d, x, 1));
            emit(sll(d, d, 1));
            break;
          case 1:  // positive odd
            emit(srl(d, x, 1 + rng_.below(31)));
            emit(ori(d, d, 1));
            break;
          default:  // negative odd, -3 .. -129
            emit(andi(d, x, 0x7f));
            emit(ori(d, d, 1));
            emit(subu(d, ZERO, d));
            emit(addiu(d, d, 0xfffe));
            break;
        }
        emit(rng_.chance(50) ? div(src(), d) : divu(src(), d));
        break;
      }
      case HILO: {
        switch (rng_.below(4)) {
          case 0: emit(mfhi(dst())); break;
          case 1: emit(mflo(dst())); break;
          case 2: emit(mthi(src())); break;
          default: emit(mtlo(src())); break;
        }
        break;
      }
      default: break;
    }
  }

  // Width 1, 2 or 4 (0 = any); any byte offset for the byte and partial-word
  // accesses, aligned otherwise. Indexed bases point at k0 or above, so their
  // offsets are not positive.
  uint32_t mem_offset(bool indexed, uint32_t align) {
    int32_t off = static_cast<int32_t>(rng_.below(indexed ? 0x101 : 0x200)) - 0x100;
    return static_cast<uint32_t>(off) & ~(align - 1) & 0xffff;
  }
  uint32_t load_from(uint32_t base, bool indexed, uint32_t width = 0) {
    static constexpr uint32_t (*bytes[])(uint32_t, uint32_t, uint32_t) = {lb, lbu, lwl, lwr};
    static constexpr uint32_t (*halves[])(uint32_t, uint32_t, uint32_t) = {lh, lhu};
    if (width == 0) width = 1u << rng_.below(3);
    uint32_t rt = dst();
    if (width == 1) return bytes[rng_.below(4)](rt, mem_offset(indexed, 1), base);
    if (width == 2) return halves[rng_.below(2)](rt, mem_offset(indexed, 2), base);
    return lw(rt, mem_offset(indexed, 4), base);
  }
  uint32_t store_to(uint32_t base, bool indexed, uint32_t width = 0) {
    static constexpr uint32_t (*bytes[])(uint32_t, uint32_t, uint32_t) = {sb, swl, swr};
    if (width == 0) width = 1u << rng_.below(3);
    uint32_t rt = src();
    if (width == 1) return bytes[rng_.below(3)](rt, mem_offset(indexed, 1), base);
    if (width == 2) return sh(rt, mem_offset(indexed, 2), base);
    return sw(rt, mem_offset(indexed, 4), base);
  }

  // A one-word instruction that is not a branch, for a delay slot; it may
  // also be landed on.
  void delay_slot() {
    static constexpr Kind kinds[] = {ALU_R,   ALU_I,    LUI_K,    SHIFT_I, SHIFT_V,
                                     LOAD_K0, STORE_K0, MULTIPLY, HILO};
    entries_.push_back(code_.size());
    straight(kinds[rng_.below(std::size(kinds))]);
  }

  void branch() {
    uint32_t rs = src(), rt = rng_.chance(40) ? rs : src();  // equal operands: BEQ taken
    size_t at = code_.size();
    switch (rng_.below(8)) {
      case 0: emit(beq(rs, rt, 0)); break;
      case 1: emit(bne(rs, rt, 0)); break;
      case 2: emit(blez(rs, 0)); break;
      case 3: emit(bgtz(rs, 0)); break;
      case 4: emit(bltz(rs, 0)); break;
      case 5: emit(bgez(rs, 0)); break;
      // the linking forms with rs = ra are not restartable on the hardware
      case 6: emit(bltzal(rs == RA ? T0 : rs, 0)); break;
      default: emit(bgezal(rs == RA ? T0 : rs, 0)); break;
    }
    delay_slot();
    fixes_.push_back({BRANCH_OFFSET, at, at + 2});
  }

  void jump() {
    size_t at = code_.size();
    emit(rng_.chance(50) ? j(0) : jal(0));
    delay_slot();
    fixes_.push_back({JUMP_FIELD, at, at + 2});
  }

  void jump_reg() {
    size_t at = code_.size();
    uint32_t r = tmp();
    emit(lui(r, 0));
    emit(ori(r, r, 0));
    if (rng_.chance(50)) {
      emit(jr(r));
    } else {
      uint32_t link = dst();
      emit(jalr(link == r ? (r == RA ? T0 : RA) : link, r));  // rd = rs is undefined on the hardware
    }
    delay_slot();
    fixes_.push_back({LUI_ORI_PAIR, at, at + 4});
  }

  // Lands past the word after the delay slot where it can (there taken and
  // not taken would look alike): on the first such item for 40 in 100
  // jumps, anywhere later for the rest.
  void resolve(const Fix &f) {
    std::vector<size_t> ok;
    for (size_t e : entries_)
      if (e > f.min_target) ok.push_back(e);
    if (ok.empty()) ok.push_back(f.min_target);  // the end, right after the delay slot
    size_t target = rng_.chance(40) ? ok.front() : ok[rng_.below(static_cast<uint32_t>(ok.size()))];
    uint32_t addr = CODE_ADDR + 4 * static_cast<uint32_t>(target);
    switch (f.type) {
      case BRANCH_OFFSET: code_[f.at] |= static_cast<uint32_t>(target - (f.at + 1)) & 0xffff; break;
      case JUMP_FIELD: code_[f.at] |= (addr >> 2) & 0x03ffffff; break;
      case LUI_ORI_PAIR:
        code_[f.at] |= addr >> 16;
        code_[f.at + 1] |= addr & 0xffff;
        break;
    }
  }
};

}  // namespace

Sequence generate(uint64_t seed, const int (&weights)[KIND_COUNT], uint32_t min_words) {
  return Builder(seed, weights).build(min_words);
}

}  // namespace diff
