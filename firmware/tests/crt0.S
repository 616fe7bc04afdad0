/* Start of every test program: clear .bss, run main, end the run with
   A0 0x3A (exit) and main's result. */
#include "../regs.h"

    .set noat
    .section .text.start, "ax"
    .globl _start
_start:
    la    t0, __bss_start
    la    t1, __bss_end
1:  beq   t0, t1, 2f
    sw    zero, 0(t0)
    addiu t0, t0, 4
    b     1b
2:  jal   main
    move  a0, v0
    li    t0, 0xa0
    li    t1, 0x3a
    jr    t0
