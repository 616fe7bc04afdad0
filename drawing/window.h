// The X11 window that shows the display area, and its keyboard.
#pragma once

#include <cstdint>

// Opens a display connection and a w x h window (WM_CLASS "tixa", "Tixa"),
// gives it the keyboard focus when no window manager runs, and allocates the
// frame image. From then on the stop points look at the window's close and
// destroy events and exposures (stop_poll). Without a display it says so once
// and the program goes on without a window.
void openXwindow(int w, int h);

// Destroys the window and closes the display connection.
void closescreen();

// Presents one frame in the window; does nothing until a display mode is set
// or while there is no window. Ends the program when the window was closed or
// destroyed.
void redrawframe();

// Before the displayed area of glbuf is read: GL drawing over it comes in.
void sync_display_area();

// At most fps presented frames per second (0: no pacing; -1: 60, or 50 for a
// PAL mode with -p).
void set_frame_rate(int fps);

// Takes at most one key event of the window, without waiting: 1 for a press,
// 2 for a release (keysym gets the key's low 16 bits), 0 when none is pending
// or there is no window. Events that came in before the last presented frame
// are taken, oldest first; a held key is one press and one release, and a
// key held when the window loses the focus is released. At most 256 wait:
// past that each key keeps only its last event.
int window_key(uint32_t *keysym);

// A key by its X keysym name ("x", "Return", "KP_Enter"), as window_key
// reports it (the unshifted keysym: "X" is "x"); -1 for no such name, -2 for
// a keysym above 0xffff, which window_key cannot tell apart.
int32_t keysym_named(const char *name);

// When the program ends: sends what is still buffered to the server.
void finish_display();

// Closes any window and forgets the frame counters and options.
void window_reset();
