# Arithmetic, logic, shifts, multiply and divide, and register 0.
#include "guest.inc"

# s0 = a OP b for a three-register instruction.
.macro OP3 insn, a, b, want
        li      $t4, \a
        li      $t5, \b
        \insn   $s0, $t4, $t5
        CHECK   $s0, \want
.endm

# s0 = a OP imm.
.macro OPI insn, a, imm, want
        li      $t4, \a
        \insn   $s0, $t4, \imm
        CHECK   $s0, \want
.endm

# HI and LO after a multiply or divide of a by b.
.macro HILO insn, a, b, hi, lo
        li      $t4, \a
        li      $t5, \b
        .ifc    \insn, mult
        mult    $t4, $t5
        .else
        .ifc    \insn, multu
        multu   $t4, $t5
        .else
        \insn   $zero, $t4, $t5         # the bare divide, without the assembler's checks
        .endif
        .endif
        mfhi    $s0
        mflo    $s1
        CHECK   $s0, \hi
        CHECK   $s1, \lo
.endm

        .text
        .globl  _start
_start:
        GROUP   "add and subtract"      # wrap around, no overflow trap
        OP3     add,  0x7fffffff, 1, 0x80000000
        OP3     addu, 0xffffffff, 2, 1
        OPI     addi, 0x7fffffff, 1, 0x80000000
        OPI     addiu, 0, -1, 0xffffffff
        OPI     addiu, 0x10000, -0x8000, 0x8000
        OP3     sub,  0x80000000, 1, 0x7fffffff
        OP3     subu, 0, 1, 0xffffffff
        ENDGROUP

        GROUP   "compare"
        OP3     slt,  0xffffffff, 1, 1
        OP3     slt,  1, 0xffffffff, 0
        OP3     slt,  0x80000000, 0x7fffffff, 1
        OP3     sltu, 0xffffffff, 1, 0
        OP3     sltu, 1, 0xffffffff, 1
        OP3     sltu, 5, 5, 0
        OPI     slti, 0xffffffff, 0, 1
        OPI     slti, 0x7fffffff, -1, 0
        OPI     slti, 0xfffffffe, -1, 1
        OPI     sltiu, 5, -1, 1         # the immediate is sign-extended, then compared unsigned
        OPI     sltiu, 0xfffffffe, -1, 1
        OPI     sltiu, 0xffffffff, -1, 0
        OPI     sltiu, 0x8000, 0x7fff, 0
        ENDGROUP

        GROUP   "logic"
        OPI     andi, 0xffffffff, 0x8000, 0x8000    # immediates are zero-extended
        OPI     ori,  0x12340000, 0x8001, 0x12348001
        OPI     xori, 0xffffffff, 0xffff, 0xffff0000
        OP3     and,  0xff00ff00, 0x0ff00ff0, 0x0f000f00
        OP3     or,   0xff00ff00, 0x0ff00ff0, 0xfff0fff0
        OP3     xor,  0xff00ff00, 0x0ff00ff0, 0xf0f0f0f0
        OP3     nor,  0x0f0f0000, 0x00f0f000, 0xf0000fff
        lui     $s0, 0x8001
        CHECK   $s0, 0x80010000
        ENDGROUP

        GROUP   "shifts"
        OPI     sll, 1, 31, 0x80000000
        OPI     srl, 0x80000000, 31, 1
        OPI     sra, 0x80000000, 4, 0xf8000000
        OPI     sra, 0x40000000, 4, 0x04000000
        OPI     sll, 0x12345678, 0, 0x12345678
        OP3     sllv, 1, 33, 2              # amount = rs & 31
        OP3     srlv, 0x80000000, 35, 0x10000000
        OP3     srav, 0x80000000, 36, 0xf8000000
        OP3     srav, 0x7fffffff, 62, 1
        OP3     srlv, 0x87654321, 32, 0x87654321
        ENDGROUP

        GROUP   "multiply"
        HILO    mult,  0x80000000, 0x80000000, 0x40000000, 0
        HILO    mult,  0xffffffff, 1, 0xffffffff, 0xffffffff
        HILO    mult,  0x80000000, 1, 0xffffffff, 0x80000000
        HILO    mult,  0x80000000, 0xffffffff, 0, 0x80000000
        HILO    mult,  0x7fffffff, 0x7fffffff, 0x3fffffff, 1
        HILO    mult,  0xfffffffd, 0xfffffffb, 0, 15
        HILO    mult,  0x12345678, 0x9abcdef0, 0xf8cc93d6, 0x242d2080
        HILO    multu, 0xffffffff, 0xffffffff, 0xfffffffe, 1
        HILO    multu, 0x80000000, 2, 1, 0
        HILO    multu, 0x12345678, 0x9abcdef0, 0x0b00ea4e, 0x242d2080
        HILO    mult,  0, 0xffffffff, 0, 0
        ENDGROUP

        GROUP   "divide"                # HI = remainder, LO = quotient, toward zero
        HILO    div,  0xfffffff9, 2, 0xffffffff, 0xfffffffd
        HILO    div,  7, 0xfffffffe, 1, 0xfffffffd
        HILO    div,  0xfffffff9, 0xfffffffe, 0xffffffff, 3
        HILO    div,  100, 7, 2, 14
        HILO    div,  0x80000000, 1, 0, 0x80000000
        HILO    div,  0x80000000, 0xffffffff, 0, 0x80000000   # the quotient overflows
        HILO    divu, 0xffffffff, 2, 1, 0x7fffffff
        HILO    divu, 0x80000000, 0xffffffff, 0x80000000, 0
        HILO    divu, 7, 0xfffffffe, 7, 0
        ENDGROUP

        GROUP   "divide by zero"         # each one prints "caca"
        HILO    div,  5, 0, 5, 0xffffffff
        HILO    div,  0xfffffffb, 0, 0xfffffffb, 1
        HILO    div,  0, 0, 0, 0xffffffff
        HILO    divu, 5, 0, 5, 0xffffffff
        HILO    divu, 0x80000000, 0, 0x80000000, 0xffffffff
        ENDGROUP

        GROUP   "hi and lo"
        li      $t0, 0x11112222
        mthi    $t0
        li      $t0, 0x33334444
        mtlo    $t0
        mfhi    $s0
        mflo    $s1
        CHECK   $s0, 0x11112222
        CHECK   $s1, 0x33334444
        ENDGROUP

        GROUP   "register 0"            # written, then forced back to 0
        addiu   $zero, $zero, 5
        move    $s0, $zero
        CHECK   $s0, 0
        lui     $zero, 0x1234
        move    $s0, $zero
        CHECK   $s0, 0
        la      $t0, nonzero
        lw      $zero, 0($t0)
        move    $s0, $zero
        CHECK   $s0, 0
        li      $t0, 0x55
        mtc0    $t0, $3
        mfc0    $zero, $3
        move    $s0, $zero
        CHECK   $s0, 0
        mthi    $t0
        mfhi    $zero
        addu    $s0, $zero, $zero
        CHECK   $s0, 0
        la      $t0, 1f
        jalr    $zero, $t0              # the link goes nowhere
        nop
1:      move    $s0, $zero
        CHECK   $s0, 0
        li      $t0, 7
        addu    $zero, $t0, $t0
        addiu   $s0, $zero, 1           # a later reader sees 0
        CHECK   $s0, 1
        ENDGROUP
        EXIT

        .data
nonzero: .word  0xffffffff
