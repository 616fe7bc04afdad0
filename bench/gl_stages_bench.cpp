// Where a frame's time goes on the GL side of drawing: the example programs
// run in this process (headless, as tixa --fps=0 without a display) on a copy
// of the raster built with TIXA_GL_STAGES, each stage's time per frame in
// microseconds, without the GL shortcuts and with each (whole read-backs). The table goes to
// standard error (standard output carries the programs' own output).
//
// usage: gl_stages_bench [FRAMES [DEMO]]   (default 300 frames, after 60 of
// warm-up, of every program)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "drawing/stages.h"
#include "drawing/vram.h"
#include "tests/support/demo_run.h"

namespace {

const char *const names[STAGE_COUNT] = {"other",     "upload",   "read-back", "tex upload",
                                        "tex build", "GL prims", "software"};

// The shortcuts measured: none, then each.
struct Config {
  const char *name;
  bool read_all;
};
const Config configs[] = {{"none", false}, {"reads", true}};

// Per frame over frames frames, after warm_up: each stage's microseconds,
// then how many times it was entered (glDrawPixels and glClear batches,
// glReadPixels, glTexImage2D calls, ...).
struct Figures {
  std::vector<double> us, calls;
};
Figures measure(const std::string &exe, const Config &c, int warm_up, int frames) {
  machine_reset();
  vram_read_all(c.read_all);
  if (!demo_start(TIXA_BIOS, exe.c_str())) exit(1);
  demo_frames(warm_up);
  stages_zero();
  demo_frames(frames);
  stages_settle();
  Figures f;
  for (uint64_t ns : stage_ns) f.us.push_back(static_cast<double>(ns) / 1000.0 / frames);
  for (uint64_t n : stage_calls) f.calls.push_back(static_cast<double>(n) / frames);
  return f;
}

}  // namespace

int main(int argc, char **argv) {
  const int frames = argc > 1 ? atoi(argv[1]) : 300;
  initall();
  std::vector<std::pair<std::string, std::string>> demos;
  std::string all = TIXA_DEMOS;  // "name=path;name=path"
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find(';', at), eq = all.find('=', at);
    if (end == std::string::npos) end = all.size();
    if (eq < end) demos.emplace_back(all.substr(at, eq - at), all.substr(eq + 1, end - eq - 1));
    at = end + 1;
  }
  fprintf(stderr, "%-8s %-5s", "demo", "with");
  for (const char *n : names) fprintf(stderr, " %10s", n);
  fprintf(stderr, " %10s  (us per frame, %d frames; below: entries per frame)\n", "total", frames);
  constexpr int RUNS = 5;  // interleaved; the quickest of each: the machine's other load comes and goes
  constexpr int NCONFIG = sizeof configs / sizeof configs[0];
  for (const auto &[name, exe] : demos) {
    if (argc > 2 && name != argv[2]) continue;
    Figures best[NCONFIG];
    auto sum = [](const std::vector<double> &v) {
      double s = 0;
      for (double x : v) s += x;
      return s;
    };
    for (int run = 0; run < RUNS; run++)
      for (int c = 0; c < NCONFIG; c++) {
        Figures f = measure(exe, configs[c], 60, frames);
        if (best[c].us.empty() || sum(f.us) < sum(best[c].us)) best[c] = f;
      }
    for (int c = 0; c < NCONFIG; c++) {
      fprintf(stderr, "%-8s %-5s", name.c_str(), configs[c].name);
      for (double t : best[c].us) fprintf(stderr, " %10.1f", t);
      fprintf(stderr, " %10.1f\n%-8s %-5s %10s", sum(best[c].us), "", "calls", "");
      for (size_t k = 1; k < best[c].calls.size(); k++) fprintf(stderr, " %10.1f", best[c].calls[k]);
      fprintf(stderr, "\n");
    }
  }
}
