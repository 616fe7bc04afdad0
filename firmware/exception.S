/* Exception handling. The vector at 0x80 jumps to the handler in ROM, which
   serves SYSCALL (EnterCriticalSection, ExitCriticalSection) and interrupts
   (acknowledge everything pending at I_STAT). It uses only k0 and k1, so
   every other register comes back as it was (v0 carries a syscall's result). */
#include "regs.h"

#define I_STAT 0x1070           /* interrupt status, offset in the 0x1f80xxxx page; a store ANDs */
#define EXC_SYSCALL 0x20        /* exception code 8, in cause bits 2-6 */
#define SR_IRQ_ENABLE 0x401     /* IEc (bit 0) and mask bit 10; entry here leaves status as the caller had it */

    .set noreorder
    .set noat

    .section .vector_exception, "ax"   /* copied to 0x80 */
    lui   k0, %hi(exception_handler)
    addiu k0, k0, %lo(exception_handler)
    jr    k0
    nop

    .text
exception_handler:
    mfc0  k0, C0_CAUSE
    nop
    andi  k0, k0, 0x7c
    beqz  k0, interrupt         /* code 0: hardware interrupt */
    addiu k0, k0, -EXC_SYSCALL
    bnez  k0, resume_next       /* nothing else is raised here: step over the instruction */
    nop

    /* SYSCALL, function number in a0 */
    addiu k0, a0, -1
    beqz  k0, enter_critical
    addiu k0, a0, -2
    bnez  k0, resume_next       /* 0 NoFunction and unknown numbers: nothing */
    nop

exit_critical:                  /* 2: enable interrupts again */
    mfc0  k0, C0_SR
    nop
    ori   k0, k0, SR_IRQ_ENABLE
    mtc0  k0, C0_SR
    b     resume_next
    nop

enter_critical:                 /* 1: disable; v0 = 1 if both bits were set */
    mfc0  k0, C0_SR
    nop
    andi  k1, k0, SR_IRQ_ENABLE
    xori  k1, k1, SR_IRQ_ENABLE
    sltiu v0, k1, 1
    ori   k0, k0, SR_IRQ_ENABLE
    xori  k0, k0, SR_IRQ_ENABLE
    mtc0  k0, C0_SR

resume_next:                    /* back to the instruction after the SYSCALL */
    mfc0  k0, C0_EPC
    nop
    addiu k0, k0, 4
    jr    k0
    rfe                         /* pops the interrupt-enable stack on the way out */

interrupt:                      /* acknowledge the pending bits: store their complement */
    lui   k0, 0x1f80
    lw    k1, I_STAT(k0)
    nop
    nor   k1, k1, zero
    sw    k1, I_STAT(k0)
    mfc0  k0, C0_EPC            /* the interrupted instruction has not run: resume at it */
    nop
    jr    k0
    rfe
