/* A0 0x13 setjmp(buf) and A0 0x14 longjmp(buf, value). The 0x30-byte buffer
   holds the registers a call must preserve, in the console's layout:
   0x00 ra, 0x04 sp, 0x08 fp, 0x0c-0x28 s0-s7, 0x2c gp. longjmp returns value
   from setjmp as it is (0 is not turned into 1). */
#include "regs.h"

    .set noreorder
    .set noat
    .text

    .globl setjmp
setjmp:
    sw    ra, 0x00(a0)
    sw    sp, 0x04(a0)
    sw    fp, 0x08(a0)
    sw    s0, 0x0c(a0)
    sw    s1, 0x10(a0)
    sw    s2, 0x14(a0)
    sw    s3, 0x18(a0)
    sw    s4, 0x1c(a0)
    sw    s5, 0x20(a0)
    sw    s6, 0x24(a0)
    sw    s7, 0x28(a0)
    sw    gp, 0x2c(a0)
    jr    ra
    move  v0, zero

    .globl longjmp
longjmp:
    lw    ra, 0x00(a0)
    lw    sp, 0x04(a0)
    lw    fp, 0x08(a0)
    lw    s0, 0x0c(a0)
    lw    s1, 0x10(a0)
    lw    s2, 0x14(a0)
    lw    s3, 0x18(a0)
    lw    s4, 0x1c(a0)
    lw    s5, 0x20(a0)
    lw    s6, 0x24(a0)
    lw    s7, 0x28(a0)
    lw    gp, 0x2c(a0)
    jr    ra
    move  v0, a1
