// The life of the program: start-up, boot run, command line, frame loop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu/cpu.h"
#include "drawing/screenshot.h"
#include "drawing/window.h"
#include "driver/fileio.h"
#include "driver/frame.h"
#include "driver/init.h"
#include "driver/machine.h"

// Options are recognised by their first two characters; -X and -v take a value.
static bool takes_value(const char *a) { return !strncmp(a, "-X", 2) || !strncmp(a, "-v", 2); }

// A value that does not read as a decimal integer leaves the option unchanged.
static void read_decimal(const char *s, int32_t *value) {
  char *end;
  long v = strtol(s, &end, 10);
  if (end == s) return;
  *value = static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

static void options(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (a[0] != '-') {
      if (!loadanyfile(a)) {
        printf("File invalid\n");
        quit(QUIT_START);
      }
      continue;
    }
    if (!strncmp(a, "-p", 2))
      force_pal = 1;
    else if (!strncmp(a, "-n", 2))
      notextures = 1;
    else if (!strncmp(a, "-b", 2))
      anti_alias = 1;
    else if (takes_value(a)) {
      if (i + 1 >= argc) break;  // no value: ignored
      read_decimal(argv[++i], a[1] == 'X' ? &colordepth : &ncyc_user);
    }
  }
}

// Options of our own begin with "--"; the console options above skip them.
static const char usage[] =
    "usage: tixa [options] [file ...]\n"
    "Boots the firmware, loads each file (console executable or load script) and runs it.\n"
    "  -v n               n thousand instructions per frame (default 180)\n"
    "  -X n               bits per pixel of the window image (default: the screen's depth)\n"
    "  -p                 PAL line counts for display modes that select PAL\n"
    "  -n                 draw textured primitives without their texture\n"
    "  -b                 linear instead of nearest texture filtering\n"
    "  --bios=FILE        read the firmware from FILE instead of \"bios\"\n"
    "  --frames=N         end the run (status 0) after N frames\n"
    "  --fps=N            show at most N frames per second (default 60, 50 for PAL with -p; 0: no limit)\n"
    "  --screenshot=FILE  when the run ends, write the displayed area to FILE as PNG\n"
    "  --vram=FILE        when the run ends, write the whole 1024x512 VRAM to FILE as PNG\n"
    "  --help             print this text\n";

static const char *bios_file = "bios";
static const char *screenshot_file, *vram_file;
static long frames_left = -1;  // --frames: frames still to run; -1 for no limit
static int frame_rate = -1;    // --fps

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
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i], *v;
    if (takes_value(a)) {
      i++;  // the value of -X or -v is not an option
      continue;
    }
    if (strncmp(a, "--", 2)) continue;
    if (!strcmp(a, "--help")) {
      fputs(usage, stdout);
      quit(QUIT_DONE);
    }
    if ((v = value_of(a, "--bios")))
      bios_file = file_of(a, v);
    else if ((v = value_of(a, "--screenshot")))
      screenshot_file = file_of(a, v);
    else if ((v = value_of(a, "--vram")))
      vram_file = file_of(a, v);
    else if ((v = value_of(a, "--frames")))
      frames_left = count_of(a, v);
    else if ((v = value_of(a, "--fps")))
      frame_rate = static_cast<int>(count_of(a, v));
    else
      printf("# Tixa # Unknown option %s ignored\n", a);
  }
}

[[noreturn]] static void frame_limit() {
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

int main(int argc, char **argv) {
  catch_host_failures();
  long_options(argc, argv);
  initall();
  set_frame_rate(frame_rate);
  at_quit(at_end);
  catch_signals();
  printf("# Tixa # Loading Bios in memory...");
  if (!loadbios(bios_file)) {
    printf("bios not found!\n");
    quit(QUIT_START);
  }
  printf("OK\n");
  pc0 = 0xbfc00000;
  bootrom();
  options(argc, argv);
  ncyc = static_cast<int32_t>(static_cast<uint32_t>(ncyc_user) * 1000u);
  if (frames_left == 0) frame_limit();
  for (;;) {
    run_frame();
    if (frames_left > 0 && --frames_left == 0) frame_limit();
    flush_output();  // no system call when nothing is pending
  }
}
