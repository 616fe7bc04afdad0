# Branches and jumps: delay slots, links, conditions, a branch in a delay
# slot, and code run through the RAM mirrors.
#include "guest.inc"

# s0 |= bit when "insn val, target" branches.
.macro TAKEN insn, val, bit
        li      $t0, \val
        \insn   $t0, 1f
        nop
        b       2f
        nop
1:      ori     $s0, $s0, \bit
2:
.endm

# The same for the two-register compares.
.macro TAKEN2 insn, a, b, bit
        li      $t0, \a
        li      $t1, \b
        \insn   $t0, $t1, 1f
        nop
        b       2f
        nop
1:      ori     $s0, $s0, \bit
2:
.endm

# Each condition on 0, 1, -1, 0x80000000, 0x7fffffff: bits 1, 2, 4, 8, 0x10.
.macro CONDITIONS insn, want
        li      $s0, 0
        TAKEN   \insn, 0, 1
        TAKEN   \insn, 1, 2
        TAKEN   \insn, 0xffffffff, 4
        TAKEN   \insn, 0x80000000, 8
        TAKEN   \insn, 0x7fffffff, 0x10
        CHECK   $s0, \want
.endm

        .text
        .globl  _start
_start:
        GROUP   "delay slots"
        li      $s0, 0
        b       1f
        addiu   $s0, $s0, 1             # delay slot of a taken branch: runs
        addiu   $s0, $s0, 0x10          # skipped
1:      CHECK   $s0, 1
        li      $s0, 0
        li      $t0, 1
        beq     $t0, $zero, 1f          # not taken
        addiu   $s0, $s0, 1             # runs
        addiu   $s0, $s0, 0x10          # runs too
1:      CHECK   $s0, 0x11
        li      $s2, 5
        jal     link_sub                # link_sub: s1 = ra, s2 += 1
        li      $s2, 0                  # delay slot: runs before the target
link1:  CHECK   $s1, link1
        CHECK   $s2, 1
        la      $t0, link_sub_s3
        jalr    $s3, $t0                # link into s3
        nop
link2:  CHECK   $s3, link2
        la      $t0, wrong_target
        .word   0x01004009              # jalr t0, t0: t0 gets the link first and is the target
        nop
link3:  CHECK   $t0, link3
        li      $ra, 0
        li      $t0, 1
        bltzal  $t0, wrong_target       # not taken, but ra is written
        nop
link4:  move    $s1, $ra
        CHECK   $s1, link4
        bgezal  $zero, link_sub         # taken
        nop
link5:  CHECK   $s1, link5
        li      $s0, 0
        li      $ra, 1
        .word   0x07f00002              # bltzal ra, +2: ra = link (negative) before it is tested
        nop
        addiu   $s0, $s0, 1             # only if not taken
link6:  CHECK   $s0, 0
        ENDGROUP

        GROUP   "conditions"
        CONDITIONS blez, 0x0d
        CONDITIONS bgtz, 0x12
        CONDITIONS bltz, 0x0c
        CONDITIONS bgez, 0x13
        CONDITIONS bltzal, 0x0c
        CONDITIONS bgezal, 0x13
        li      $s0, 0
        TAKEN2  beq, 1, 1, 1
        TAKEN2  beq, 1, 2, 2
        TAKEN2  beq, 0x80000000, 0x80000000, 4
        TAKEN2  bne, 1, 1, 8
        TAKEN2  bne, 1, 2, 0x10
        TAKEN2  bne, 0xffffffff, 0x7fffffff, 0x20
        CHECK   $s0, 0x35
        ENDGROUP

        GROUP   "branch in delay slot"
        li      $s0, 0
        li      $s1, 0
        b       1f
        b       2f                      # its target replaces the first one
        addiu   $s1, $s1, 0x10          # not run
1:      addiu   $s1, $s1, 0x100         # first target: not run
        b       3f
        nop
2:      addiu   $s0, $s0, 1             # runs twice: as delay slot, then as target
3:      CHECK   $s0, 2
        CHECK   $s1, 0
        li      $s0, 0
        j       1f
        j       2f                      # the same with jumps
        nop
1:      addiu   $s1, $s1, 0x100
2:      addiu   $s0, $s0, 1
        CHECK   $s0, 2
        CHECK   $s1, 0
        li      $s0, 0
        li      $t0, 1
        b       1f
        beq     $t0, $zero, 2f          # not taken in the delay slot: the first target stands
        nop
2:      addiu   $s1, $s1, 0x100
1:      addiu   $s0, $s0, 1
        CHECK   $s0, 1
        CHECK   $s1, 0
        ENDGROUP

        GROUP   "code in the mirrors"
        li      $s0, 0
        la      $t0, mirror_sub
        li      $t1, 0x1fffffff
        and     $t0, $t0, $t1           # the same RAM seen at 0x00000000
        jalr    $t0
        nop
        la      $t0, mirror_sub
        li      $t1, 0x20000000
        or      $t0, $t0, $t1           # at 0xa0000000
        jalr    $t0
        nop
        la      $t0, mirror_sub
        li      $t1, 0x200000
        addu    $t0, $t0, $t1           # 2 MiB further on
        jalr    $t0
        nop
        CHECK   $s0, 3
        ENDGROUP
        EXIT

link_sub:
        move    $s1, $ra
        jr      $ra
        addiu   $s2, $s2, 1

link_sub_s3:
        jr      $s3
        nop

mirror_sub:
        jr      $ra
        addiu   $s0, $s0, 1

wrong_target:                           # a jump that went where it should not
        PUTS    " FAIL: wrong jump target\n"
        EXIT
