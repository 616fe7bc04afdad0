/* uint32_t jump_check(uint32_t *buf, uint32_t *after): loads s0-s7, fp and
   gp with pattern(n) = (0x5a00 + n) << 16 | n, calls setjmp(buf), then on
   its first return loads other values and calls longjmp(buf, 0x1234). When
   setjmp returns again, after[0..7] = s0-s7, after[8] = fp, after[9] = gp,
   after[10] = sp, after[11] = sp before setjmp; the caller's registers are
   put back and setjmp's second result is returned. */
#include "../regs.h"

    .set noreorder
    .set noat

    .macro pattern r, n
    lui   \r, 0x5a00 + \n
    ori   \r, \r, \n
    .endm

    .bss
saved: .space 4 * 14

    .text
    .globl jump_check
jump_check:
    la    t0, saved
    sw    s0, 0(t0)
    sw    s1, 4(t0)
    sw    s2, 8(t0)
    sw    s3, 12(t0)
    sw    s4, 16(t0)
    sw    s5, 20(t0)
    sw    s6, 24(t0)
    sw    s7, 28(t0)
    sw    fp, 32(t0)
    sw    gp, 36(t0)
    sw    sp, 40(t0)
    sw    ra, 44(t0)
    sw    a0, 48(t0)
    sw    a1, 52(t0)
    sw    sp, 44(a1)

    pattern s0, 16
    pattern s1, 17
    pattern s2, 18
    pattern s3, 19
    pattern s4, 20
    pattern s5, 21
    pattern s6, 22
    pattern s7, 23
    pattern gp, 28
    pattern fp, 30
    li    t0, 0xa0
    jalr  t0                    /* setjmp(buf) */
    li    t1, 0x13
    bnez  v0, again
    nop

    li    s0, -1
    li    s1, -1
    li    s2, -1
    li    s3, -1
    li    s4, -1
    li    s5, -1
    li    s6, -1
    li    s7, -1
    li    fp, -1
    li    gp, -1
    addiu sp, sp, -64           /* longjmp must bring sp back too */
    la    t0, saved
    lw    a0, 48(t0)
    li    a1, 0x1234
    li    t0, 0xa0
    jalr  t0                    /* longjmp(buf, 0x1234) */
    li    t1, 0x14
    b     restore               /* longjmp came back: report 0xbad */
    li    v0, 0xbad

again:
    la    t0, saved
    lw    t0, 52(t0)
    nop
    sw    s0, 0(t0)
    sw    s1, 4(t0)
    sw    s2, 8(t0)
    sw    s3, 12(t0)
    sw    s4, 16(t0)
    sw    s5, 20(t0)
    sw    s6, 24(t0)
    sw    s7, 28(t0)
    sw    fp, 32(t0)
    sw    gp, 36(t0)
    sw    sp, 40(t0)

restore:
    la    t0, saved
    lw    s0, 0(t0)
    lw    s1, 4(t0)
    lw    s2, 8(t0)
    lw    s3, 12(t0)
    lw    s4, 16(t0)
    lw    s5, 20(t0)
    lw    s6, 24(t0)
    lw    s7, 28(t0)
    lw    fp, 32(t0)
    lw    gp, 36(t0)
    lw    sp, 40(t0)
    lw    ra, 44(t0)
    jr    ra
    nop
