/* The vertical-blank counter: a word the emulator adds 1 to once per frame,
   found by the code that sets up root counter 1 (vsync_init). */
#ifndef CONSOLE_VSYNC_H
#define CONSOLE_VSYNC_H

#include <stdint.h>

/* Sets up the counter and starts it at 0; call once, after gpu_init. */
void vsync_init(void);

/* Frames since vsync_init. */
uint32_t vsync_count(void);

/* Waits for the start of the next frame. */
void vsync_wait(void);

#endif
