// VRAM and the two images of it that are kept consistent.
//
// glbuf is VRAM as the CPU side sees it. With a GL context over it (the
// raster), Mesa renders into a buffer of its own and copies all of it over
// glbuf at every glFlush/glFinish, so GL's framebuffer is the master image
// and glbuf its mirror: every direct access to glbuf goes through the calls
// below. Rectangles are in VRAM pixels, may reach past the edges (they wrap:
// x modulo 1024, y modulo 512) and may be empty. Nothing here ever flushes
// GL; call vram_before_gl() before anything that does. Without a GL context
// (before initglstuff, or without the raster) glbuf is all there is: these
// calls then do nothing but clear it in vram_reset.
#pragma once

#include <cstdint>

constexpr int VRAM_W = 1024, VRAM_H = 512;         // VRAM in pixels
constexpr uint32_t VRAM_PIXELS = VRAM_W * VRAM_H;  // a power of two: addresses wrap by mask

inline uint32_t glbuf[VRAM_PIXELS];  // VRAM as 32-bit RGBA pixels, row y = VRAM line y

// Before the CPU reads this rectangle of glbuf: GL drawing over it is read back.
void vram_cpu_read(int x, int y, int w, int h);
// With this on, a read-back brings in all that GL drew since the last one, so
// that the next reads find nothing to wait for. On at start.
void vram_read_all(bool on);

// The CPU wrote this rectangle of glbuf: it is uploaded to GL before GL next draws.
void vram_cpu_wrote(int x, int y, int w, int h);

// Before GL draws (or flushes): every rectangle the CPU wrote is uploaded.
void vram_before_gl();

// GL drew into this rectangle (clip it to the scissor box first).
void vram_gl_drew(int x, int y, int w, int h);

// Clears VRAM: glbuf and GL's framebuffer to 0, every pending rectangle forgotten.
void vram_reset();

struct StateIO;
// Saves glbuf with all that GL drew (read back first), or loads it, GL's
// image then replaced by it whole before GL next draws (driver/state.h).
void vram_state(StateIO &s);

// The GL context over glbuf is current: from now on the two are kept in step
// (called by initglstuff).
void vram_attach();
