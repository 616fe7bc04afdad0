# Guest programs for the interpreter benchmark, linked at 0x80010000.
# Input a0: passes (mixed) or loop count (tiny). Output v0, and for the mixed
# program the word at 0x80100800. Code only, no load-delay slots relied on.
# Assembled with --defsym LINUX=1 (for a Linux mipsel process), the mixed
# program is also the C function workload_mixed(passes), its data at
# 0x10100000 instead, and the code between mixed_start and mixed_end the same.
        .set    noreorder
        .set    noat
        .text
        .globl  _start
_start:
        .word   mixed_start, mixed_end, tiny_start, tiny_end

# ---- mixed: fill, checksums, sort, matrix product, byte scans per pass ----
# data at s0 = 0x80100000: buf 0x000-0x3ff, arr 0x400-0x4ff (64 words),
# A 0x500, B 0x600, C 0x700 (8x8 words each), result 0x800
        .ifdef  LINUX
        .globl  workload_mixed
workload_mixed:                         # saves what the C caller keeps
        addiu   $sp, $sp, -32
        sw      $s0, 0($sp)
        sw      $s5, 4($sp)
        sw      $s6, 8($sp)
        sw      $s7, 12($sp)
        .endif
mixed_start:
        .ifdef  LINUX
        lui     $s0, 0x1010
        .else
        lui     $s0, 0x8010
        .endif
        li      $s5, 12345              # LCG state
        lui     $s6, 0x0019             # multiplier 1664525
        ori     $s6, $s6, 0x660d
        lui     $s7, 0x3c6e             # increment 1013904223
        ori     $s7, $s7, 0xf35f
        move    $v0, $zero

pass:
# buf and arr: raw LCG words
        move    $t0, $s0
        addiu   $t1, $s0, 0x500
fill:
        multu   $s5, $s6
        mflo    $s5
        addu    $s5, $s5, $s7
        sw      $s5, 0($t0)
        addiu   $t0, $t0, 4
        bne     $t0, $t1, fill
        nop
# A and B: small signed values
        addiu   $t1, $s0, 0x700
fillm:
        multu   $s5, $s6
        mflo    $s5
        addu    $s5, $s5, $s7
        sra     $t2, $s5, 24
        sw      $t2, 0($t0)
        addiu   $t0, $t0, 4
        bne     $t0, $t1, fillm
        nop

# Adler-style checksum over the bytes of buf
        move    $t0, $s0
        addiu   $t1, $s0, 0x400
        li      $t2, 1
        move    $t3, $zero
adler:
        lbu     $t4, 0($t0)
        lbu     $t5, 1($t0)
        addu    $t2, $t2, $t4
        addu    $t3, $t3, $t2
        addu    $t2, $t2, $t5
        addu    $t3, $t3, $t2
        addiu   $t0, $t0, 2
        bne     $t0, $t1, adler
        nop
        andi    $t4, $t2, 0xffff
        sll     $t5, $t3, 16
        or      $t4, $t4, $t5
        xor     $v0, $v0, $t4

# rotate-and-add checksum over the halfwords of buf
        move    $t0, $s0
        move    $t2, $zero
rotsum:
        lhu     $t4, 0($t0)
        sll     $t5, $t2, 1
        srl     $t6, $t2, 31
        or      $t2, $t5, $t6
        addu    $t2, $t2, $t4
        addiu   $t0, $t0, 2
        bne     $t0, $t1, rotsum
        nop
        addu    $v0, $v0, $t2

# byte transform of the first 256 bytes: buf[i] ^= i
        move    $t0, $s0
        addiu   $t1, $s0, 0x100
        move    $t3, $zero
xform:
        lb      $t4, 0($t0)
        xor     $t4, $t4, $t3
        sb      $t4, 0($t0)
        addiu   $t0, $t0, 1
        bne     $t0, $t1, xform
        addiu   $t3, $t3, 1

# insertion sort of arr, signed ascending
        addiu   $a1, $s0, 0x400
        addiu   $a2, $a1, 4
        addiu   $a3, $a1, 256
isort:
        lw      $t0, 0($a2)
        move    $t1, $a2
shift:
        beq     $t1, $a1, place
        nop
        lw      $t2, -4($t1)
        slt     $t3, $t0, $t2
        beq     $t3, $zero, place
        nop
        sw      $t2, 0($t1)
        b       shift
        addiu   $t1, $t1, -4
place:
        sw      $t0, 0($t1)
        addiu   $a2, $a2, 4
        bne     $a2, $a3, isort
        nop
        lw      $t0, 0($a1)
        lw      $t1, 252($a1)
        subu    $t0, $t1, $t0
        addu    $v0, $v0, $t0

# C = A * B
        addiu   $a1, $s0, 0x500
        addiu   $a2, $s0, 0x600
        addiu   $a3, $s0, 0x700
        move    $t7, $zero              # row offset i*32
row:
        move    $t8, $zero              # column offset j*4
col:
        move    $t9, $zero
        addu    $t4, $a1, $t7
        addu    $t5, $a2, $t8
        addiu   $t6, $t4, 32
dot:
        lw      $t0, 0($t4)
        lw      $t1, 0($t5)
        addiu   $t4, $t4, 4
        mult    $t0, $t1
        mflo    $t2
        addiu   $t5, $t5, 32
        bne     $t4, $t6, dot
        addu    $t9, $t9, $t2
        addu    $t3, $a3, $t7
        addu    $t3, $t3, $t8
        sw      $t9, 0($t3)
        addiu   $t8, $t8, 4
        li      $t0, 32
        bne     $t8, $t0, col
        nop
        addiu   $t7, $t7, 32
        li      $t0, 256
        bne     $t7, $t0, row
        nop
        lw      $t0, 0($a3)
        lw      $t1, 252($a3)
        addu    $v0, $v0, $t0
        addu    $v0, $v0, $t1

# count the bytes of buf equal to a needle
        move    $t0, $s0
        addiu   $t1, $s0, 0x400
        andi    $t2, $s5, 0xff
        move    $t3, $zero
count:
        lbu     $t4, 0($t0)
        addiu   $t0, $t0, 1
        xor     $t5, $t4, $t2
        sltiu   $t5, $t5, 1
        bne     $t0, $t1, count
        addu    $t3, $t3, $t5
        addu    $v0, $v0, $t3

# index of the first byte below 0x10
        move    $t0, $s0
find:
        lbu     $t4, 0($t0)
        sltiu   $t5, $t4, 0x10
        bne     $t5, $zero, found
        nop
        addiu   $t0, $t0, 1
        bne     $t0, $t1, find
        nop
found:
        subu    $t0, $t0, $s0
        addu    $v0, $v0, $t0

        addiu   $a0, $a0, -1
        bne     $a0, $zero, pass
        nop
        sw      $v0, 0x800($s0)
mixed_end:
        .ifdef  LINUX
        lw      $s0, 0($sp)
        lw      $s5, 4($sp)
        lw      $s6, 8($sp)
        lw      $s7, 12($sp)
        jr      $ra
        addiu   $sp, $sp, 32
        .endif
        nop

# ---- tiny: three instructions per round ----
tiny_start:
        addiu   $a0, $a0, -1
        bne     $a0, $zero, tiny_start
        addiu   $v0, $v0, 1
tiny_end:
        nop
