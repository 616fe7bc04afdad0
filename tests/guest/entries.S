# Two entry points: one at the load address, for a load script's SETPC or a
# header that names it, and _start, the entry of the header the build writes.
#include "guest.inc"

#define DATA 0x80040000                 /* where the load scripts put their data */

        .section .text.start, "ax"
entry_load:
        PUTS    "entry at load address\n"
        PUTS    "data:"
        li      $s0, DATA
        li      $s1, DATA + 16
1:      li      $a0, ' '
        jal     putc
        nop
        lw      $a0, 0($s0)
        jal     puthex
        addiu   $s0, $s0, 4
        bne     $s0, $s1, 1b
        nop
        PUTS    "\ndata+100: "
        li      $s0, DATA
        lw      $a0, 0x100($s0)
        jal     puthex
        nop
        PUTS    "\ndata+200: "
        lw      $a0, 0x200($s0)
        jal     puthex
        nop
        PUTS    "\n"
        EXIT

        .text
        .globl  _start
_start:
        move    $s0, $gp
        move    $s1, $sp
        PUTS    "entry from header\n"
        GROUP   "gp and sp from header"
        CHECK   $s0, _gp
        CHECK   $s1, 0x801ffff0
        ENDGROUP
        EXIT
