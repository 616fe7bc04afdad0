# Minimal boot firmware for the guest tests.
#
# At reset it installs in RAM the exception handler at 0x80, the call entries
# at 0xa0, 0xb0 and 0xc0, and an idle loop at 0x80030000, the address where a
# firmware's shell starts; then it jumps there.
#
# Built with -DBOOT_CHECKS it also leaves traces of its boot for bootcheck.S:
# it prints through B0 0x3d while booting, enters 0xa0030000 (the shell's
# address in another RAM window) before 0x80030000, reaches 0x80030000 by
# falling through from the word before it, and sets s0..s7 for the loaded
# program to find.

#ifndef BOOT_CHECKS
#define SHELL_COPY 0x80030000
#else
#define SHELL_COPY 0x8002fffc
#define MARK_SLOT  0x80000200           /* delay slot of the jump to the stop address ran */
#define MARK_FALL  0x80000204           /* the word before the stop address ran */
#define MARK_SHELL 0x80000208           /* the word at the stop address ran: t4 tells how */
#endif

        .set    noreorder
        .set    noat

        .section .text.start, "ax"
        .globl  _start
_start:
        la      $a0, vectors            # handler and call entries -> 0x80
        la      $a1, vectors_end
        li      $a2, 0x80000080
        jal     copy
        nop

        la      $a0, shell              # idle loop -> 0x80030000
        la      $a1, shell_end
        li      $a2, SHELL_COPY
        jal     copy
        nop

#ifndef BOOT_CHECKS
        li      $t0, 0x80030000
        jr      $t0
        nop
#else
        li      $a0, 'b'                # prints "boot" through the B0 entry
        jal     boot_putc
        nop
        li      $a0, 'o'
        jal     boot_putc
        nop
        li      $a0, 'o'
        jal     boot_putc
        nop
        li      $a0, 't'
        jal     boot_putc
        nop
        li      $a0, '\n'
        jal     boot_putc
        nop

        li      $t4, 1                  # MARK_SHELL = 1 when run through 0xa0030000
        li      $t5, MARK_SHELL
        la      $t8, 1f                 # the shell word returns here
        li      $t0, 0xa0030000         # not the stop address: the boot run goes on
        jr      $t0
        nop
1:      li      $t4, 2                  # MARK_SHELL = 2 if the stop address were executed
        li      $t8, 0x80030010         # idle loop for the frame loop afterwards
        li      $t6, 0x600d
        li      $t7, MARK_FALL
        li      $s0, 0x50000000         # registers the loaded program must find
        li      $s1, 0x51111111
        li      $s2, 0x52222222
        li      $s3, 0x53333333
        li      $s4, 0x54444444
        li      $s5, 0x55555555
        li      $s6, 0x56666666
        li      $s7, 0x57777777
        li      $t9, MARK_SLOT
        li      $t0, 0x8002fffc
        jr      $t0                     # falls from 0x8002fffc into 0x80030000
        sw      $t6, 0($t9)             # delay slot: MARK_SLOT = 0x600d

boot_putc:                              # putchar through the B0 entry, answered by the emulator
        li      $t2, 0xb0
        jr      $t2
        li      $t1, 0x3d
#endif

# Copies the words [a0, a1) to a2.
copy:   lw      $t0, 0($a0)
        addiu   $a0, $a0, 4
        sw      $t0, 0($a2)
        bne     $a0, $a1, copy
        addiu   $a2, $a2, 4
        jr      $ra
        nop

# ---- copied to 0x80 ----------------------------------------------------------
# Exception handler: SYSCALL (cause 0x20) returns after the SYSCALL, any other
# cause returns to EPC itself. Uses k0/k1 only.
        .balign 4
vectors:
        mfc0    $k0, $13                # cause
        mfc0    $k1, $14                # EPC
        xori    $k0, $k0, 0x20
        sltiu   $k0, $k0, 1             # 1 for SYSCALL
        sll     $k0, $k0, 2
        addu    $k1, $k1, $k0
        jr      $k1
        rfe
        .org    vectors + 0x20          # 0xa0: call entries answer r2 = 0
        jr      $ra
        move    $v0, $zero
        .org    vectors + 0x30          # 0xb0
        jr      $ra
        move    $v0, $zero
        .org    vectors + 0x40          # 0xc0
        jr      $ra
        move    $v0, $zero
vectors_end:

# ---- copied to SHELL_COPY ----------------------------------------------------
#ifndef BOOT_CHECKS
shell:
        b       .                       # 0x80030000: idle
        nop
shell_end:
#else
shell:
        sw      $t6, 0($t7)             # 0x8002fffc: MARK_FALL = 0x600d
        sw      $t4, 0($t5)             # 0x80030000
        jr      $t8
        nop
        b       .                       # 0x8003000c
        nop
        b       .                       # 0x80030010: idle after the boot
        nop
shell_end:
#endif
