# The geometry engine through real coprocessor-2 instructions: registers in
# by CTC2/MTC2/LWC2, commands by their words, results out by MFC2/CFC2/SWC2.
#include "guest.inc"

.macro CTC reg, val
        li      $t4, \val
        ctc2    $t4, $\reg
.endm

.macro MTC reg, val
        li      $t4, \val
        mtc2    $t4, $\reg
.endm

# Data register reg must hold want.
.macro MFC reg, want
        mfc2    $s0, $\reg
        nop
        CHECK   $s0, \want
.endm

.macro CFC reg, want
        cfc2    $s0, $\reg
        nop
        CHECK   $s0, \want
.endm

        .text
        .globl  _start
_start:
        GROUP   "rtps"                  # identity, TR (0, 0, 1000), V0 (100, -50, 0), H 1000
        CTC     0, 0x1000
        CTC     1, 0
        CTC     2, 0x1000
        CTC     3, 0
        CTC     4, 0x1000
        CTC     7, 1000
        CTC     26, 1000
        MTC     0, 0xffce0064
        MTC     1, 0
        MTC     14, 0x00060005
        .word   0x4a180001              # RTPS
        MFC     14, 0xffce0064          # SX2 100, SY2 -50
        MFC     13, 0x00060005          # shifted from SXY2
        MFC     19, 1000                # SZ3
        MFC     9, 100                  # IR1
        MFC     10, 0xffffffce          # IR2, sign-extended
        MFC     25, 100                 # MAC1
        MFC     26, 0                   # MAC2: a negative sum stores 0
        MFC     27, 1000
        ENDGROUP

        GROUP   "nclip"
        MTC     12, 0
        MTC     13, 10                  # (10, 0)
        MTC     14, 0x000a0000          # (0, 10)
        .word   0x4b400006              # NCLIP
        MFC     24, 100
        MTC     13, 0xfff6              # (-10, 0): the mirror image
        .word   0x4b400006
        MFC     24, 0xffffff9c
        ENDGROUP

        GROUP   "avsz3"                 # 2^21 · 2^-21 · (10 + 10 + 10)
        MTC     17, 10
        MTC     18, 10
        MTC     19, 10
        CTC     29, 0x200000
        .word   0x4b58002d              # AVSZ3
        MFC     7, 30                   # OTZ
        MFC     24, 30                  # MAC0
        ENDGROUP

        GROUP   "mvmva"
        MTC     0, 0xff380064           # V0 (100, -200, 300)
        MTC     1, 300
        .word   0x4a486000              # sf 1, mx 0, v 0, cv 3, lm 0
        MFC     9, 100
        MFC     10, 0xffffff38
        MFC     11, 300
        MFC     26, 0
        CTC     13, 1                   # RBK, GBK, BBK
        CTC     14, 2
        CTC     15, 3
        .word   0x4a4a2000              # sf 1, mx 1 (zero), v 0, cv 1: (RBK, BBK, GBK)
        MFC     9, 1
        MFC     10, 3
        MFC     11, 2
        ENDGROUP

        GROUP   "nccs"                  # zero matrices, background 1: intensities 4096
        CTC     13, 1
        CTC     14, 1
        CTC     15, 1
        MTC     6, 0x2c4080ff           # CODE 0x2c, B 64, G 128, R 255
        MTC     9, 0xffff8001
        MTC     20, 0x04030201
        MTC     21, 0x08070605
        MTC     22, 0x0c0b0a09
        .word   0x4b08041b              # NCCS
        MFC     9, 0xffff0ff0           # 255 · 16 into the low half only
        MFC     10, 0x00000800          # 128 · 16 (IR2 was 3)
        MFC     25, 4080
        MFC     20, 0x08070605
        MFC     21, 0x0c0b0a09
        la      $s1, buffer
        swc2    $22, 0($s1)             # RGB2, raw
        lw      $s0, 0($s1)
        nop
        CHECK   $s0, 0x2c4080ff
        ENDGROUP

        GROUP   "transfers"
        MTC     30, 0                   # LZCS 0: LZCR 32
        MFC     31, 32
        li      $t4, 0x7530
        la      $s1, buffer
        sw      $t4, 0($s1)
        lwc2    $30, 0($s1)             # raw: no lookup
        MFC     31, 32
        MFC     30, 0x7530
        MTC     30, 0x7530
        MFC     31, 17
        CTC     31, 0x89abcdef
        CFC     31, 0x89abcdef
        CFC     29, 0x200000
        ENDGROUP
        EXIT

        .data
        .balign 4
buffer: .word   0
