// What the window's hotkeys do to the run: quit, pause, frame advance,
// numbered screenshots, and the save-state slots.
#pragma once

// Takes the window's hotkeys (hotkey_hook); program: the name the
// screenshots are numbered under ("<program>-0001.png" in the working
// directory).
void hotkeys_start(const char *program);

// Between frames: a screenshot asked for is written, a state saved or
// loaded, and while paused the
// window is looked after, without running the machine, until the pause ends
// or one frame is to be run (frame advance). A stop request ends the run.
void hotkeys_between_frames();

// Shift+F1 to Shift+F4, and F1 to F4: save and load the machine in a slot;
// called between frames.
void save_state_slot(int slot);
void load_state_slot(int slot);
