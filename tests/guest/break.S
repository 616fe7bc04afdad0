# BREAK ends the emulation.
#include "guest.inc"

        .text
        .globl  _start
_start:
        PUTS    "before BREAK\n"
        break
        PUTS    "FAIL: went on after BREAK\n"
        EXIT
