/* The shell, copied to 0x80030000 and run when no program was loaded: prints
   the banner through B0 0x3D, draws the start screen (screen.c, in ROM), then
   waits for ever without output. */
#include "regs.h"
#include "version.h"

    .set noreorder
    .set noat
    .section .shell, "ax"

    .globl shell
shell:
    la    s0, banner
1:  lbu   a0, 0(s0)
    li    t0, 0xb0
    beqz  a0, screen
    addiu s0, s0, 1
    jalr  t0                    /* B0 0x3D: print a0 */
    li    t1, 0x3d
    b     1b
    nop

screen:
    la    t0, start_screen      /* out of a jal's reach from here */
    jalr  t0
    nop

idle:
    b     idle
    nop

    .type banner, @object         /* data: the instruction check skips it */
banner:
    .asciz FIRMWARE_NAME " " FIRMWARE_VERSION "\n"
    .size banner, . - banner
    .align 2
