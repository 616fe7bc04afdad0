/* The A0, B0 and C0 call tables, indexed by function number. An empty slot,
   or a number past the end, makes the dispatcher return 0 (dispatch.S). */
#include "firmware.h"

typedef void (*entry)(void);
#define E(f) ((entry)(f))

/* clang-format off: one entry a line, as the call tables are listed */
const entry a0_table[] = {
    [0x0c] = E(strtoul), [0x0d] = E(strtol),  [0x0e] = E(abs),     [0x0f] = E(labs),
    [0x10] = E(atoi),    [0x11] = E(atol),    [0x13] = E(setjmp),  [0x14] = E(longjmp),
    [0x15] = E(strcat),  [0x16] = E(strncat), [0x17] = E(strcmp),  [0x18] = E(strncmp),
    [0x19] = E(strcpy),  [0x1a] = E(strncpy), [0x1b] = E(strlen),  [0x1c] = E(strchr), /* index */
    [0x1d] = E(strrchr),                                                               /* rindex */
    [0x1e] = E(strchr),  [0x1f] = E(strrchr), [0x20] = E(strpbrk), [0x21] = E(strspn),
    [0x22] = E(strcspn), [0x23] = E(strtok),  [0x24] = E(strstr),  [0x25] = E(toupper),
    [0x26] = E(tolower), [0x27] = E(bcopy),   [0x28] = E(bzero),   [0x29] = E(bcmp),
    [0x2a] = E(memcpy),  [0x2b] = E(memset),  [0x2c] = E(memmove), [0x2d] = E(memcmp),
    [0x2e] = E(memchr),  [0x2f] = E(rand),    [0x30] = E(srand),   [0x33] = E(malloc),
    [0x34] = E(free),    [0x37] = E(calloc),  [0x38] = E(realloc), [0x39] = E(InitHeap),
    [0x3c] = E(putchar), [0x3e] = E(puts),    [0x3f] = E(printf),  [0x44] = E(FlushCache),
};

const entry b0_table[] = {
    [0x07] = E(DeliverEvent),
    [0x08] = E(OpenEvent),
    [0x09] = E(CloseEvent),
    [0x0a] = E(WaitEvent),
    [0x0b] = E(TestEvent),
    [0x0c] = E(EnableEvent),
    [0x0d] = E(DisableEvent),
    [0x12] = E(InitPad),
    [0x13] = E(StartPad),
    [0x14] = E(StopPad),
    [0x15] = E(InitPadOld),
    [0x17] = E(ReturnFromException),
    [0x18] = E(SetDefaultExitFromException),
    [0x19] = E(SetCustomExitFromException),
    [0x3d] = E(tty_discard), /* putchar: the machine answers it before it gets here */
    [0x3f] = E(puts),
};

/* clang-format on */
const entry c0_table[] = {0}; /* no C0 function is needed: every call returns 0 */

const uint32_t a0_size = sizeof a0_table / sizeof a0_table[0];
const uint32_t b0_size = sizeof b0_table / sizeof b0_table[0];
const uint32_t c0_size = sizeof c0_table / sizeof c0_table[0];
