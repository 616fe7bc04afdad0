# One of two programs loaded side by side (the build gives NAME, and OTHER,
# the other one's load address, seen through a different RAM window). Each
# begins with a marker string; whichever runs prints its name and the
# other's marker.
#include "guest.inc"

#define STR(x) #x
#define XSTR(x) STR(x)

        .section .text.start, "ax"
marker: .ascii  XSTR(NAME)
        .asciz  "-loaded"
        .balign 4

        .text
        .globl  _start
_start:
        PUTS    "running "
        PUTS    XSTR(NAME)
        PUTS    ", other: "
        li      $a0, OTHER
        jal     puts
        nop
        PUTS    "\n"
        EXIT
