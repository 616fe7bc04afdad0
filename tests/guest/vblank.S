# Measures the frame length: the emulator adds 1 to the guest's vblank
# counter word (RAM 0x79d9c) once every frame of instructions. The build
# gives EXPECT, the frame length the command line should have set.
#include "guest.inc"

#define VCOUNT 0x80079d9c

        .text
        .globl  _start
_start:
        li      $s0, VCOUNT
        lw      $t0, 0($s0)
1:      lw      $t1, 0($s0)             # wait for a frame to begin
        beq     $t0, $t1, 1b
        nop
        move    $t0, $t1
        li      $s1, 0
2:      lw      $t1, 0($s0)             # 4 instructions a round until the next frame
        addiu   $s1, $s1, 1
        beq     $t0, $t1, 2b
        nop
        sll     $s1, $s1, 2             # instructions counted in that frame
        li      $t1, EXPECT - 8
        subu    $t0, $s1, $t1
        sltiu   $s2, $t0, 13            # within [EXPECT - 8, EXPECT + 4]
        GROUP   "frame length"
        CHECK   $s2, 1
        bnez    $s2, 3f
        nop
        PUTS    " measured "
        PUTHEX  $s1
3:      ENDGROUP
        EXIT
