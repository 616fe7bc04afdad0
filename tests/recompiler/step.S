# Adds STEP to a counter word in RAM for ever: two builds with different
# steps hold different code at the same addresses.
        .set    noreorder
        .text
        .globl  _start
_start:
        lui     $t1, %hi(counter)
1:      lw      $t0, %lo(counter)($t1)
        nop
        addiu   $t0, $t0, STEP
        b       1b
        sw      $t0, %lo(counter)($t1)

        .data
counter: .word  0
