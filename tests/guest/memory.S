# Loads and stores: partial-word accesses, alignment, the mirrors of RAM and
# of the firmware image, the expansion region, unmapped stores, the cache
# isolation bit of the status register, and the raw GTE loads and stores.
#include "guest.inc"

# s0 preset to 0xaabbccdd, then "insn s0, off(buf)" with buf = 11 22 33 44 55 66 77 88.
.macro LOADX insn, off, want
        li      $s0, 0xaabbccdd
        la      $t0, buf
        \insn   $s0, \off($t0)
        CHECK   $s0, \want
.endm

# "insn 0xaabbccdd, off(sbuf)" into the word 0x44332211; s0 = the word after.
.macro STOREX insn, off, want
        la      $t0, sbuf
        li      $t1, 0x44332211
        sw      $t1, 0($t0)
        li      $t1, 0xaabbccdd
        \insn   $t1, \off($t0)
        lw      $s0, 0($t0)
        CHECK   $s0, \want
.endm

# s0 = the word at addr.
.macro PEEK addr
        li      $t0, \addr
        lw      $s0, 0($t0)
.endm

# The word at addr is want.
.macro CHECKAT addr, want
        PEEK    \addr
        CHECK   $s0, \want
.endm

# The word at addr is the one at ref.
.macro SAMEAS addr, ref
        li      $t0, \ref
        lw      $s1, 0($t0)
        PEEK    \addr
        CHECKR  $s0, $s1
.endm

# Stores val at addr.
.macro POKE addr, val
        li      $t0, \addr
        li      $t1, \val
        sw      $t1, 0($t0)
.endm

        .text
        .globl  _start
_start:
        GROUP   "partial words"
        LOADX   lwl, 0, 0x11bbccdd
        LOADX   lwl, 1, 0x2211ccdd
        LOADX   lwl, 2, 0x332211dd
        LOADX   lwl, 3, 0x44332211
        LOADX   lwr, 0, 0x44332211
        LOADX   lwr, 1, 0xaa443322
        LOADX   lwr, 2, 0xaabb4433
        LOADX   lwr, 3, 0xaabbcc44
        STOREX  swl, 0, 0x443322aa
        STOREX  swl, 1, 0x4433aabb
        STOREX  swl, 2, 0x44aabbcc
        STOREX  swl, 3, 0xaabbccdd
        STOREX  swr, 0, 0xaabbccdd
        STOREX  swr, 1, 0xbbccdd11
        STOREX  swr, 2, 0xccdd2211
        STOREX  swr, 3, 0xdd332211
        la      $t4, buf                # the unaligned word at buf+1
        lwr     $s0, 1($t4)
        lwl     $s0, 4($t4)
        CHECK   $s0, 0x55443322
        la      $t4, sbuf2              # and stored back at sbuf2+1
        li      $t1, 0xdeadbeef
        swr     $t1, 1($t4)
        swl     $t1, 4($t4)
        lw      $s0, 0($t4)
        CHECK   $s0, 0xadbeef11         # the byte before is kept
        lw      $s0, 4($t4)
        CHECK   $s0, 0x222222de
        ENDGROUP

        GROUP   "alignment"             # low address bits are dropped
        la      $t4, buf
        lw      $s0, 3($t4)
        CHECK   $s0, 0x44332211
        lw      $s0, 6($t4)
        CHECK   $s0, 0x88776655
        lhu     $s0, 1($t4)
        CHECK   $s0, 0x2211
        lhu     $s0, 3($t4)
        CHECK   $s0, 0x4433
        lh      $s0, 7($t4)
        CHECK   $s0, 0xffff8877
        lhu     $s0, 6($t4)
        CHECK   $s0, 0x8877
        lh      $s0, 2($t4)
        CHECK   $s0, 0x4433
        lb      $s0, 7($t4)
        CHECK   $s0, 0xffffff88
        lbu     $s0, 7($t4)
        CHECK   $s0, 0x88
        lb      $s0, 1($t4)
        CHECK   $s0, 0x22
        la      $t4, sbuf
        sw      $zero, 0($t4)
        sw      $zero, 4($t4)
        li      $t1, 0xcafef00d
        sw      $t1, 2($t4)             # lands on sbuf
        li      $t1, 0x1234beef
        sh      $t1, 5($t4)             # lands on sbuf+4
        li      $t1, 0x99
        sb      $t1, 7($t4)
        lw      $s0, 0($t4)
        CHECK   $s0, 0xcafef00d
        lw      $s0, 4($t4)
        CHECK   $s0, 0x9900beef
        ENDGROUP

        GROUP   "RAM mirrors"
        POKE    0x80100010, 0x12345678
        CHECKAT 0x00100010, 0x12345678
        CHECKAT 0xa0100010, 0x12345678
        CHECKAT 0x80300010, 0x12345678
        CHECKAT 0x00f00010, 0x12345678
        CHECKAT 0xa0700010, 0x12345678
        li      $t0, 0xa0300011
        lbu     $s0, 0($t0)
        CHECK   $s0, 0x56
        li      $t0, 0x00500012
        lhu     $s0, 0($t0)
        CHECK   $s0, 0x1234
        POKE    0xa0100014, 0x9abcdef0  # a store through a mirror
        CHECKAT 0x80100014, 0x9abcdef0
        POKE    0x80000100, 0x31415926
        CHECKAT 0x00200100, 0x31415926  # 0x200000 is offset 0 again
        ENDGROUP

        GROUP   "firmware image"
        CHECKAT 0xbfc00000, 0x3c04bfc0  # the fixture starts with lui a0, 0xbfc0
        SAMEAS  0xbf000000, 0xbfc00000
        SAMEAS  0xbfc80000, 0xbfc00000
        SAMEAS  0xbff00004, 0xbfc00004
        POKE    0xbfc7fff0, 0x0badcafe  # the image is writable
        CHECKAT 0xbf07fff0, 0x0badcafe
        POKE    0xbfc01810, 0x600dbeef  # a register offset under 0xbf: still the image
        CHECKAT 0xbf001810, 0x600dbeef
        ENDGROUP

        GROUP   "expansion region"
        POKE    0x1f000010, 0x13579bdf
        CHECKAT 0x1f000010, 0x13579bdf
        POKE    0x1f00fffc, 0x2468ace0
        CHECKAT 0x1f00fffc, 0x2468ace0
        li      $t0, 0x1f000022
        li      $t1, 0xa55a
        sh      $t1, 0($t0)
        lhu     $s0, 0($t0)
        CHECK   $s0, 0xa55a
        ENDGROUP

        GROUP   "unmapped stores"
        POKE    0x9f000000, 0x11111111
        POKE    0x01000010, 0x11111111
        POKE    0x1f010010, 0x11111111
        POKE    0x1f7f0010, 0x11111111
        POKE    0xc0000010, 0x11111111
        CHECKAT 0x80000000, 0           # RAM offset 0 untouched
        CHECKAT 0x80000010, 0
        CHECKAT 0x1f000010, 0x13579bdf  # expansion offset 0x10 untouched
        ENDGROUP

        GROUP   "cache isolation"       # status bit 16 drops RAM and image stores
        POKE    0x80100020, 0x11111111
        POKE    0xbfc7fff4, 0x11111111
        POKE    0x1f000020, 0x11111111
        li      $t0, 0x10401
        mtc0    $t0, $12
        POKE    0x80100020, 0x22222222
        li      $t1, 0x33
        sb      $t1, 0($t0)
        sh      $t1, 2($t0)
        swl     $t1, 1($t0)
        swr     $t1, 1($t0)
        POKE    0xbfc7fff4, 0x22222222
        POKE    0x1f000020, 0x22222222  # the expansion region still takes stores
        PEEK    0x80100020              # loads still work
        move    $s5, $s0
        mtc0    $zero, $12
        CHECK   $s5, 0x11111111
        CHECKAT 0x80100020, 0x11111111
        CHECKAT 0xbfc7fff4, 0x11111111
        CHECKAT 0x1f000020, 0x22222222
        li      $t0, 0x00401            # bit 16 clear: stores land
        mtc0    $t0, $12
        POKE    0x80100020, 0x44444444
        mtc0    $zero, $12
        CHECKAT 0x80100020, 0x44444444
        ENDGROUP

        GROUP   "GTE loads and stores"  # raw words of data register 0
        la      $t0, gbuf
        lwc2    $0, 0($t0)
        swc2    $0, 4($t0)
        lw      $s0, 4($t0)
        CHECK   $s0, 0x12345678
        ENDGROUP
        EXIT

        .data
        .balign 4
buf:    .word   0x44332211, 0x88776655
sbuf:   .word   0, 0
sbuf2:  .word   0x11111111, 0x22222222
gbuf:   .word   0x12345678, 0
