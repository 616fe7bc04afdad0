// Disassembler for traces: " 0x<pc>: <word>  <mnemonic operands>".
#include "cpu/dasm.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "driver/machine.h"

// clang-format off
static const char *const regnames[32] = {
    "r0", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra"};

// Indexed by the five-bit rd of MFC0 and MTC0, hence 32 entries; index 12 is Status, 13 Cause and
// 14 EPC, the same numbers cp0[] uses.
static const char *const cp0names[32] = {
    "Index", "Random", "EntryLOW", "*****", "Context", "*****", "*****", "*****",
    "BadVA", "*****",  "EntryHIGH", "*****", "Status", "Cause", "EPC",   "PRId",
    "*****", "*****",  "*****",    "*****", "*****",  "*****", "*****", "*****",
    "*****", "*****",  "*****",    "*****", "*****",  "*****", "*****", "*****"};
// clang-format on

// Table index: op for the primary opcodes, 0x40 + funct for op 0, 0x80 + rt
// for op 1, 0xa0 + rs for op 0x10. Each entry: mnemonic, operand form.
struct entry {
  // Printed as it stands, trailing spaces included; the formats in dasm add one more space before
  // the operands.
  const char *name;
  // Selects the case of the switch in dasm, so a new operand layout needs both a number here and a
  // case there.
  int form;
};

// clang-format off
static constexpr struct {
  // Must stay below 192: the table is built at compile time, so an index past its end does not
  // compile.
  int index;
  const char *name;
  int form;
} named[] = {
    {0x00, "SPECS", 77}, {0x01, "REGIM", 77},
    {0x02, "J    ", 1},  {0x03, "JAL  ", 1},
    {0x04, "BEQ  ", 2},  {0x05, "BNE  ", 2},
    {0x06, "BLEZ", 3},   {0x07, "BGTZ  ", 3}, {0x80, "BLTZ ", 3}, {0x81, "BGEZ ", 3},
    {0x90, "BLTZL", 3},  {0x91, "BGEZL", 3},
    {0x08, "ADDI ", 4},  {0x09, "ADDIU", 4},  {0x0a, "SLTI ", 4}, {0x0b, "SLTIU", 4},
    {0x0c, "ANDI ", 4},  {0x0d, "ORI  ", 4},  {0x0e, "XORI ", 4},
    {0x0f, "LUI  ", 5},
    {0x20, "LB   ", 6},  {0x21, "LH   ", 6},  {0x23, "LW   ", 6}, {0x24, "LBU  ", 6},
    {0x25, "LHU  ", 6},  {0x28, "SB   ", 6},  {0x29, "SH   ", 6}, {0x2b, "SW   ", 6},
    {0x40, "SLL  ", 7},  {0x42, "SRL  ", 7},  {0x43, "SRA  ", 7},
    {0x44, "SLLV ", 8},  {0x46, "SRLV ", 8},  {0x47, "SRAV ", 8},
    {0x48, "JR   ", 9},  {0x49, "JALR ", 9},  {0x51, "MTHI ", 9}, {0x53, "MTLO ", 9},
    {0x50, "MFHI ", 10}, {0x52, "MFLO ", 10},
    {0x58, "MULT ", 11}, {0x59, "MULTU", 11}, {0x5a, "DIV  ", 11}, {0x5b, "DIVU ", 11},
    {0x60, "ADD  ", 12}, {0x61, "ADDU ", 12}, {0x62, "SUB  ", 12}, {0x63, "SUBU ", 12},
    {0x64, "AND  ", 12}, {0x65, "OR   ", 12}, {0x66, "XOR  ", 12}, {0x67, "NOR  ", 12},
    {0x6a, "SLT  ", 12}, {0x6b, "SLTU ", 12},
    {0xa0, "MFC0 ", 13}, {0xa4, "MTC0 ", 13},
    {0x12, "COP2 ", 22},
    {0x22, "LWL  ", 6},  {0x26, "LWR  ", 6},  {0x2a, "SWL  ", 6}, {0x2e, "SWR  ", 6},
    {0x32, "LWC2 ", 14}, {0x3a, "SWC2 ", 14},
    {0x4c, "SYSCL", 16}, {0x4d, "BREAK", 15},
    {0x10, "COP0 ", 55}, {0x11, "COP1 ", 55}, {0x13, "COP3 ", 55}, {0x31, "LWC1 ", 55},
    {0x33, "LWC3 ", 55}, {0x39, "SWC1 ", 55},
    {0x3b, "SWC3 ", 55}, {0x4f, "SYNC ", 55},
    {0x70, "TGE  ", 55}, {0x71, "TGEU ", 55}, {0x72, "TLT  ", 55}, {0x73, "TLTU ", 55},
    {0x74, "TEQ  ", 55}, {0x76, "TNE  ", 55},
};
// clang-format on

// opnames and dttable side by side; unnamed entries are "*****", form 99
static constexpr auto table = [] {
  // 192 is 0xa0 + 32, so the largest index, 0xa0 + 31 for op 0x10, still fits and dasm needs no
  // range check.
  std::array<entry, 192> t{};
  for (auto &e : t) e = {"*****", 99};
  for (const auto &n : named) t[n.index] = {n.name, n.form};
  return t;
}();

// The address comes from pc0, not from an argument, so pc0 must be where w was fetched or the
// printed address and targets are wrong. Each call overwrites the one shared buffer.
char *dasm(uint32_t w) {
  uint32_t op = w >> 26, rs = (w >> 21) & 31, rt = (w >> 16) & 31, rd = (w >> 11) & 31;
  uint32_t sa = (w >> 6) & 31, imm = w & 0xffff;
  // Sign-extended so that backward branches wrap correctly: at pc0 0x80010000 an immediate of
  // 0xfffe gives 0x80010004 - 8 = 0x8000fffc.
  uint32_t simm = static_cast<uint32_t>(static_cast<int16_t>(imm));
  // The top four bits come from the delay slot's address; the mask drops the opcode bits that the
  // shift leaves in bits 28 to 31.
  uint32_t jtarget = ((pc0 + 4) & 0xf0000000) + ((w << 2) & 0x0fffffff);
  uint32_t btarget = pc0 + 4 + simm * 4;

  // 0x00851021 has op 0 and funct 0x21, so index 0x61: ADDU, form 12, printed with v0,a0,a1.
  uint32_t index = op == 0 ? 0x40 + (w & 0x3f) : op == 1 ? 0x80 + rt : op == 0x10 ? 0xa0 + rs : op;
  const char *m = table[index].name;
  const char *Rs = regnames[rs], *Rt = regnames[rt], *Rd = regnames[rd];

  snprintf(distring, sizeof distring, " 0x%8.8x: %8.8x  ", pc0, w);
  char text[128];
  // The zero word encodes SLL r0,r0,0 and would print as that, so it is caught before the table is
  // used.
  if (w == 0)
    snprintf(text, sizeof text, "nop");
  else
    switch (table[index].form) {
      case 1: snprintf(text, sizeof text, "%s %8.8x", m, jtarget); break;
      case 2: snprintf(text, sizeof text, "%s %s,%s,%8.8x", m, Rt, Rs, btarget); break;
      case 3: snprintf(text, sizeof text, "%s %s,%8.8x", m, Rs, btarget); break;
      // The immediate is shown as its raw 16 bits: adding -8 reads fff8.
      case 4: snprintf(text, sizeof text, "%s %s,%s,%4.4x", m, Rt, Rs, imm); break;
      case 5: snprintf(text, sizeof text, "%s %s,%4.4x", m, Rt, imm); break;
      case 6: snprintf(text, sizeof text, "%s %s,%4.4x(%s)", m, Rt, imm, Rs); break;
      case 7: snprintf(text, sizeof text, "%s %s,%s,%u", m, Rd, Rt, sa); break;
      // Variable shifts name the value (rt) before the amount (rs), the reverse of form 12.
      case 8: snprintf(text, sizeof text, "%s %s,%s,%s", m, Rd, Rt, Rs); break;
      case 9: snprintf(text, sizeof text, "%s %s", m, Rs); break;
      case 10: snprintf(text, sizeof text, "%s %s", m, Rd); break;
      case 11: snprintf(text, sizeof text, "%s %s,%s", m, Rs, Rt); break;
      case 12: snprintf(text, sizeof text, "%s %s,%s,%s", m, Rd, Rs, Rt); break;
      // rs already chose between MFC0 and MTC0 through the index; rd names the coprocessor
      // register.
      case 13: snprintf(text, sizeof text, "%s %s,%s", m, Rt, cp0names[rd]); break;
      case 14: snprintf(text, sizeof text, "%s $%u,%4.4x(%s)", m, rt, imm, Rs); break;  // a GTE data register
      case 15:  // BREAK: the code as the assembler takes it, a second one when set
        if ((w >> 6) & 0x3ff)
          snprintf(text, sizeof text, "%s %x,%x", m, (w >> 16) & 0x3ff, (w >> 6) & 0x3ff);
        else
          snprintf(text, sizeof text, "%s %x", m, (w >> 16) & 0x3ff);
        break;
      case 16: snprintf(text, sizeof text, "%s %x", m, (w >> 6) & 0xfffff); break;  // SYSCALL's code
      case 22: snprintf(text, sizeof text, "%s %x", m, w & 0x1ffffff); break;
      case 55: snprintf(text, sizeof text, "%s :not yet", m); break;
      // Under op 0x10, any rs other than 0 or 4 also ends here.
      default: snprintf(text, sizeof text, "???????????"); break;  // 99, and the never-selected 77
    }
  // The prefix is 23 characters long, so with the 32 allowed below the text stays well inside
  // distring.
  size_t len = strlen(distring);
  snprintf(distring + len, sizeof distring - len, "%.32s", text);  // at most 32 characters of operands
  return distring;
}

void dasm_reset() { memset(distring, 0, sizeof distring); }
