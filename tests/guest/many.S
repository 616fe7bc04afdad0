# Prints 256 lines of 74 characters, the whole printable range in turn, and
# exits: every character must come out. r4 carries junk above its low byte.
#include "guest.inc"

        .text
        .globl  _start
_start:
        li      $s0, 0                  # line
1:      PUTHEX  $s0
        li      $a0, ' '
        jal     putc
        nop
        li      $s1, 0                  # column
2:      addu    $t0, $s0, $s1
        li      $t1, 95
        divu    $zero, $t0, $t1
        mfhi    $t0
        addiu   $t0, $t0, 0x20          # 0x20 + (line + column) % 95
        sll     $t3, $s1, 8
        or      $a0, $t0, $t3           # column number above the character
        jal     putc
        nop
        addiu   $s1, $s1, 1
        li      $t0, 64
        bne     $s1, $t0, 2b
        nop
        li      $a0, '\n'
        jal     putc
        nop
        addiu   $s0, $s0, 1
        li      $t0, 256
        bne     $s0, $t0, 1b
        nop
        PUTS    "done\n"
        EXIT
