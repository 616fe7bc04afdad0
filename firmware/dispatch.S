/* The call entries. The stubs at 0xA0, 0xB0 and 0xC0 (copied to RAM) jump to
   the dispatchers here, which look the function number (t1 = r9) up in their
   table and tail-call the function: arguments stay in a0-a3 and on the
   caller's stack, the function returns straight to the caller's ra with its
   result in v0. A number past the table or without an entry returns v0 = 0.
   Clobbers t0 and t2 (callers may not keep anything in r1-r15). */
#include "regs.h"

    .set noreorder
    .set noat

    .macro stub section, dispatcher
    .section \section, "ax"
    lui   t2, %hi(\dispatcher)
    addiu t2, t2, %lo(\dispatcher)
    jr    t2
    nop
    .endm

    stub  .vector_a0, a0_dispatch
    stub  .vector_b0, b0_dispatch
    stub  .vector_c0, c0_dispatch

    .macro dispatch table, size
    lui   t0, %hi(\size)
    lw    t0, %lo(\size)(t0)
    nop
    sltu  t0, t1, t0            /* unsigned: negative numbers are out of range too */
    beqz  t0, 1f
    sll   t0, t1, 2
    lui   t2, %hi(\table)
    addu  t2, t2, t0
    lw    t2, %lo(\table)(t2)
    nop
    beqz  t2, 1f
    nop
    jr    t2
    nop
1:  jr    ra
    move  v0, zero
    .endm

    .text
a0_dispatch:
    dispatch a0_table, a0_size
b0_dispatch:
    dispatch b0_table, b0_size
c0_dispatch:
    dispatch c0_table, c0_size

/* void tty_putc(int c): B0 0x3D, which the machine answers itself by
   printing the character; it returns to our caller's ra. */
    .globl tty_putc
tty_putc:
    li    t0, 0xb0
    jr    t0
    li    t1, 0x3d
