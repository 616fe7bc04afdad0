/* Pad buttons in the 32-bit word at the start of a pad buffer, active low
   (a 0 bit is a pressed button). The layout depends on which firmware call
   set the buffer up; the key named after each button is the one Tixa's
   window maps to it. The buffer must be word aligned. */
#ifndef CONSOLE_PAD_H
#define CONSOLE_PAD_H

#include <stdint.h>

/* Layout after InitPadOld (B0 0x15): bytes 0 and 1. */
#define PAD1_L2 (1u << 0)       /* key 0 */
#define PAD1_R2 (1u << 1)       /* key 2 */
#define PAD1_L1 (1u << 2)       /* key 9 */
#define PAD1_R1 (1u << 3)       /* key 1 */
#define PAD1_TRIANGLE (1u << 4) /* s */
#define PAD1_CIRCLE (1u << 5)   /* e */
#define PAD1_CROSS (1u << 6)    /* x */
#define PAD1_SQUARE (1u << 7)   /* d */
#define PAD1_SELECT (1u << 8)   /* Return */
#define PAD1_L3 (1u << 9)       /* a controller's left stick click */
#define PAD1_R3 (1u << 10)      /* a controller's right stick click */
#define PAD1_START (1u << 11)   /* space */
#define PAD1_UP (1u << 12)      /* Up */
#define PAD1_RIGHT (1u << 13)   /* Right */
#define PAD1_DOWN (1u << 14)    /* Down */
#define PAD1_LEFT (1u << 15)    /* Left */

/* Layout after InitPad (B0 0x12): arrows in byte 2, shape buttons in
   byte 3, the others where layout 1 has them. */
#define PAD2_L2 (1u << 0)        /* key 0 */
#define PAD2_R2 (1u << 1)        /* key 2 */
#define PAD2_L1 (1u << 2)        /* key 9 */
#define PAD2_R1 (1u << 3)        /* key 1 */
#define PAD2_SELECT (1u << 8)    /* Return */
#define PAD2_L3 (1u << 9)        /* a controller's left stick click */
#define PAD2_R3 (1u << 10)       /* a controller's right stick click */
#define PAD2_START (1u << 11)    /* space */
#define PAD2_UP (1u << 20)       /* Up */
#define PAD2_RIGHT (1u << 21)    /* Right */
#define PAD2_DOWN (1u << 22)     /* Down */
#define PAD2_LEFT (1u << 23)     /* Left */
#define PAD2_TRIANGLE (1u << 28) /* s */
#define PAD2_CIRCLE (1u << 29)   /* e */
#define PAD2_CROSS (1u << 30)    /* x */
#define PAD2_SQUARE (1u << 31)   /* d */

/* Reads the buffer's first word, which refreshes it. */
static inline uint32_t pad_read(const void *buffer) { return *(const volatile uint32_t *)buffer; }

/* Non-zero when every button in mask is pressed. */
static inline int pad_pressed(uint32_t state, uint32_t mask) { return (state & mask) == 0; }

#endif
