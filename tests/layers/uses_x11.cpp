/*
 * Includes Xlib's header directly, though its function just returns 0.
 */
#include <X11/Xlib.h>

int none() { return 0; }
