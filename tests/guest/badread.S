# Unmapped stores are ignored; one unmapped load (INSN at ADDR, given by the
# build) ends the emulation with the message of its width.
#include "guest.inc"

        .text
        .globl  _start
_start:
        li      $t1, 0x11111111
        li      $t0, 0x9f000000         # top byte 0x9f: nothing there
        sw      $t1, 0($t0)
        sh      $t1, 2($t0)
        sb      $t1, 1($t0)
        li      $t0, 0x1f010000         # top byte 0x1f, beyond the expansion region
        sw      $t1, 0($t0)
        li      $t0, 0x01000000
        sw      $t1, 0($t0)
        li      $t0, 0xc0000000
        sw      $t1, 0($t0)
        PUTS    "unmapped stores ignored\n"
        li      $t0, ADDR
        INSN    $t1, 0($t0)
        PUTS    "FAIL: the load returned\n"
        EXIT
