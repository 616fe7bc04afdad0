/* The firmware calls as C functions: each loads its number into t1 (r9) and
   jumps to its table's entry, which returns straight to the C caller. The
   call_a0/b0/c0 forms take the number as first argument and shift the rest
   down; they set v0 to 0x5a5a5a5a first so a call that leaves v0 alone shows. */
#include "../regs.h"

    .set noreorder
    .set noat
    .text

    .macro call table, number, name
    .globl \name
\name:
    li    t0, \table
    jr    t0
    li    t1, \number
    .endm

    call 0xa0, 0x0c, strtoul
    call 0xa0, 0x0d, strtol
    call 0xa0, 0x0e, abs
    call 0xa0, 0x0f, labs
    call 0xa0, 0x10, atoi
    call 0xa0, 0x11, atol
    call 0xa0, 0x13, setjmp
    call 0xa0, 0x14, longjmp
    call 0xa0, 0x15, strcat
    call 0xa0, 0x16, strncat
    call 0xa0, 0x17, strcmp
    call 0xa0, 0x18, strncmp
    call 0xa0, 0x19, strcpy
    call 0xa0, 0x1a, strncpy
    call 0xa0, 0x1b, strlen
    call 0xa0, 0x1c, index
    call 0xa0, 0x1d, rindex
    call 0xa0, 0x1e, strchr
    call 0xa0, 0x1f, strrchr
    call 0xa0, 0x20, strpbrk
    call 0xa0, 0x21, strspn
    call 0xa0, 0x22, strcspn
    call 0xa0, 0x23, strtok
    call 0xa0, 0x24, strstr
    call 0xa0, 0x25, toupper
    call 0xa0, 0x26, tolower
    call 0xa0, 0x27, bcopy
    call 0xa0, 0x28, bzero
    call 0xa0, 0x29, bcmp
    call 0xa0, 0x2a, memcpy
    call 0xa0, 0x2b, memset
    call 0xa0, 0x2c, memmove
    call 0xa0, 0x2d, memcmp
    call 0xa0, 0x2e, memchr
    call 0xa0, 0x2f, rand
    call 0xa0, 0x30, srand
    call 0xa0, 0x33, malloc
    call 0xa0, 0x34, free
    call 0xa0, 0x37, calloc
    call 0xa0, 0x38, realloc
    call 0xa0, 0x39, InitHeap
    call 0xa0, 0x3c, putchar
    call 0xa0, 0x3e, puts
    call 0xa0, 0x3f, printf
    call 0xa0, 0x44, FlushCache

    call 0xb0, 0x07, DeliverEvent
    call 0xb0, 0x08, OpenEvent
    call 0xb0, 0x09, CloseEvent
    call 0xb0, 0x0a, WaitEvent
    call 0xb0, 0x0b, TestEvent
    call 0xb0, 0x0c, EnableEvent
    call 0xb0, 0x0d, DisableEvent
    call 0xb0, 0x12, InitPad
    call 0xb0, 0x13, StartPad
    call 0xb0, 0x14, StopPad
    call 0xb0, 0x15, InitPadOld
    call 0xb0, 0x17, ReturnFromException
    call 0xb0, 0x18, SetDefaultExitFromException
    call 0xb0, 0x19, SetCustomExitFromException
    call 0xb0, 0x3f, puts_b0

    .macro call_any table, name
    .globl \name
\name:
    move  t1, a0
    move  a0, a1
    move  a1, a2
    move  a2, a3
    li    v0, 0x5a5a5a5a
    li    t0, \table
    jr    t0
    nop
    .endm

    call_any 0xa0, call_a0
    call_any 0xb0, call_b0
    call_any 0xc0, call_c0
