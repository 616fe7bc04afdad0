// PNG pictures of what the console shows and of the whole VRAM.
#pragma once

// Writes the displayed area (dofs_x, dofs_y, width x height, as the window
// shows it) to path; without a display mode it writes nothing and says so.
void save_screenshot(const char *path);

// The same picture, saying nothing: nullptr when it is written, else why not.
const char *write_screenshot(const char *path);

// Writes the whole 1024 x 512 VRAM to path.
void save_vram(const char *path);
