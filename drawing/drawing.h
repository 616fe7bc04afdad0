// The off-screen GL context over VRAM that the primitives draw through.
#pragma once

// Creates the OSMesa context drawing into glbuf and sets the start GL state
// (once; later calls do nothing). TIXA_GL_SHORTCUTS=0 in the environment
// turns the GL shortcuts off: whole read-backs (vram_read_all).
void initglstuff();

// Sets the GL scissor box (glScissor's arguments); an empty area draws nothing.
void set_scissor(int x, int y, int w, int h);

// Puts the GL state back to its start values (no blending, no scissor or
// alpha test, the whole of VRAM as scissor box) and clears VRAM
// (vram_reset). Without a context only the latter.
void drawing_reset();

struct StateIO;
// Saves or loads the GL state that outlives a primitive: the scissor box
// (driver/state.h).
void drawing_state(StateIO &s);
