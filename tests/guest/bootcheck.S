# Run after the fixture built with BOOT_CHECKS: what its boot run left.
#include "guest.inc"

        .text
        .globl  _start
_start:
        GROUP   "registers left by the boot run"    # loading sets only pc, gp, sp
        CHECK   $s0, 0x50000000
        CHECK   $s1, 0x51111111
        CHECK   $s2, 0x52222222
        CHECK   $s3, 0x53333333
        CHECK   $s4, 0x54444444
        CHECK   $s5, 0x55555555
        CHECK   $s6, 0x56666666
        CHECK   $s7, 0x57777777
        ENDGROUP
        GROUP   "boot run stop"
        li      $t4, 0x80000200         # the delay slot of the jump ran
        lw      $s0, 0($t4)
        CHECK   $s0, 0x600d
        lw      $s0, 4($t4)             # the word falling into 0x80030000 ran
        CHECK   $s0, 0x600d
        lw      $s0, 8($t4)             # 0xa0030000 ran, 0x80030000 did not
        CHECK   $s0, 1
        ENDGROUP
        EXIT
