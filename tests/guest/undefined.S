# Undefined encodings print their message and execution goes on; the
# unimplemented coprocessor-0 operations do nothing.
#include "guest.inc"

#define SLOT 0x80050000                 /* where each word runs */

# Runs the instruction word w at SLOT, then prints "continued".
.macro TRY w
        li      $a0, \w
        jal     try
        nop
        PUTS    "continued\n"
.endm

        .text
        .globl  _start
_start:
        li      $s0, 0x5a5a5a5a
        TRY     0x4c000000              # op 0x13
        TRY     0x50000000              # op 0x14, a branch-likely on later CPUs
        TRY     0x9c100000              # op 0x27, rt = s0
        TRY     0xbc000000              # op 0x2f
        TRY     0xc4000000              # op 0x31, LWC1
        TRY     0xfc000000              # op 0x3f
        TRY     0x01088001              # SPECIAL funct 0x01, rd = s0
        TRY     0x00000005              # SPECIAL funct 0x05
        TRY     0x0000003f              # SPECIAL funct 0x3f
        TRY     0x04020000              # REGIMM rt 0x02
        TRY     0x04130000              # REGIMM rt 0x13
        TRY     0x44000025              # COP1
        TRY     0x40500000              # COP0 rs 2, CFC0: nothing, no message
        TRY     0x42000010              # RFE: nothing
        GROUP   "registers"
        CHECK   $s0, 0x5a5a5a5a
        ENDGROUP
        EXIT

# try(a0 = w): runs w at SLOT followed by "jr ra; nop".
try:    li      $t0, SLOT
        sw      $a0, 0($t0)
        li      $t1, 0x03e00008         # jr ra
        sw      $t1, 4($t0)
        sw      $zero, 8($t0)           # nop
        jr      $t0
        nop
