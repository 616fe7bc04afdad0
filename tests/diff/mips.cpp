#include "tests/diff/mips.h"

#include <cstdio>

namespace mips {

namespace {

// Operand layouts.
enum Form {
  RD_RS_RT,
  RD_RT_SA,
  RD_RT_RS,
  RS,
  RD,
  RD_RS,
  RS_RT,
  RT_RS_IMM,
  RT_IMM,
  RT_MEM,
  RS_RT_BR,
  RS_BR,
  TARGET,
  NONE
};

struct Entry {
  const char *name;
  Form form;
};

struct Row {
  uint32_t code;
  Entry entry;
};

// SPECIAL by funct.
constexpr Row special_rows[] = {
    {0x00, {"SLL", RD_RT_SA}},  {0x02, {"SRL", RD_RT_SA}},  {0x03, {"SRA", RD_RT_SA}},
    {0x04, {"SLLV", RD_RT_RS}}, {0x06, {"SRLV", RD_RT_RS}}, {0x07, {"SRAV", RD_RT_RS}},
    {0x08, {"JR", RS}},         {0x09, {"JALR", RD_RS}},    {0x10, {"MFHI", RD}},
    {0x11, {"MTHI", RS}},       {0x12, {"MFLO", RD}},       {0x13, {"MTLO", RS}},
    {0x18, {"MULT", RS_RT}},    {0x19, {"MULTU", RS_RT}},   {0x1a, {"DIV", RS_RT}},
    {0x1b, {"DIVU", RS_RT}},    {0x20, {"ADD", RD_RS_RT}},  {0x21, {"ADDU", RD_RS_RT}},
    {0x22, {"SUB", RD_RS_RT}},  {0x23, {"SUBU", RD_RS_RT}}, {0x24, {"AND", RD_RS_RT}},
    {0x25, {"OR", RD_RS_RT}},   {0x26, {"XOR", RD_RS_RT}},  {0x27, {"NOR", RD_RS_RT}},
    {0x2a, {"SLT", RD_RS_RT}},  {0x2b, {"SLTU", RD_RS_RT}},
};

// Primary opcodes (0 and 1 are decoded separately).
constexpr Row primary_rows[] = {
    {0x02, {"J", TARGET}},        {0x03, {"JAL", TARGET}},      {0x04, {"BEQ", RS_RT_BR}},
    {0x05, {"BNE", RS_RT_BR}},    {0x06, {"BLEZ", RS_BR}},      {0x07, {"BGTZ", RS_BR}},
    {0x08, {"ADDI", RT_RS_IMM}},  {0x09, {"ADDIU", RT_RS_IMM}}, {0x0a, {"SLTI", RT_RS_IMM}},
    {0x0b, {"SLTIU", RT_RS_IMM}}, {0x0c, {"ANDI", RT_RS_IMM}},  {0x0d, {"ORI", RT_RS_IMM}},
    {0x0e, {"XORI", RT_RS_IMM}},  {0x0f, {"LUI", RT_IMM}},      {0x20, {"LB", RT_MEM}},
    {0x21, {"LH", RT_MEM}},       {0x22, {"LWL", RT_MEM}},      {0x23, {"LW", RT_MEM}},
    {0x24, {"LBU", RT_MEM}},      {0x25, {"LHU", RT_MEM}},      {0x26, {"LWR", RT_MEM}},
    {0x28, {"SB", RT_MEM}},       {0x29, {"SH", RT_MEM}},       {0x2a, {"SWL", RT_MEM}},
    {0x2b, {"SW", RT_MEM}},       {0x2e, {"SWR", RT_MEM}},
};

struct Table {
  Entry e[64] = {};
};
template <size_t N>
constexpr Table index_rows(const Row (&rows)[N]) {
  Table t;
  for (auto &r : t.e) r = {nullptr, NONE};
  for (const auto &r : rows) t.e[r.code] = r.entry;
  return t;
}
constexpr Table special = index_rows(special_rows);
constexpr Table primary = index_rows(primary_rows);

Entry decode(uint32_t w) {
  uint32_t op = w >> 26;
  if (op == 0) return special.e[w & 0x3f];
  if (op == 1) {
    switch ((w >> 16) & 31) {
      case 0x00: return {"BLTZ", RS_BR};
      case 0x01: return {"BGEZ", RS_BR};
      case 0x10: return {"BLTZAL", RS_BR};
      case 0x11: return {"BGEZAL", RS_BR};
      default: return {nullptr, NONE};
    }
  }
  return primary.e[op];
}

constexpr const char *names[32] = {"r0", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                                   "t3", "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                                   "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};

}  // namespace

const char *reg_name(uint32_t r) { return names[r & 31]; }

const char *mnemonic(uint32_t word) { return decode(word).name; }

std::string disasm(uint32_t w, uint32_t addr) {
  Entry e = decode(w);
  if (!e.name) {
    char buf[32];
    snprintf(buf, sizeof buf, ".word 0x%08x", w);
    return buf;
  }
  if (w == 0) return "NOP";
  const char *rs = names[(w >> 21) & 31], *rt = names[(w >> 16) & 31], *rd = names[(w >> 11) & 31];
  uint32_t sa = (w >> 6) & 31, imm = w & 0xffff;
  int32_t simm = static_cast<int16_t>(imm);
  uint32_t branch_target = addr + 4 + static_cast<uint32_t>(simm) * 4;
  uint32_t jump_target = ((addr + 4) & 0xf0000000) | ((w << 2) & 0x0fffffff);
  char buf[96];
  switch (e.form) {
    case RD_RS_RT: snprintf(buf, sizeof buf, "%s %s,%s,%s", e.name, rd, rs, rt); break;
    case RD_RT_SA: snprintf(buf, sizeof buf, "%s %s,%s,%u", e.name, rd, rt, sa); break;
    case RD_RT_RS: snprintf(buf, sizeof buf, "%s %s,%s,%s", e.name, rd, rt, rs); break;
    case RS: snprintf(buf, sizeof buf, "%s %s", e.name, rs); break;
    case RD: snprintf(buf, sizeof buf, "%s %s", e.name, rd); break;
    case RD_RS: snprintf(buf, sizeof buf, "%s %s,%s", e.name, rd, rs); break;
    case RS_RT: snprintf(buf, sizeof buf, "%s %s,%s", e.name, rs, rt); break;
    case RT_RS_IMM: snprintf(buf, sizeof buf, "%s %s,%s,0x%04x", e.name, rt, rs, imm); break;
    case RT_IMM: snprintf(buf, sizeof buf, "%s %s,0x%04x", e.name, rt, imm); break;
    case RT_MEM: snprintf(buf, sizeof buf, "%s %s,%d(%s)", e.name, rt, simm, rs); break;
    case RS_RT_BR: snprintf(buf, sizeof buf, "%s %s,%s,0x%08x", e.name, rs, rt, branch_target); break;
    case RS_BR: snprintf(buf, sizeof buf, "%s %s,0x%08x", e.name, rs, branch_target); break;
    case TARGET: snprintf(buf, sizeof buf, "%s 0x%08x", e.name, jump_target); break;
    case NONE: snprintf(buf, sizeof buf, "%s", e.name); break;
  }
  return buf;
}

}  // namespace mips
