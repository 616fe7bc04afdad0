# Prints a line, then spins for ever: only a signal ends the run.
#include "guest.inc"

        .text
        .globl  _start
_start:
        PUTS    "waiting for a signal\n"
1:      b       1b
        nop
