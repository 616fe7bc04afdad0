# Linked near the end of RAM with padding that runs 1 KiB past it; a load
# script then puts a 10-byte file 4 bytes before the end. Only what fits is
# loaded: nothing wraps around to the bottom of RAM, where the exception
# vector lives.
#include "guest.inc"

        .text
        .globl  _start
_start:
        GROUP   "text cut at the end of RAM"
        li      $t0, 0x801ffff8
        lw      $s0, 0($t0)
        CHECK   $s0, 0xa5a5a5a5         # padding loaded up to the end
        li      $t0, 0x80000000
        lw      $s0, 0($t0)
        CHECK   $s0, 0
        ENDGROUP
        GROUP   "data cut at the end of RAM"
        li      $t0, 0x801ffffc
        lw      $s0, 0($t0)
        CHECK   $s0, 0x33323130         # "0123"
        li      $t0, 0x80000004
        lw      $s0, 0($t0)
        CHECK   $s0, 0
        ENDGROUP
        GROUP   "exception vector intact"
        li      $s0, 0
        syscall
        addiu   $s0, $s0, 1
        CHECK   $s0, 1
        ENDGROUP
        EXIT

        .data
        .fill   0x1000, 1, 0xa5
