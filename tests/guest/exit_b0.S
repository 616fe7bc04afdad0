# Ends the emulation through B0 0x38.
#include "guest.inc"

        .text
        .globl  _start
_start:
        PUTS    "stopping through B0 0x38\n"
        li      $t2, 0xb0
        jalr    $t2
        li      $t1, B0_EXIT
        PUTS    "FAIL: B0 0x38 returned\n"
        EXIT
