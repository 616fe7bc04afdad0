// The life of the program: start-up, boot run, command line, frame loop.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "drawing/screenshot.h"
#include "drawing/window.h"
#include "driver/crash.h"
#include "driver/fileio.h"
#include "driver/frame.h"
#include "driver/gdb.h"
#include "driver/hotkeys.h"
#include "driver/init.h"
#include "driver/machine.h"
#include "driver/state.h"
#include "driver/symbols.h"
#include "peripherals/controller.h"
#include "peripherals/keymap.h"
#include "peripherals/pad.h"

#ifndef TIXA_VERSION
#error "TIXA_VERSION (the program's version) comes from the build"
#endif
#if !defined(TIXA_INSTALLED_BIOS) || !defined(TIXA_RELATIVE_BIOS)
#error \
    "TIXA_INSTALLED_BIOS and TIXA_RELATIVE_BIOS (where an installation keeps our firmware, and that from the executable's folder) come from the build"
#endif

// Options are recognised by their first two characters; -X and -v take a value.
static bool takes_value(const char *a) { return !strncmp(a, "-X", 2) || !strncmp(a, "-v", 2); }

// A value that does not read as a decimal integer leaves the option unchanged.
static void read_decimal(const char *s, int32_t *value) {
  char *end;
  long v = strtol(s, &end, 10);
  if (end == s) return;
  *value = static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// -v n: n thousand instructions per frame, 1 to 2^31-1 instructions. Any
// other value is reported and leaves the frame length as it was.
constexpr long FRAME_THOUSANDS_MAX = INT32_MAX / 1000;

static void frame_length(const char *a, const char *s) {
  char *end;
  errno = 0;
  long v = strtol(s, &end, 10);
  if (end == s || *end)
    note("%s %s: not a decimal number; the frame stays %d thousand instructions", a, s, ncyc_user);
  else if (errno == ERANGE || v < 1 || v > FRAME_THOUSANDS_MAX)
    note(
        "%s %s: not 1 to %ld (thousands of instructions per frame); the frame stays %d thousand instructions",
        a, s, FRAME_THOUSANDS_MAX, ncyc_user);
  else
    ncyc_user = static_cast<int32_t>(v);
}

static const char *symbols_option;  // --symbols

// A program file name.exe leaves its symbols to name.elf beside it, as the
// SDK builds them; the last one loaded is the one a crash report reads.
static void symbols_beside(const char *file) {
  size_t n = strlen(file);
  if (symbols_option || n < 4 || strcmp(file + n - 4, ".exe")) return;
  symbols_file((std::string(file, n - 4) + ".elf").c_str(), false);
}

static void options(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (a[0] != '-') {
      if (!loadanyfile(a)) {
        printf("File invalid\n");
        note("%s", load_error());
        quit(QUIT_START);
      }
      symbols_beside(a);
      state_program(a);
      continue;
    }
    if (!strncmp(a, "-p", 2))
      force_pal = 1;
    else if (!strncmp(a, "-n", 2))
      notextures = 1;
    else if (!strncmp(a, "-b", 2))
      anti_alias = 1;
    else if (takes_value(a)) {
      if (i + 1 >= argc) {  // no value: ignored
        if (a[1] == 'v') note("%s without a value; the frame stays %d thousand instructions", a, ncyc_user);
        break;
      }
      if (a[1] == 'X')
        read_decimal(argv[++i], &colordepth);
      else
        frame_length(a, argv[++i]);
    }
  }
}

// Options of our own begin with "--"; the console options above skip them.
static const char usage[] =
    "usage: tixa [options] [file ...]\n"
    "Boots the firmware, loads each file (console executable or load script) and runs it.\n"
    "  -v n               n thousand instructions per frame, 1 to 2147483 (default 180)\n"
    "  -X n               bits per pixel of the window image (default: the screen's depth)\n"
    "  -p                 PAL line counts for display modes that select PAL\n"
    "  -n                 draw textured primitives without their texture\n"
    "  -b                 linear instead of nearest texture filtering\n"
    "  --bios=FILE        read the firmware from FILE instead of \"bios\"\n"
    "  --frames=N         end the run (status 0) after N frames\n"
    "  --fps=N            show at most N frames per second (default 60, 50 for PAL with -p; 0: no limit)\n"
    "  --screenshot=FILE  when the run ends, write the displayed area to FILE as PNG\n"
    "  --vram=FILE        when the run ends, write the whole 1024x512 VRAM to FILE as PNG\n"
    "  --load-state=FILE  go on with the run saved in FILE (once the files are loaded)\n"
    "  --save-state=FILE  when --frames ends the run, save the whole machine to FILE\n"
    "  --symbols=FILE     the program's ELF file, for the crash report (default: name.elf beside name.exe)\n"
    "  --gdb[=PORT]       wait for GDB on 127.0.0.1:PORT (default 2345; 0: any free port, said on\n"
    "                     standard error) before the program's first instruction\n"
    "  --keys=FILE        the pad's keys and controller buttons from FILE (default:\n"
    "                     $XDG_CONFIG_HOME/tixa/keys.conf, or ~/.config/tixa/keys.conf)\n"
    "  --cpu=NAME         run the program's code on the recompiler, which translates it to host\n"
    "                     code, or on the interpreter (the same machine, slower); default: " TIXA_DEFAULT_CPU
    "\n"
    "  --no-wait-skip     run every iteration of loops that only wait (skipped by default: the\n"
    "                     same machine, faster)\n"
    "  --scale=N          open the window at N times the picture (1 to 16, default 1)\n"
    "  --scale=fit        the largest whole N at which the window fits the screen's work area\n"
    "  --aspect=4:3       every display mode at the console's 4:3 picture (320x480 shown as 640x480)\n"
    "  --smooth           a resized window shows the picture at any size that fits (nearest pixel),\n"
    "                     not only at whole multiples\n"
    "  --fullscreen       open the window fullscreen (F11 toggles)\n"
    "  --help, -h         print this text\n"
    "  --version          print the version\n"
    "Without --bios, the firmware is the file \"bios\" in the working directory, or else\n"
    "ours beside the tixa executable, at " TIXA_RELATIVE_BIOS " from it, or at " TIXA_INSTALLED_BIOS
    ".\n"
    "Keys in the window besides the pad's: Escape quit, P or Pause pause/resume, N one frame\n"
    "while paused, Tab fast-forward while held, F12 screenshot to the next free\n"
    "<program>-NNNN.png, F11 fullscreen, F1-F4 load state 1-4, Shift+F1-F4 save state 1-4.\n";

static const char *bios_file;  // --bios
static const char *keys_file;  // --keys
static const char *screenshot_file, *vram_file;
static const char *load_state_file, *save_state_file;  // --load-state, --save-state
static long frames_left = -1;                          // --frames: frames still to run; -1 for no limit
static int frame_rate = -1;                            // --fps
static int gdb_port = -1;                              // --gdb; -1 for none
static window_view view;                               // --scale, --aspect, --smooth, --fullscreen
static const char *first_file;                         // the program: screenshots are numbered under its name

// The value of "--name=value", or nullptr when a is not that option.
static const char *value_of(const char *a, const char *name) {
  size_t n = strlen(name);
  return !strncmp(a, name, n) && a[n] == '=' ? a + n + 1 : nullptr;
}

[[noreturn]] static void bad_option(const char *a, const char *why) {
  printf("# Tixa # %s: %s (see --help)\n", a, why);
  quit(QUIT_USAGE);
}

static long count_of(const char *a, const char *v) {
  char *end;
  long n = strtol(v, &end, 10);
  if (end == v || *end || n < 0 || n > INT32_MAX) bad_option(a, "expected a number from 0 up");
  return n;
}

static const char *file_of(const char *a, const char *v) {
  if (!*v) bad_option(a, "expected a file name");
  return v;
}

static void long_options(int argc, char **argv) {
  select_cpu(TIXA_DEFAULT_CPU);
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i], *v;
    if (takes_value(a)) {
      i++;  // the value of -X or -v is not an option
      continue;
    }
    if (!strcmp(a, "--help") || !strncmp(a, "-h", 2)) {
      fputs(usage, stdout);
      quit(QUIT_DONE);
    }
    if (!strcmp(a, "--version")) {
      printf("tixa %s\n", TIXA_VERSION);
      quit(QUIT_DONE);
    }
    if (a[0] != '-' && !first_file) first_file = a;
    if (strncmp(a, "--", 2)) continue;
    if ((v = value_of(a, "--bios")))
      bios_file = file_of(a, v);
    else if ((v = value_of(a, "--screenshot")))
      screenshot_file = file_of(a, v);
    else if ((v = value_of(a, "--keys")))
      keys_file = file_of(a, v);
    else if ((v = value_of(a, "--vram")))
      vram_file = file_of(a, v);
    else if ((v = value_of(a, "--load-state")))
      load_state_file = file_of(a, v);
    else if ((v = value_of(a, "--save-state")))
      save_state_file = file_of(a, v);
    else if ((v = value_of(a, "--symbols")))
      symbols_file(symbols_option = file_of(a, v), true);
    else if ((v = value_of(a, "--frames")))
      frames_left = count_of(a, v);
    else if ((v = value_of(a, "--fps")))
      frame_rate = static_cast<int>(count_of(a, v));
    else if ((v = value_of(a, "--cpu"))) {
      if (!select_cpu(v)) bad_option(a, "expected interpreter or recompiler");
    } else if ((v = value_of(a, "--scale"))) {
      char *end;
      long n = strtol(v, &end, 10);
      if (!strcmp(v, "fit"))
        view.scale = 0;
      else if (end == v || *end || n < 1 || n > 16)
        bad_option(a, "expected a whole number from 1 to 16, or fit");
      else
        view.scale = static_cast<int>(n);
    } else if ((v = value_of(a, "--aspect"))) {
      if (strcmp(v, "4:3")) bad_option(a, "the one picture shape is 4:3");
      view.aspect = true;
    } else if (!strcmp(a, "--smooth"))
      view.smooth = true;
    else if (!strcmp(a, "--fullscreen"))
      view.fullscreen = true;
    else if (!strcmp(a, "--no-wait-skip"))
      wait_skip = false;
    else if (!strcmp(a, "--gdb"))
      gdb_port = GDB_DEFAULT_PORT;
    else if ((v = value_of(a, "--gdb"))) {
      gdb_port = static_cast<int>(count_of(a, v));
      if (gdb_port > 65535) bad_option(a, "expected a port from 0 to 65535");
    } else
      note("unknown option %s ignored (see --help)", a);
  }
}

// A firmware that never reaches its shell is bounded by --frames too: the
// boot run may take as many instructions as that many frames of the default
// length would (the options that change the length apply after it).
static uint64_t boot_limit() {
  constexpr uint64_t DEFAULT_FRAME = 180000;
  return frames_left > 0 ? static_cast<uint64_t>(frames_left) * DEFAULT_FRAME : UINT64_MAX;
}

// The run ends by --frames: the state is saved first (a save that fails is
// said, and the run ends with QUIT_START).
[[noreturn]] static void frame_limit() {
  std::string why;
  if (save_state_file && !save_state(save_state_file, why)) {
    note("the state is not saved: %s", why.c_str());
    quit(QUIT_START);
  }
  printf("# Tixa # Frame limit reached\n");
  quit(QUIT_DONE);
}

// Runs once when the program ends, whatever the path.
static void at_end() {
  static bool done;
  if (done) return;
  done = true;
  if (screenshot_file) save_screenshot(screenshot_file);
  if (vram_file) save_vram(vram_file);
  finish_display();
  fflush(stdout);
}

// ---- the firmware -------------------------------------------------------------------
// --bios=FILE alone; else the working directory's "bios", then ours beside
// the executable (where the build puts build/bios next to build/tixa), then
// where an installation keeps it.
struct firmware_try {
  std::string path, where, why;  // where: how to say which file was used
  bool missing;                  // no such file: not worth a line when another one loads
};
static std::vector<firmware_try> firmware_tried;  // in order; the last one loaded when found
static bool firmware_found;

// The directory of the running executable, with its final '/'; "" if unknown.
static std::string executable_dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether the directories of two firmware paths are one directory.
static bool same_dir(const std::string &a, const std::string &b) {
  auto dir = [](const std::string &p) {
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
  };
  struct stat sa, sb;
  if (stat(dir(a).c_str(), &sa) || stat(dir(b).c_str(), &sb)) return dir(a) == dir(b);
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

static bool try_firmware(const std::string &path, const char *where) {
  for (const firmware_try &t : firmware_tried)
    if (same_dir(t.path, path)) return false;  // that file was tried already
  struct stat st;
  int err = stat(path.c_str(), &st) != 0 ? errno : 0;
  bool loaded = false;
  std::string why;
  if (!err && S_ISREG(st.st_mode) && st.st_size == 0)
    why = path + " is empty (0 bytes), not a firmware image";
  else if (!(loaded = loadbios(path.c_str())))
    why = load_error();
  firmware_tried.push_back({path, where, why, err == ENOENT});
  return loaded;
}

static bool load_firmware() {
  if (bios_file) return firmware_found = try_firmware(bios_file, "");
  std::string beside = executable_dir();
  firmware_found =
      try_firmware("bios", "") ||
      (!beside.empty() && try_firmware(beside + "bios", "beside the executable")) ||
      (!beside.empty() && try_firmware(beside + TIXA_RELATIVE_BIOS, "where Tixa is installed")) ||
      try_firmware(TIXA_INSTALLED_BIOS, "where Tixa is installed");
  return firmware_found;
}

// After the start-up line: why the files tried were not used, which one was,
// or how to name one.
static void tell_firmware() {
  for (const firmware_try &t : firmware_tried)
    if (!t.why.empty() && !(firmware_found && t.missing)) note("%s", t.why.c_str());
  if (firmware_found && !firmware_tried.back().where.empty())
    note("using the firmware %s: %s", firmware_tried.back().where.c_str(),
         firmware_tried.back().path.c_str());
  if (!firmware_found && !bios_file) note("no firmware image found: name one with --bios=FILE");
}

// The GL rasterizer compiles its shaders when the program starts (a third
// of a second); they are kept in the user's cache directory,
// $XDG_CACHE_HOME/tixa or else ~/.cache/tixa, so that later runs start at
// once. The user's own MESA_SHADER_CACHE_DISABLE or MESA_SHADER_CACHE_DIR
// wins; without a usable directory nothing is kept.
static void keep_shaders() {
  if (getenv("MESA_SHADER_CACHE_DISABLE") || getenv("MESA_SHADER_CACHE_DIR")) return;
  const char *xdg = getenv("XDG_CACHE_HOME"), *home = getenv("HOME");
  std::string dir;
  if (xdg && xdg[0] == '/')
    dir = xdg;
  else if (home && home[0] == '/')
    dir = std::string(home) + "/.cache";
  else
    return;
  mkdir(dir.c_str(), 0700);  // the base directory's mode when it is new
  dir += "/tixa";
  if (mkdir(dir.c_str(), 0755) && errno != EEXIST) return;
  setenv("MESA_SHADER_CACHE_DIR", dir.c_str(), 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
}

// The pad's bindings: --keys=FILE, which must be there, or the user's
// default file, which may be missing.
static void read_keys() {
  std::string file = keys_file ? keys_file : default_keys_file();
  if (file.empty()) return;
  KeyMap map;
  std::string error;
  if (!load_keymap(file, keys_file != nullptr, NameLookups{keysym_named, controller_input_named}, &map,
                   &error)) {
    note("--keys=%s: %s (see --help)", keys_file, error.c_str());
    quit(QUIT_USAGE);
  }
  set_pad_bindings(map);
}

int main(int argc, char **argv) {
  catch_host_failures();
  keep_shaders();
  long_options(argc, argv);
  initall();
  set_frame_rate(frame_rate);
  read_keys();
  set_window_view(view);
  hotkeys_start(first_file);
  at_quit(at_end);
  on_fatal([](int status) { crash_report(stderr, status, symbols_report); });
  catch_signals();
  printf("# Tixa # Loading Bios in memory...");
  if (!load_firmware()) {
    printf("bios not found!\n");
    tell_firmware();
    quit(QUIT_START);
  }
  printf("OK\n");
  tell_firmware();
  pc0 = 0xbfc00000;
  if (!bootrom(boot_limit())) frame_limit();
  options(argc, argv);
  ncyc = static_cast<int32_t>(static_cast<uint32_t>(ncyc_user) * 1000u);
  if (load_state_file) {
    std::string why;
    if (!load_state(load_state_file, why)) {
      note("the state is not loaded: %s", why.c_str());
      quit(QUIT_START);
    }
  }
  if (frames_left == 0) frame_limit();
  if (gdb_port >= 0 && !gdb_start(gdb_port)) quit(QUIT_START);
  for (;;) {
    hotkeys_between_frames();
    if (gdb_attached())
      gdb_run_frame();
    else
      run_frame();
    if (frames_left > 0 && --frames_left == 0) frame_limit();
    flush_output();  // no system call when nothing is pending
  }
}
