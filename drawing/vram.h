// Keeps glbuf and the GL context's own framebuffer consistent.
//
// Mesa renders into a buffer of its own and copies all of it over glbuf at
// every glFlush/glFinish. So GL's framebuffer is the master image of VRAM and
// glbuf its mirror: every direct access to glbuf goes through these calls.
// Rectangles are in VRAM pixels, may reach past the edges (they wrap: x
// modulo 1024, y modulo 512) and may be empty. Nothing here ever flushes GL;
// call vram_before_gl() before anything that does.
#pragma once

// Before the CPU reads this rectangle of glbuf: GL drawing over it is read back.
void vram_cpu_read(int x, int y, int w, int h);

// The CPU wrote this rectangle of glbuf: it is uploaded to GL before GL next draws.
void vram_cpu_wrote(int x, int y, int w, int h);

// Before GL draws (or flushes): every rectangle the CPU wrote is uploaded.
void vram_before_gl();

// GL drew into this rectangle (clip it to the scissor box first).
void vram_gl_drew(int x, int y, int w, int h);

// Clears glbuf and GL's framebuffer to 0 and forgets every pending rectangle (tests only).
void vram_reset();

// The GL context over glbuf is current: from now on the two are kept in step
// (called by initglstuff; before it every call above only touches glbuf).
void vram_attach();
