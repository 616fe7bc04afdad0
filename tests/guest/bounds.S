# The largest requests a program can make of the GPU and the DMA channels,
# each in one store: a cycle in a packet list, the largest fills and sprite,
# the largest image block, the largest ordering-table clear, the largest
# image transfer. Each store returns and the program goes on.
#include "guest.inc"

#define HW     0x1f800000
#define GP0    0x1810
#define GP1    0x1814
#define D2MADR 0x10a0
#define D2BCR  0x10a4
#define D2CHCR 0x10a8
#define D6MADR 0x10e0
#define D6BCR  0x10e4
#define D6CHCR 0x10e8

# Stores the constant value at register offset off.
.macro PUT off, value
        li      $t0, \value
        sw      $t0, \off($s7)
.endm

        .text
        .globl  _start
_start:
        li      $s7, HW
        PUT     GP1, 0x04000000         # GP0 takes commands

        # Two nodes linked to each other, one drawing-offset word each.
        li      $t1, 0x80100000
        li      $t0, 0x01100010         # 1 word, next 0x100010
        sw      $t0, 0($t1)
        li      $t0, 0xe5000001
        sw      $t0, 4($t1)
        li      $t0, 0x01100000         # 1 word, next 0x100000: back to the first
        sw      $t0, 0x10($t1)
        li      $t0, 0xe5000002
        sw      $t0, 0x14($t1)
        sw      $t1, D2MADR($s7)
        PUT     D2CHCR, 0x01000401
        GROUP   "list cycle"
        lw      $s0, D2CHCR($s7)
        CHECK   $s0, 0x00000401         # busy bit cleared
        ENDGROUP

        # Drawing area all of VRAM; a tile, a fill and a raw sprite of 32767 x 32767.
        PUT     GP0, 0xe3000000
        PUT     GP0, 0xe407ffff         # bottom-right (1023, 511)
        PUT     GP0, 0xe5000000         # drawing offset back to (0, 0)
        PUT     GP0, 0x60332211
        PUT     GP0, 0
        PUT     GP0, 0x7fff7fff
        PUT     GP0, 0xc0000000         # read back (1022..1023, 511)
        PUT     GP0, 0x01ff03fe
        PUT     GP0, 0x00010002
        GROUP   "largest fills"
        lw      $s0, GP0($s7)
        CHECK   $s0, 0x18821882         # red 0x11, green 0x22, blue 0x33, mask 0
        PUT     GP1, 0x04000000
        PUT     GP0, 0x02112233
        PUT     GP0, 0
        PUT     GP0, 0x7fff7fff
        PUT     GP0, 0x65000000
        PUT     GP0, 0x830086e8         # (-31000, -32000)
        PUT     GP0, 0
        PUT     GP0, 0x7fff7fff
        PUT     GP0, 0xc0000000
        PUT     GP0, 0
        PUT     GP0, 0x00010002
        lw      $s0, GP0($s7)
        CHECK   $s0, 0x08860886         # the fill's colour, through the sprite
        ENDGROUP
        PUT     GP1, 0x04000000

        # The largest block, 65535 x 32 pixels, into the largest rectangle.
        PUT     GP0, 0xa0000000
        PUT     GP0, 0
        PUT     GP0, 0xffffffff
        li      $t0, 0x80100000
        sw      $t0, D2MADR($s7)
        PUT     D2BCR, 0xffffffff
        PUT     D2CHCR, 0x01000201
        GROUP   "largest block"
        lw      $s0, D2CHCR($s7)
        CHECK   $s0, 0x00000201
        lw      $s0, GP1($s7)
        CHECK   $s0, 0x74000000         # no transfer open
        ENDGROUP

        # The largest ordering-table clear, from the top of the scratchpad.
        PUT     D6MADR, 0x1f8003fc
        PUT     D6BCR, 0xffffffff
        PUT     D6CHCR, 0x11000002
        GROUP   "largest clear"
        lw      $s0, D6CHCR($s7)
        CHECK   $s0, 0x10000002
        lw      $s0, 0x3fc($s7)
        CHECK   $s0, 0x3f8
        lw      $s0, 0($s7)
        CHECK   $s0, 0xfffffffc
        li      $t0, 0x1f00fffc         # the expansion region below: not reached
        lw      $s0, 0($t0)
        CHECK   $s0, 0
        ENDGROUP

        # The largest image transfer stays open, word after word.
        PUT     GP1, 0x04000000
        PUT     GP0, 0xa0000000
        PUT     GP0, 0
        PUT     GP0, 0xffffffff
        li      $t1, 1000
1:      sw      $t1, GP0($s7)
        addiu   $t1, $t1, -1
        bnez    $t1, 1b
        nop
        GROUP   "largest transfer"
        lw      $s0, GP1($s7)
        CHECK   $s0, 0x7c000000         # still taking image data
        PUT     GP1, 0x04000000
        lw      $s0, GP1($s7)
        CHECK   $s0, 0x74000000
        ENDGROUP
        EXIT
