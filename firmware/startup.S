/* Reset entry at 0xbfc00000: copies the RAM-resident parts (exception vector,
   call stubs, initialised data, shell) out of ROM, clears .bss, and starts the
   shell at 0x80030000. No stack is needed until the shell runs. */
#include "regs.h"

    .set noat
    .section .text.reset, "ax"
    .globl _reset
_reset:
    mtc0  zero, C0_SR           /* kernel mode, interrupts off, cache not isolated */
    mtc0  zero, C0_CAUSE

    .macro copy from, to, end   /* words from ROM to RAM; the linker aligns all three */
    la    t0, \from
    la    t1, \to
    la    t2, \end
1:  beq   t1, t2, 2f
    lw    t3, 0(t0)
    addiu t0, t0, 4
    sw    t3, 0(t1)
    addiu t1, t1, 4
    b     1b
2:
    .endm

    copy  __vectors_load, __vectors_start, __vectors_end
    copy  __data_load, __data_start, __data_end
    copy  __shell_load, __shell_start, __shell_end

    la    t1, __bss_start
    la    t2, __bss_end
3:  beq   t1, t2, 4f
    sw    zero, 0(t1)
    addiu t1, t1, 4
    b     3b
4:
    la    sp, __stack_top
    la    t0, __shell_start     /* 0x80030000: the machine's boot run ends on arrival */
    jr    t0
