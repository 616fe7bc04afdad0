/* Exception entries with every register loaded with pattern(n) =
   (0x5a00 + n) << 16 | n, HI = pattern(32), LO = pattern(33); the
   instruction where execution is to resume adds 1 to at. Afterwards
   after[0..31] = r0-r31 (k0, k1 as the handler left them), after[32] = HI,
   after[33] = LO, and the caller's registers are put back.
     void syscall_check(uint32_t function, uint32_t *after)  a0 = function
     void interrupt_check(uint32_t *after)   enters 0x80 as the machine does
       for an interrupt: cause 0x400, EPC = the resume point, I_STAT = 0x85
     uint32_t get_sr(void); void set_sr(uint32_t) */
#include "../regs.h"

    .set noreorder
    .set noat

    .macro pattern r, n
    lui   \r, 0x5a00 + \n
    ori   \r, \r, \n
    .endm

    .macro load_patterns        /* all but k0, k1 and a0 */
    pattern t0, 32
    mthi  t0
    pattern t0, 33
    mtlo  t0
    pattern $1, 1
    pattern $2, 2
    pattern $3, 3
    pattern $5, 5
    pattern $6, 6
    pattern $7, 7
    pattern $8, 8
    pattern $9, 9
    pattern $10, 10
    pattern $11, 11
    pattern $12, 12
    pattern $13, 13
    pattern $14, 14
    pattern $15, 15
    pattern $16, 16
    pattern $17, 17
    pattern $18, 18
    pattern $19, 19
    pattern $20, 20
    pattern $21, 21
    pattern $22, 22
    pattern $23, 23
    pattern $24, 24
    pattern $25, 25
    pattern $28, 28
    pattern $29, 29
    pattern $30, 30
    pattern $31, 31
    .endm

    .macro save_caller
    lui   k0, %hi(saved)
    addiu k0, k0, %lo(saved)
    sw    s0, 0(k0)
    sw    s1, 4(k0)
    sw    s2, 8(k0)
    sw    s3, 12(k0)
    sw    s4, 16(k0)
    sw    s5, 20(k0)
    sw    s6, 24(k0)
    sw    s7, 28(k0)
    sw    gp, 32(k0)
    sw    sp, 36(k0)
    sw    fp, 40(k0)
    sw    ra, 44(k0)
    .endm

    .macro record_and_return    /* after pointer in saved+48 */
    lui   k0, %hi(saved+48)
    lw    k0, %lo(saved+48)(k0)
    nop
    .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
    sw    $\n, 4*\n(k0)
    .endr
    mfhi  k1
    sw    k1, 128(k0)
    mflo  k1
    sw    k1, 132(k0)
    lui   k0, %hi(saved)
    addiu k0, k0, %lo(saved)
    lw    s0, 0(k0)
    lw    s1, 4(k0)
    lw    s2, 8(k0)
    lw    s3, 12(k0)
    lw    s4, 16(k0)
    lw    s5, 20(k0)
    lw    s6, 24(k0)
    lw    s7, 28(k0)
    lw    gp, 32(k0)
    lw    sp, 36(k0)
    lw    fp, 40(k0)
    lw    ra, 44(k0)
    jr    ra
    nop
    .endm

    .bss
saved: .space 4 * 13

    .text
    .globl syscall_check
syscall_check:
    save_caller
    sw    a1, 48(k0)
    load_patterns
    syscall
    addiu $1, $1, 1             /* resume point */
    record_and_return

    .globl interrupt_check
interrupt_check:
    save_caller
    sw    a0, 48(k0)
    lui   k0, 0x1f80
    li    k1, 0x85              /* pending: bits 0, 2, 7 */
    sw    k1, 0x1070(k0)
    li    k1, 0x400
    mtc0  k1, C0_CAUSE
    la    k1, 1f
    mtc0  k1, C0_EPC
    load_patterns
    pattern $4, 4
    li    k0, 0x80
    jr    k0
    nop
1:  addiu $1, $1, 1             /* resume point: EPC */
    record_and_return

    .globl get_sr
get_sr:
    mfc0  v0, C0_SR
    jr    ra
    nop

    .globl set_sr
set_sr:
    mtc0  a0, C0_SR
    jr    ra
    nop
