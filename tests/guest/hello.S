# Prints a line through B0 0x3d and ends with A0 0x3a.
#include "guest.inc"

        .text
        .globl  _start
_start:
        la      $s0, msg
1:      lbu     $a0, 0($s0)
        beqz    $a0, 2f
        li      $t2, 0xb0
        jalr    $t2                     # straight into the B0 entry: returns to ra
        li      $t1, B0_PUTCHAR
        b       1b
        addiu   $s0, $s0, 1
2:      li      $t2, 0xa0
        jr      $t2
        li      $t1, A0_EXIT

        .section .rodata
msg:    .asciz  "Hello...\n"
