/* Register checks: registers are loaded with pattern(n) = (0x5a00 + n) << 16
   | n, the firmware runs, and what came back is recorded; the caller's
   registers are put back.
     void syscall_check(uint32_t function, uint32_t *after)  a0 = function
     void interrupt_check(uint32_t *after)   raises the CD-ROM's interrupt
       with its no-operation command: the machine enters 0x80 with cause
       0x400, EPC = the resume point and I_STAT = 0x85
   load every register but k0, k1 (and a0 for the syscall), HI =
   pattern(32), LO = pattern(33); the instruction where execution is to
   resume adds 1 to at. Afterwards after[0..31] = r0-r31 (k0, k1 as the
   handler left them), after[32] = HI, after[33] = LO.
     uint32_t jump_check(uint32_t *buf, uint32_t *after)  loads s0-s7, fp
   and gp with their patterns, calls setjmp(buf), then on its first return
   loads other values and calls longjmp(buf, 0x1234). When setjmp returns
   again, after[0..7] = s0-s7, after[8] = fp, after[9] = gp, after[10] = sp,
   after[11] = sp before setjmp; returns setjmp's second result.
     uint32_t call_a0/call_b0/call_c0(function, a, b, c, d)  bios_a0/b0/c0
   with v0 = 0x5a5a5a5a first, so a call that leaves v0 alone shows.
     uint32_t get_sr(void); void set_sr(uint32_t) */
#include "../regs.h"

    .set noreorder
    .set noat

    .macro function name
    .section .text.\name, "ax", @progbits
    .globl \name
\name:
    .endm

    .macro pattern r, n
    lui   \r, 0x5a00 + \n
    ori   \r, \r, \n
    .endm

    .macro load_patterns        /* all but k0, k1 and a0 */
    pattern t0, 32
    mthi  t0
    pattern t0, 33
    mtlo  t0
    .irp n, 1,2,3,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,28,29,30,31
    pattern $\n, \n
    .endr
    .endm

    .macro callee_saved op, base    /* s0-s7, fp, gp, sp at 0-40(base) */
    \op   s0, 0(\base)
    \op   s1, 4(\base)
    \op   s2, 8(\base)
    \op   s3, 12(\base)
    \op   s4, 16(\base)
    \op   s5, 20(\base)
    \op   s6, 24(\base)
    \op   s7, 28(\base)
    \op   fp, 32(\base)
    \op   gp, 36(\base)
    \op   sp, 40(\base)
    .endm

    .macro save_caller          /* leaves k0 = saved */
    la    k0, saved
    callee_saved sw, k0
    sw    ra, 44(k0)
    .endm

    .macro return_to_caller base
    la    \base, saved
    lw    ra, 44(\base)
    callee_saved lw, \base
    jr    ra
    nop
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
    return_to_caller k0
    .endm

    .bss
saved: .space 4 * 14            /* callee_saved, ra, after, jump_check's buf */

function syscall_check
    save_caller
    sw    a1, 48(k0)
    load_patterns
    syscall
    addiu $1, $1, 1             /* resume point */
    record_and_return

function interrupt_check
    save_caller
    sw    a0, 48(k0)
    load_patterns
    pattern $4, 4
    lui   k0, 0x1f80
    li    k1, 1                 /* CD-ROM no-operation command: the machine */
    sb    k1, 0x1801(k0)        /* sets EPC = next, cause 0x400, I_STAT 0x85 */
1:  addiu $1, $1, 1             /* resume point: EPC */
    record_and_return

function jump_check
    save_caller
    sw    a1, 48(k0)
    sw    a0, 52(k0)
    sw    sp, 44(a1)
    .irp n, 16,17,18,19,20,21,22,23,28,30
    pattern $\n, \n
    .endr
    jal   setjmp                /* setjmp(buf) */
    nop
    bnez  v0, 1f
    nop
    .irp n, 16,17,18,19,20,21,22,23,28,30
    li    $\n, -1
    .endr
    addiu sp, sp, -64           /* longjmp must bring sp back too */
    la    t0, saved
    lw    a0, 52(t0)
    jal   longjmp               /* longjmp(buf, 0x1234) */
    li    a1, 0x1234
    b     2f                    /* longjmp came back: report 0xbad */
    li    v0, 0xbad
1:  la    t0, saved
    lw    t0, 48(t0)
    nop
    callee_saved sw, t0
2:  return_to_caller t0

    .macro poisoned name, generic
    function \name
    lui   v0, 0x5a5a
    j     \generic
    ori   v0, v0, 0x5a5a
    .endm

    poisoned call_a0, bios_a0
    poisoned call_b0, bios_b0
    poisoned call_c0, bios_c0

function get_sr
    mfc0  v0, C0_SR
    jr    ra
    nop

function set_sr
    mtc0  a0, C0_SR
    jr    ra
    nop
