// The window's X11 handles, for units that read its events themselves.
#pragma once

#include <X11/Xlib.h>

extern Display *Dsp;  // nullptr while no window is open
extern Window Wnd;
