// Disassembler: exact trace strings.
#include "cpu/dasm.h"

#include "testing.h"

namespace {

struct Case {
  uint32_t pc, word;
  const char *text;  // what follows the " 0x<pc>: <word>  " prefix
};

// clang-format off
const Case cases[] = {
    {0x80010000, 0x00000000, "nop"},
    {0x80010000, 0x40886000, "MTC0  t0,Status"},                   // mtc0 t0, $12
    {0x80010000, 0x40031800, "MFC0  v1,*****"},                    // mfc0 v1, $3
    {0x80010000, 0x4002e800, "MFC0  v0,*****"},                    // $29 has no name
    {0x80010000, 0x40027000, "MFC0  v0,EPC"},                      // $14
    {0x80010000, 0x42000010, "???????????"},                       // rfe
    {0x80010000, 0x8fa8fffc, "LW    t0,fffc(sp)"},                 // lw t0, -4(sp)
    {0x80010000, 0x1109fffe, "BEQ   t1,t0,8000fffc"},              // beq t0, t1, -2: rt first
    {0x00000004, 0x1000fffd, "BEQ   r0,r0,fffffffc"},              // wraps below 0
    {0x80010000, 0x4a180001, "COP2  180001"},                      // low 25 bits, no zeros
    {0x80010000, 0x4bf00012, "COP2  1f00012"},
    {0x80010000, 0x0c004000, "JAL   80010000"},                    // top nibble of pc0 + 4
    {0x8001fffc, 0x08000000, "J     80000000"},
    {0x80010000, 0x18a00003, "BLEZ a1,80010010"},                  // "BLEZ" is stored unpadded
    {0x80010000, 0x1ca00003, "BGTZ   a1,80010010"},
    {0x80010000, 0x04110001, "BGEZL r0,80010008"},                 // rt 0x11 (BGEZAL) is entry 0x91
    {0x80010000, 0x24a5ffff, "ADDIU a1,a1,ffff"},
    {0x80010000, 0x3c1f8001, "LUI   ra,8001"},
    {0x80010000, 0x000217c3, "SRA   v0,v0,31"},
    {0x80010000, 0x00a21804, "SLLV  v1,v0,a1"},                    // rd, rt, rs
    {0x80010000, 0x03e00008, "JR    ra"},
    {0x80010000, 0x00001010, "MFHI  v0"},
    {0x80010000, 0x0085001a, "DIV   a0,a1"},
    {0x80010000, 0x00851021, "ADDU  v0,a0,a1"},                    // rd, rs, rt
    {0x80010000, 0x0000000c, "SYSCL 0"},
    {0x80010000, 0x000001cc, "SYSCL 7"},                           // code: bits 6-25
    {0x80010000, 0x0007000d, "BREAK 7"},                           // break 7: bits 16-25
    {0x80010000, 0x03ffffcd, "BREAK 3ff,3ff"},                     // and the second code, bits 6-15
    {0x80010000, 0x88a40003, "LWL   a0,0003(a1)"},
    {0x80010000, 0x98a4fffd, "LWR   a0,fffd(a1)"},
    {0x80010000, 0xbbbf0001, "SWR   ra,0001(sp)"},
    {0x80010000, 0xc8a40000, "LWC2  $4,0000(a1)"},
    {0x80010000, 0xebbf0008, "SWC2  $31,0008(sp)"},
    {0x80010000, 0x4c000000, "COP3  :not yet"},
    {0x80010000, 0x0000003f, "*****"},                             // unnamed funct
};
// clang-format on

TEST_F(Machine, DasmFormatsEachOperandForm) {
  for (const Case &c : cases) {
    pc0 = c.pc;
    char prefix[64];
    snprintf(prefix, sizeof prefix, " 0x%8.8x: %8.8x  ", c.pc, c.word);
    std::string want = std::string(prefix) + c.text;
    // unnamed entries print nothing of the mnemonic
    if (std::string(c.text) == "*****") want = std::string(prefix) + "???????????";
    EXPECT_EQ(std::string(dasm(c.word)), want) << "word " << std::hex << c.word;
    EXPECT_EQ(std::string(distring), want);
  }
}

TEST_F(Machine, DasmNamesOnlyTheListedEntries) {
  int unnamed = 0;
  pc0 = 0;
  auto unnamed_word = [&](uint32_t w) { return std::string(dasm(w)).ends_with("???????????"); };
  for (uint32_t op = 2; op < 64; op++)
    if (op != 0x10) unnamed += unnamed_word(op << 26 | 1);
  for (uint32_t f = 0; f < 64; f++) unnamed += unnamed_word(f | 1 << 11);
  for (uint32_t rt = 0; rt < 32; rt++) unnamed += unnamed_word(1u << 26 | rt << 16 | 1);
  for (uint32_t rs = 0; rs < 32; rs++) unnamed += unnamed_word(0x10u << 26 | rs << 21 | 1);
  // every entry but 0x00, 0x01 and 0x10 is selectable; 113 of them are unnamed
  EXPECT_EQ(unnamed, 113);
}

}  // namespace
