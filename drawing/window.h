// The X11 window that shows the display area, and its keyboard.
#pragma once

#include <cstdint>

// Opens a display connection and a window for a w x h display mode
// (WM_CLASS "tixa", "Tixa"): the mode's picture times the scale, or the size
// the user gave an earlier window, or fullscreen when the last one was;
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

// How the window shows the picture: the command line's --scale, --aspect,
// --smooth and --fullscreen. Set before the first window opens.
struct window_view {
  int scale = 1;            // 1 to 16 times the picture's size; 0: the largest that fits the screen
  bool aspect = false;      // every mode at the console's 4:3 picture
  bool smooth = false;      // a resized window: any factor (nearest pixel), not whole steps
  bool fullscreen = false;  // open fullscreen
};
void set_window_view(const window_view &v);

// The keys that drive the program rather than the pad (F11, fullscreen, and
// Tab, fast-forward while held, the window handles itself). None of them
// reaches the pad.
enum class hotkey { quit, pause, advance, screenshot, load_state, save_state };

// Called for each hotkey press (slot: 1 to 4 for the states, else 0), after
// the event that brought it has been taken; nullptr: hotkeys do nothing.
extern void (*hotkey_hook)(hotkey k, int slot);

// Waits up to ms milliseconds for the window's events without running the
// machine: an exposure or a resize shows the last frame again, a close ends
// the run, hotkeys reach hotkey_hook, a signal cuts the wait short. Without a
// window it only sleeps.
void window_wait(int ms);

// Closes any window and forgets the frame counters and options.
void window_reset();
