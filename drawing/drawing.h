// The off-screen GL context over VRAM, and frame presentation.
#pragma once

// Creates the OSMesa context drawing into glbuf and sets the initial GL state.
void initglstuff();

// Presents one frame in the window; does nothing until a display mode is set.
void redrawframe();
