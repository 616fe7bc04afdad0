// The window's hotkeys for the run. The window takes them (they never reach
// the pad) and calls here; work that needs a whole frame waits for the
// frame's end.
#include "driver/hotkeys.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "drawing/screenshot.h"
#include "drawing/window.h"
#include "driver/quit.h"
#include "driver/state.h"

namespace {

std::string shot_prefix = "tixa";
bool paused;
bool advance;              // one frame to run while paused
bool shot_wanted;          // F12: written at the frame's end
int save_slot, load_slot;  // Shift+F1-F4, F1-F4: saved or loaded at the frame's end (0: none)

constexpr int PAUSE_WAIT_MS = 100;  // the longest a paused run sleeps between looks at a stop request

// The next free "<program>-NNNN.png", made with O_EXCL so that no file is
// ever overwritten, written over the empty file just made; said on standard
// error only.
void take_screenshot() {
  for (int n = 1; n <= 9999; n++) {
    char name[32];
    snprintf(name, sizeof name, "-%04d.png", n);
    const std::string path = shot_prefix + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      note("no screenshot written: %s: %s", path.c_str(), strerror(errno));
      return;
    }
    close(fd);
    if (const char *why = write_screenshot(path.c_str())) {
      unlink(path.c_str());  // the empty file made above
      note("no screenshot written to %s: %s", path.c_str(), why);
    } else {
      note("screenshot written to %s", path.c_str());
    }
    return;
  }
  note("no screenshot written: %s-0001.png to %s-9999.png all exist", shot_prefix.c_str(),
       shot_prefix.c_str());
}

void on_hotkey(hotkey k, int slot) {
  switch (k) {
    case hotkey::quit: note("quit"); quit(QUIT_DONE);
    case hotkey::pause:
      paused = !paused;
      advance = false;
      note("%s", paused ? "paused" : "resumed");
      return;
    case hotkey::advance:
      if (paused) {
        advance = true;
        note("frame advance");
      }
      return;
    case hotkey::screenshot: shot_wanted = true; return;
    case hotkey::save_state: save_slot = slot; return;
    case hotkey::load_state: load_slot = slot; return;
  }
}

}  // namespace

void hotkeys_start(const char *program) {
  if (program) {
    std::string base = program;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos) base.erase(0, slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    if (!base.empty()) shot_prefix = base;
  }
  hotkey_hook = on_hotkey;
}

void hotkeys_between_frames() {
  for (;;) {
    if (shot_wanted) {
      shot_wanted = false;
      take_screenshot();
    }
    if (save_slot) save_state_slot(std::exchange(save_slot, 0));
    if (load_slot) load_state_slot(std::exchange(load_slot, 0));
    if (stop_requested) quit(QUIT_DONE);
    if (!paused) return;
    if (advance) {
      advance = false;
      return;
    }
    window_wait(PAUSE_WAIT_MS);
  }
}

namespace {

// Saves the machine in the slot, or loads it from there; each outcome one line on stderr.
void state_slot(int slot, bool save) {
  const std::string path = state_slot_path(slot);
  const char *done = save ? "saved" : "loaded", *to = save ? "to" : "from";
  std::string why;
  if (path.empty())
    note("state not %s: no place for the slots (neither XDG_DATA_HOME nor HOME is set)", done);
  else if (save ? save_state(path.c_str(), why) : load_state(path.c_str(), why))
    note("state %s %s slot %d: %s", done, to, slot, path.c_str());
  else
    note("state not %s %s slot %d: %s", done, to, slot, why.c_str());
}

}  // namespace

void save_state_slot(int slot) { state_slot(slot, true); }
void load_state_slot(int slot) { state_slot(slot, false); }
