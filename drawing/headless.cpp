// The window's entry points for a machine without one: linked instead of the
// window (drawing/window.cpp) by tests, fuzz harnesses and benchmarks that
// need none. Frames are not presented and the pad reads no keys, as when
// there is no X display.
#include <poll.h>

#include "drawing/window.h"

void openXwindow(int, int) {}
void closescreen() {}
void redrawframe() {}
void sync_display_area() {}
void set_frame_rate(int) {}
int window_key(uint32_t *) { return 0; }
int32_t keysym_named(const char *) { return -1; }
void finish_display() {}
void set_window_view(const window_view &) {}
void (*hotkey_hook)(hotkey, int);
void window_wait(int ms) { poll(nullptr, 0, ms); }  // nothing to look at
void window_reset() {}
