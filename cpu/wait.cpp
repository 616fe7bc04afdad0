// Loops that only wait (cpu.h, wait_loop_skip): the verdict on a loop's code
// is kept per loop head with the code it was given for.
#include <cstring>

#include "cpu/cpu.h"
#include "cpu/decode.h"
#include "cpu/memio.h"

namespace {

// What the code of one loop allows.
struct Verdict {
  uint32_t head = 1, len = 0;  // head 1: empty
  uint32_t code[WAIT_LOOP_MAX];
  bool waits = false;
};
Verdict verdicts[64];  // by head

using namespace decode;

bool is_load(uint32_t w) { return op_of(w) >= 0x20 && op_of(w) <= 0x26; }  // LB LH LWL LW LBU LHU LWR

// The register an allowed instruction writes (0 for none), or -1 when it is
// not allowed in a waiting loop's body.
int written(uint32_t w) {
  uint32_t op = op_of(w);
  if (op == 0) {
    switch (w & 0x3f) {
      case 0x00:
      case 0x02:
      case 0x03:
      case 0x04:
      case 0x06:
      case 0x07:  // shifts
      case 0x10:
      case 0x12:  // MFHI, MFLO
      case 0x20:
      case 0x21:
      case 0x22:
      case 0x23:
      case 0x24:
      case 0x25:
      case 0x26:
      case 0x27:
      case 0x2a:
      case 0x2b: return static_cast<int>(rd_of(w));
      default: return -1;  // jumps, SYSCALL, BREAK, MTHI/MTLO, multiplies, divides
    }
  }
  if ((op >= 0x08 && op <= 0x0f) || is_load(w)) return static_cast<int>(rt_of(w));
  return -1;
}

// The target of a branch or J at pc that links nothing; 1 for anything else.
uint32_t target_of(uint32_t w, uint32_t pc) { return is_jump(w) && !links(w) ? jump_target(w, pc) : 1; }

// The code alone: ALU operations and loads, the jump back to head and its
// delay slot, and no load's base register written in the body.
bool code_waits(const uint32_t *code, uint32_t len, uint32_t head) {
  uint32_t writes = 0;
  for (uint32_t i = 0; i < len; i++) {
    if (i == len - 2) {
      if (target_of(code[i], head + 4 * i) != head) return false;
      continue;
    }
    int r = written(code[i]);
    if (r < 0) return false;
    writes |= 1u << r;
  }
  for (uint32_t i = 0; i < len; i++)
    if (i != len - 2 && is_load(code[i]) && (writes >> rs_of(code[i]) & 1)) return false;
  return true;
}

// With the registers as they are, every load of the body reads plain RAM
// and calls no hook.
bool loads_plain(const Verdict &v) {
  for (uint32_t i = 0; i < v.len; i++) {
    uint32_t w = v.code[i];
    if (i == v.len - 2 || !is_load(w)) continue;
    uint32_t a = gpr[rs_of(w)] + simm_of(w);
    if (!in_ram(a)) return false;
    uint32_t m = a & 0x1fffff, pad = static_cast<uint32_t>(pad_buf);
    if (m - pad < 4 || pad - m < 4) return false;  // the pad buffer's word, however aligned
    if (cacamode == 1 && (m & ~3u) == static_cast<uint32_t>(V_Count) * 4) return false;
  }
  return true;
}

// The body's words; loop_at keeps a body inside one mirror of RAM, so that
// they do not wrap.
const uint32_t *code_at(uint32_t pc) { return reinterpret_cast<const uint32_t *>(RAM + (pc & 0x1ffffc)); }

// The loop pc0 is in: its head and length. In a delay slot, the pending
// jump's target is the head; otherwise the first jump at or after pc0.
bool loop_at(uint32_t *head, uint32_t *len) {
  if (!in_ram(pc0) || (pc0 & 3) || na) return false;
  uint32_t end;
  if (nc) {
    *head = nb;
    end = pc0 + 4;
  } else {
    uint32_t i = 0;
    for (; i < WAIT_LOOP_MAX && !is_jump(fetch(pc0 + 4 * i)); i++)
      continue;  // as the CPU fetches: within RAM
    if (i == WAIT_LOOP_MAX) return false;
    *head = target_of(fetch(pc0 + 4 * i), pc0 + 4 * i);
    end = pc0 + 4 * i + 8;
  }
  if (*head > pc0 || (*head & 3) || end - *head > 4 * WAIT_LOOP_MAX || !in_ram(end - 4)) return false;
  if (((*head ^ (end - 4)) & 0xffe00000) != 0) return false;  // one mirror of RAM, no wrap
  *len = (end - *head) / 4;
  return *len >= 2;
}

void registers(uint32_t *out) {
  memcpy(out, gpr, sizeof gpr);
  out[32] = HI;
  out[33] = LO;
}

}  // namespace

int32_t wait_loop_skip(int32_t left) {
  uint32_t head, len;
  if (!wait_skip || debug_flag || !loop_at(&head, &len)) return 0;
  Verdict &v = verdicts[(head >> 2) & 63];
  if (v.head != head || v.len != len || memcmp(v.code, code_at(head), 4 * len)) {
    v.head = head;
    v.len = len;
    memcpy(v.code, code_at(head), 4 * len);
    v.waits = code_waits(v.code, len, head);
  }
  const int32_t n = static_cast<int32_t>(len);
  int32_t to_head = nc ? 1 : n - static_cast<int32_t>((pc0 - head) / 4);
  if (!v.waits || left < to_head + 2 * n) return 0;
  run_instructions(to_head);  // exactly there when the jump back is taken
  int32_t used = to_head;
  if (pc0 != head || nc || na || !loads_plain(v)) return used;
  uint32_t before[34], after[34];
  registers(before);
  run_instructions(n);  // one iteration: no store, no hook
  used += n;
  registers(after);
  if (pc0 != head || nc || na || memcmp(before, after, sizeof before)) return used;
  int32_t k = (left - used) / n * n;
  nstp += static_cast<uint32_t>(k);
  wait_skipped += static_cast<uint64_t>(k);
  return used + k;
}

void wait_loop_reset() {
  for (Verdict &v : verdicts) v = Verdict{};
  wait_skipped = 0;
  waited_last_frame = false;
}
