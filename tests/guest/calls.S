# Firmware calls: the ones the emulator answers, the ones left to the
# firmware's entries (the fixture's return r2 = 0), the entries seen through
# other RAM windows, and a branch, not a jump, to an entry.
#include "guest.inc"

# v0 preset to 7, then a call to entry with function fn; s0 = v0 after.
.macro CALL entry, fn
        li      $v0, 7
        li      $t2, \entry
        jalr    $t2
        li      $t1, \fn
        move    $s0, $v0
.endm

        .text
        .globl  _start
_start:
        GROUP   "answered"
        CALL    0xb0, 0x0b              # TestEvent: 1
        CHECK   $s0, 1
        CALL    0xb0, 0x0c              # WaitEvent: 1
        CHECK   $s0, 1
        CALL    0xb0, 0x4f              # card read: 0
        CHECK   $s0, 0
        ENDGROUP

        GROUP   "left to the firmware"
        CALL    0xa0, 0x00
        CHECK   $s0, 0
        CALL    0xa0, 0x39
        CHECK   $s0, 0
        CALL    0xb0, 0x00
        CHECK   $s0, 0
        CALL    0xb0, 0x3c
        CHECK   $s0, 0
        CALL    0xc0, 0x00
        CHECK   $s0, 0
        CALL    0xc0, 0x3d
        CHECK   $s0, 0
        ENDGROUP

        GROUP   "other windows"         # not intercepted: nothing printed, no exit
        li      $a0, 'X'
        CALL    0x800000b0, 0x3d
        CHECK   $s0, 0
        li      $a0, 'X'
        CALL    0xa00000b0, 0x3d
        CHECK   $s0, 0
        CALL    0x800000a0, 0x3a
        CHECK   $s0, 0
        CALL    0x800000b0, 0x38
        CHECK   $s0, 0
        CALL    0x800000b0, 0x0b
        CHECK   $s0, 0
        ENDGROUP

        GROUP   "putchar of the low byte of r4"
        li      $v0, 7                  # r2 untouched: the firmware's entry did not run
        li      $a0, 0x141
        li      $t2, 0xb0
        jalr    $t2
        li      $t1, B0_PUTCHAR
        move    $s0, $v0
        li      $a0, 0x7fffff42
        li      $t2, 0xb0
        jalr    $t2
        li      $t1, B0_PUTCHAR
        CHECK   $s0, 7
        ENDGROUP

        GROUP   "branch to 0xb0"
        li      $t0, 0x80000100         # beq zero, zero, 0xb0; nop at 0x100
        li      $t1, 0x10000000 | ((0xb0 - 0x104) / 4 & 0xffff)
        sw      $t1, 0($t0)
        sw      $zero, 4($t0)
        li      $a0, 'C'
        li      $t1, B0_PUTCHAR
        li      $t0, 0x100              # run it at 0x100, so that the target is 0xb0 itself
        jalr    $t0
        nop
        ENDGROUP
        EXIT
