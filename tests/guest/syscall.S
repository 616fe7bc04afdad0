# SYSCALL through the fixture's handler at 0x80, another cause entering the
# handler, and the plain coprocessor-0 registers.
#include "guest.inc"

        .text
        .globl  _start
_start:
        GROUP   "syscall"
        li      $t0, 0x401              # status: not isolated; SYSCALL leaves it
        mtc0    $t0, $12
        li      $s0, 0
        li      $s1, 0x5678             # the handler uses k0/k1 only
        li      $t4, 0x1234
sc:     syscall
        addiu   $s0, $s0, 1             # the handler returns here, once
        mfc0    $s2, $14                # EPC: the SYSCALL itself
        mfc0    $s3, $13                # cause
        mfc0    $s4, $12
        CHECK   $s0, 1
        CHECK   $s2, sc
        CHECK   $s3, 0x20
        CHECK   $s4, 0x401
        CHECK   $s1, 0x5678
        CHECK   $t4, 0x1234
        li      $s0, 0                  # twice in a row
        syscall
        syscall
        addiu   $s0, $s0, 1
        CHECK   $s0, 1
        ENDGROUP

        GROUP   "other cause"           # not SYSCALL: the handler returns to EPC
        li      $s0, 0
        li      $t0, 0x400
        mtc0    $t0, $13
        la      $t0, back
        mtc0    $t0, $14
        li      $t0, 0x80
        jr      $t0
        nop
        addiu   $s0, $s0, 0x100         # not reached
back:   addiu   $s0, $s0, 1
        CHECK   $s0, 1
        ENDGROUP

        GROUP   "cop0 registers"
        li      $t0, 0xdeadbeef         # plain storage for MTC0 and MFC0
        mtc0    $t0, $3
        li      $t0, 0x3c
        mtc0    $t0, $12
        rfe                             # changes nothing: no mode stack
        mfc0    $s0, $3
        mfc0    $s1, $12
        mtc0    $zero, $12
        CHECK   $s0, 0xdeadbeef
        CHECK   $s1, 0x3c
        ENDGROUP
        EXIT
