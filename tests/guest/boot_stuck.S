# Firmware images that never reach the shell at 0x80030000, by KIND (given
# by the build):
#   1  loops at the reset address
#   2  jumps to 0x80030004, just past the shell: instructions come from RAM
#      (all zero) and its mirrors up to the ROM mirrors, whose copy of this
#      image jumps back, so the run never reaches 0x80030000
#   3  reads from an unmapped address
#   4  clears the largest ordering table in one store, then reads from an
#      unmapped address
        .set    noreorder

        .section .text.start, "ax"
        .globl  _start
_start:
#if KIND == 1
1:      b       1b
        nop
#elif KIND == 2
        li      $t0, 0x80030004
        jr      $t0
        nop
#else
#if KIND == 4
        li      $t0, 0x1f800000
        li      $t1, 0x801ffffc
        sw      $t1, 0x10e0($t0)        # DMA6 address: the top of RAM
        li      $t1, -1
        sw      $t1, 0x10e4($t0)        # DMA6 count: 0xffffffff
        li      $t1, 0x11000002
        sw      $t1, 0x10e8($t0)        # start the clear
#endif
        li      $t0, 0x12340000
        lw      $t1, 0x10($t0)
        nop
1:      b       1b
        nop
#endif
