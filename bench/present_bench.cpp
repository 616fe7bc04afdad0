// Costs of the display side.
//
// present/*: one frame converted and put into the window (redrawframe, then
// XSync so that the server's work counts too), under a private Xvfb at
// depth 24; skipped with a message when no Xvfb can be started. Each frame
// size twice: the image shared with the server (shm, XShmPutImage) and sent
// through the connection (xputimage, TIXA_NO_SHM=1), with the time of a
// shared frame as a ratio to the other's, both measured in this run.
//
// scaled/*: a 320x240 frame through the shared image at 1x, 3x, --scale=fit
// on the 1920x1080 screen (4x, 1280x960) and fullscreen with --smooth
// (1440x1080, the picture's largest 4:3 size), per frame, with each one's
// cost as a ratio to 1x measured in this run.
//
// controller/poll/*: the frame's look at the game controllers (SDL's
// events and the playing controller's inputs), with none connected and with
// one virtual controller.
//
// gl/*: work on the GL context over glbuf, run once per LP_NUM_THREADS
// setting in a child process of its own (Mesa reads the setting when it
// makes its first context): "0" is one rendering thread, as the program
// uses it; "N" is Mesa's default of one per processor. Each row of
// gl_benchmarks below is one measurement, image transfers through the GPU
// port and by DMA among them (pixels per second).
#include <benchmark/benchmark.h>
// after benchmark.h: Xlib's macros (None, Bool) must not meet C++ headers' names
#include <GL/gl.h>
#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "drawing/display.h"
#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "drawing/window.h"
#include "driver/init.h"
#include "driver/machine.h"
#include "gpu/dma.h"
#include "gpu/gpu.h"
#include "peripherals/controller.h"
#include "rate_reporter.h"
#include "tests/support/gl_fill.h"
#include "tests/support/virtual_controller.h"
#include "xvfb.h"

namespace {

// ---- frame presentation ---------------------------------------------------------

// Whether this process has a System V shared memory segment attached: the
// window's image, when it is shared with the server.
bool segment_attached() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(" /SYSV") != std::string::npos) return true;
  return false;
}

struct PresentMode {
  uint32_t mode;
  const char *size;
  int pixels;
};
const PresentMode present_modes[] = {{0x01, "320x240", 320 * 240}, {0x07, "640x480", 640 * 480}};

void BM_present(benchmark::State &state, uint32_t mode, bool shm) {
  machine_reset();
  for (uint32_t i = 0; i < VRAM_PIXELS; i++)
    glbuf[i] = static_cast<uint32_t>(i) * 2654435761u;  // not uniform
  vram_cpu_wrote(0, 0, VRAM_W, VRAM_H);
  set_frame_rate(0);
  if (shm)
    unsetenv("TIXA_NO_SHM");
  else
    setenv("TIXA_NO_SHM", "1", 1);
  initscreen(mode);
  if (!Dsp) {
    state.SkipWithError("no window");
    return;
  }
  if (segment_attached() != shm) {
    state.SkipWithError(shm ? "the image is not shared with the server" : "the image is shared after all");
    machine_reset();
    return;
  }
  for (auto _ : state) {
    redrawframe();
    XSync(Dsp, False);
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " at depth " +
                 std::to_string(DefaultDepth(Dsp, DefaultScreen(Dsp))) + ", pixels/s");
  machine_reset();  // closes the window
}

struct ScaledView {
  const char *name;
  window_view view;
};
const ScaledView scaled_views[] = {
    {"1x", {1, false, false, false}},
    {"3x", {3, false, false, false}},
    {"fit1920x1080", {0, false, false, false}},
    {"fullscreen1920x1080_smooth", {1, false, true, true}},
};

void BM_present_scaled(benchmark::State &state, window_view view) {
  machine_reset();
  for (uint32_t i = 0; i < VRAM_PIXELS; i++) glbuf[i] = static_cast<uint32_t>(i) * 2654435761u;
  vram_cpu_wrote(0, 0, VRAM_W, VRAM_H);
  set_frame_rate(0);
  unsetenv("TIXA_NO_SHM");
  set_window_view(view);
  initscreen(0x01);
  if (!Dsp) {
    state.SkipWithError("no window");
    return;
  }
  for (int i = 0; i < 5; i++) {  // the window's configuration (fullscreen) comes in
    redrawframe();
    XSync(Dsp, False);
  }
  for (auto _ : state) {
    redrawframe();
    XSync(Dsp, False);
  }
  state.SetItemsProcessed(state.iterations());
  XWindowAttributes wa;
  XGetWindowAttributes(Dsp, Wnd, &wa);
  state.SetLabel("window " + std::to_string(wa.width) + "x" + std::to_string(wa.height) + ", frames/s");
  machine_reset();
}

// ---- game controllers ------------------------------------------------------------

void BM_controller_poll(benchmark::State &state, bool one) {
  controller_open();
  int device = -1;
  if (one) device = attach_virtual_controller("bench controller");
  for (auto _ : state) {
    controller_poll();
    benchmark::DoNotOptimize(controller_inputs());
  }
  if (device >= 0) SDL_JoystickDetachVirtual(device);
  controller_poll();
}

// ---- GL context over glbuf ----------------------------------------------------------

// The round trip of mixed drawing: a GL primitive, the CPU reading 16 x 16
// pixels of it back (as a texture fetch would), writing 16 x 16 pixels (as
// an image transfer would), and their upload before the next GL drawing.
void BM_sync_round_trip(benchmark::State &state) {
  uint32_t c = 0;
  for (auto _ : state) {
    gl_fill(100, 100, 32, 32, c++);
    vram_cpu_read(108, 108, 16, 16);
    benchmark::DoNotOptimize(glbuf[108 * VRAM_W + 108]);
    for (int r = 0; r < 16; r++)
      for (int k = 0; k < 16; k++) glbuf[(300 + r) * VRAM_W + 300 + k] = c;
    vram_cpu_wrote(300, 300, 16, 16);
    vram_before_gl();
  }
}

// For comparison: what a whole-buffer finish costs after the same primitive.
void BM_gl_finish(benchmark::State &state) {
  uint32_t c = 0;
  for (auto _ : state) {
    gl_fill(100, 100, 32, 32, c++);
    vram_before_gl();
    glFinish();
  }
}

// Reading back a whole 320 x 240 display area that GL drew over, as
// presenting a frame does.
void BM_read_back_display(benchmark::State &state) {
  uint32_t c = 0;
  for (auto _ : state) {
    gl_fill(0, 0, 320, 240, c++);
    vram_cpu_read(0, 0, 320, 240);
    benchmark::DoNotOptimize(glbuf[0]);
  }
  state.SetItemsProcessed(state.iterations() * 320 * 240);
}

// Image transfers into VRAM: a 256 x 256 block of console pixels sent to
// GP0 as data words after an 0xA0 packet, and the same block by RAM-to-VRAM
// block DMA from RAM.
constexpr int XFER = 256;

void start_transfer() {
  gpufunc(0x04000002);  // GP0 takes a command word next
  gp0write(0xa0000000);
  gp0write(0x00000000 | 64);    // x 64, y 0
  gp0write(XFER << 16 | XFER);  // w, h
}

void BM_transfer_gp0(benchmark::State &state) {
  uint32_t c = 0;
  for (auto _ : state) {
    start_transfer();
    for (int i = 0; i < XFER * XFER / 2; i++) gp0write(c++ & 0x7fff7fff);
  }
  state.SetItemsProcessed(state.iterations() * XFER * XFER);
}

void BM_transfer_dma(benchmark::State &state) {
  for (int i = 0; i < XFER * XFER / 2; i++) RAM32[0x10000 + i] = i * 0x00010001u & 0x7fff7fff;
  for (auto _ : state) {
    start_transfer();
    gpudma(0x80040000, (XFER * XFER / 32) << 16 | 16, 0x01000201);
  }
  state.SetItemsProcessed(state.iterations() * XFER * XFER);
}

struct GlBenchmark {
  const char *name;
  void (*run)(benchmark::State &);
};
const GlBenchmark gl_benchmarks[] = {
    {"gl/triangle+read16x16+write16x16+upload", BM_sync_round_trip},
    {"gl/triangle+glFinish", BM_gl_finish},
    {"gl/quad320x240+read_back", BM_read_back_display},
    {"gl/transfer256x256/gp0_stores", BM_transfer_gp0},
    {"gl/transfer256x256/block_dma", BM_transfer_dma},
};

// In a child process: LP_NUM_THREADS = threads, a fresh GL context, the gl/ rows.
void run_gl_child(const std::string &threads, int argc, char **argv) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("LP_NUM_THREADS", threads.c_str(), 1);
    initglstuff();  // keeps the LP_NUM_THREADS set here
    vram_reset();
    for (const GlBenchmark &b : gl_benchmarks)
      benchmark::RegisterBenchmark((std::string(b.name) + "/lp_threads:" + threads).c_str(), b.run)
          ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    fflush(stdout);
    _exit(0);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char **argv) {
  run_gl_child("0", argc, argv);
  run_gl_child(std::to_string(std::thread::hardware_concurrency()), argc, argv);

  for (bool one : {false, true})
    benchmark::RegisterBenchmark(one ? "controller/poll/one" : "controller/poll/none", BM_controller_poll,
                                 one)
        ->Unit(benchmark::kMicrosecond);
  const bool xvfb = start_xvfb(24, "1920x1080");
  if (xvfb) {
    for (const ScaledView &v : scaled_views)
      benchmark::RegisterBenchmark(("present/scaled/320x240/" + std::string(v.name)).c_str(),
                                   BM_present_scaled, v.view)
          ->UseRealTime()
          ->Unit(benchmark::kMicrosecond);
    for (const PresentMode &m : present_modes)
      for (bool shm : {false, true})
        benchmark::RegisterBenchmark(
            ("present/" + std::string(m.size) + (shm ? "/shm" : "/xputimage")).c_str(), BM_present, m.mode,
            shm)
            ->UseRealTime()  // the server's share of the work is done in its own process
            ->Unit(benchmark::kMicrosecond);
  } else {
    printf("present/*: no Xvfb could be started (Debian package xvfb): skipped\n");
  }
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  stop_xvfb();
  if (!xvfb) return 0;

  // the reporter writes to std::cout
  std::cout << "\nframe    XPutImage us  XShmPutImage us  shm/XPutImage\n";
  for (const PresentMode &m : present_modes) {
    const std::string name = "present/" + std::string(m.size);
    double x = reporter.of(name + "/xputimage"), s = reporter.of(name + "/shm");  // pixels per second
    if (x == 0 || s == 0) continue;
    char line[128];
    snprintf(line, sizeof line, "%-7s %13.1f %16.1f %14.2f\n", m.size, 1e6 * m.pixels / x, 1e6 * m.pixels / s,
             x / s);
    std::cout << line;
  }
  const double one = reporter.of("present/scaled/320x240/1x");  // frames per second
  if (one == 0) return 0;
  std::cout << "\n320x240 frame shown at        us/frame  cost/1x\n";
  for (const ScaledView &v : scaled_views) {
    const double r = reporter.of("present/scaled/320x240/" + std::string(v.name));
    if (r == 0) continue;
    char line[128];
    snprintf(line, sizeof line, "%-28s %9.1f %8.2f\n", v.name, 1e6 / r, one / r);
    std::cout << line;
  }
}
