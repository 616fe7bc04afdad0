# Prints numbered lines for ever: only a signal or an output that can no
# longer be written ends the run.
#include "guest.inc"

        .text
        .globl  _start
_start:
        move    $s0, $zero
1:      PUTHEX  $s0
        PUTS    "\n"
        b       1b
        addiu   $s0, $s0, 1
