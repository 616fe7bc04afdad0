# Output and self-check routines for the guest test programs. Characters go
# out through B0 0x3d, which the emulator answers itself.
#include "guest.inc"

        .text

# putc(a0): prints the low byte of a0.
        .globl  putc
putc:   li      $t2, 0xb0
        jr      $t2                     # returns to our caller's ra
        li      $t1, B0_PUTCHAR

# puts(a0): prints the zero-terminated string at a0.
        .globl  puts
puts:   move    $t8, $ra
        move    $t3, $a0
1:      lbu     $a0, 0($t3)
        beqz    $a0, 2f
        nop
        jal     putc
        addiu   $t3, $t3, 1
        b       1b
        nop
2:      jr      $t8
        nop

# puthex(a0): prints a0 as 8 hexadecimal digits.
        .globl  puthex
puthex: move    $t8, $ra
        move    $t3, $a0
        li      $t0, 8
1:      srl     $a0, $t3, 28
        sltiu   $t1, $a0, 10
        bnez    $t1, 2f
        addiu   $a0, $a0, '0'
        addiu   $a0, $a0, 'a' - '0' - 10
2:      jal     putc
        sll     $t3, $t3, 4
        addiu   $t0, $t0, -1
        bnez    $t0, 1b
        nop
        jr      $t8
        nop

# putdec(a0): prints a0 (below 1000) in decimal, without leading zeros.
        .globl  putdec
putdec: move    $t8, $ra
        move    $t3, $a0
        li      $t0, 100
1:      sltu    $t1, $t3, $t0           # skip leading zero digits
        beqz    $t1, 2f
        li      $t1, 1
        beq     $t0, $t1, 2f
        nop
        li      $t1, 10
        divu    $t0, $t1
        b       1b
        mflo    $t0
2:      divu    $t3, $t0                # one digit per remaining power of ten
        mflo    $a0
        mfhi    $t3
        jal     putc
        addiu   $a0, $a0, '0'
        li      $t1, 10
        divu    $t0, $t1
        mflo    $t0
        bnez    $t0, 2b
        nop
        jr      $t8
        nop

# group(a0): prints the group name and a colon, and clears its failure flag.
        .globl  group
group:  move    $t9, $ra
        jal     puts
        nop
        li      $a0, ':'
        jal     putc
        nop
        la      $t0, group_failed
        jr      $t9
        sw      $zero, 0($t0)

# endgroup(): " ok\n" when no check of the group failed, else "\n".
        .globl  endgroup
endgroup:
        move    $t9, $ra
        la      $t0, group_failed
        lw      $t0, 0($t0)
        bnez    $t0, 1f
        nop
        la      $a0, s_ok
        jal     puts
        nop
1:      li      $a0, '\n'
        jal     putc
        nop
        jr      $t9
        nop

# check(a0 = got, a1 = want): counts the check; on a difference prints
# " FAIL n got X want Y" and marks the group failed.
        .globl  check
check:  la      $t0, check_count
        lw      $t1, 0($t0)
        addiu   $t1, $t1, 1
        bne     $a0, $a1, 1f
        sw      $t1, 0($t0)
        jr      $ra
        nop
1:      move    $t9, $ra
        move    $v0, $a0
        move    $v1, $a1
        la      $t0, group_failed
        li      $t2, 1
        sw      $t2, 0($t0)
        la      $a0, s_fail
        jal     puts
        nop
        la      $t0, check_count
        jal     putdec
        lw      $a0, 0($t0)
        la      $a0, s_got
        jal     puts
        nop
        jal     puthex
        move    $a0, $v0
        la      $a0, s_want
        jal     puts
        nop
        jal     puthex
        move    $a0, $v1
        jr      $t9
        nop

# exit(): A0 0x3a, the firmware's exit call; does not return.
        .globl  exit
exit:   li      $t2, 0xa0
        jr      $t2
        li      $t1, A0_EXIT

        .section .rodata
s_ok:   .asciz  " ok"
s_fail: .asciz  " FAIL "
s_got:  .asciz  " got "
s_want: .asciz  " want "

        .data
        .balign 4
check_count:  .word 0
group_failed: .word 0
