// Frames per second of the example programs, run as a user runs them: tixa
// with our firmware and --fps=0, once without a display and once with a
// window on a private Xvfb (depth 24); and a 60 fps window of the 3D demo,
// whose cost is the share of one core the process uses.
//
// Each iteration runs the program for 1 frame and for 1 + kFrames frames;
// the difference is the time of kFrames frames without start-up, and fps is
// kFrames over it. The same iteration runs the references in turn: this
// tixa with --no-wait-skip, with --cpu=interpreter, and the tixa named by
// TIXA_REFERENCE (a build of earlier code) when that is set; the counters give their time per frame
// and ours as a share of theirs. The programs come from the build
// (TIXA_DEMOS).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xvfb.h"

extern char **environ;

namespace {

constexpr int kFrames = 300;

struct Timed {
  double wall = -1, cpu = -1;  // seconds; negative on failure
};

// Runs a tixa to its frame limit with these options.
Timed run(const std::string &tixa, const std::string &exe, int frames, std::vector<std::string> options) {
  std::vector<std::string> args = {tixa, "--bios=" TIXA_BIOS, "--frames=" + std::to_string(frames)};
  args.insert(args.end(), options.begin(), options.end());
  if (!exe.empty()) args.push_back(exe);
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int status = -1;
  struct rusage use = {};
  bool ok = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0 &&
            wait4(pid, &status, 0, &use) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&files);
  if (!ok) return {};
  auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          seconds(use.ru_utime) + seconds(use.ru_stime)};
}

// One way of running a demo: a tixa and its options.
struct Variant {
  const char *name;
  std::string tixa;
  std::vector<std::string> options;
};

std::vector<Variant> variants() {
  std::vector<Variant> v = {{"tixa", TIXA_PATH, {"--fps=0"}},
                            {"no_wait_skip", TIXA_PATH, {"--fps=0", "--no-wait-skip"}},
                            {"interpreter", TIXA_PATH, {"--fps=0", "--cpu=interpreter"}}};
  if (const char *ref = getenv("TIXA_REFERENCE"); ref && *ref) v.push_back({"reference", ref, {"--fps=0"}});
  return v;
}

void BM_demo(benchmark::State &state, const std::string &exe, bool window) {
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  if (!window) unsetenv("DISPLAY");
  const std::vector<Variant> all = variants();
  std::vector<double> per_frame(all.size());  // seconds, summed over iterations
  for (auto _ : state) {
    for (size_t i = 0; i < all.size(); i++) {
      Timed start_up = run(all[i].tixa, exe, 1, all[i].options),
            whole = run(all[i].tixa, exe, 1 + kFrames, all[i].options);
      if (start_up.wall < 0 || whole.wall < 0) {
        state.SkipWithError((std::string(all[i].name) + " did not run to its frame limit").c_str());
        break;
      }
      double t = whole.wall > start_up.wall ? whole.wall - start_up.wall : 1e-9;
      per_frame[i] += t / kFrames;
      if (i == 0) state.SetIterationTime(t);
    }
  }
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  const double n = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
  for (size_t i = 0; i < all.size(); i++) {
    state.counters[std::string(all[i].name) + "_ms_per_frame"] = per_frame[i] / n * 1e3;
    if (i > 0) state.counters["tixa_vs_" + std::string(all[i].name)] = per_frame[0] / per_frame[i];
  }
}

// The 3D demo in a window at its own 60 frames a second for 10 s: the share
// of one core the whole process uses (user and system time over wall time),
// start-up included.
void BM_paced(benchmark::State &state, const std::string &exe) {
  const std::vector<Variant> all = variants();
  std::vector<double> share(all.size());
  for (auto _ : state) {
    for (size_t i = 0; i < all.size(); i++) {
      if (!strcmp(all[i].name, "no_wait_skip")) continue;
      std::vector<std::string> options;  // the variant's, at the program's own pace
      for (const std::string &o : all[i].options)
        if (o != "--fps=0") options.push_back(o);
      Timed t = run(all[i].tixa, exe, 600, options);
      if (t.wall < 0) {
        state.SkipWithError((std::string(all[i].name) + " did not run to its frame limit").c_str());
        break;
      }
      share[i] += t.cpu / t.wall;
      if (i == 0) state.SetIterationTime(t.wall);
    }
  }
  const double n = static_cast<double>(state.iterations());
  for (size_t i = 0; i < all.size(); i++)
    if (strcmp(all[i].name, "no_wait_skip"))
      state.counters[std::string(all[i].name) + "_core_percent"] = share[i] / n * 100;
}

// "name=path;name=path"
std::vector<std::pair<std::string, std::string>> demos() {
  std::vector<std::pair<std::string, std::string>> list;
  std::string all = TIXA_DEMOS;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(';', at);
    if (end == std::string::npos) end = all.size();
    std::string item = all.substr(at, end - at);
    size_t eq = item.find('=');
    if (eq != std::string::npos) list.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    at = end + 1;
  }
  return list;
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  bool xvfb = start_xvfb(24);
  if (!xvfb) fprintf(stderr, "demo_bench: no Xvfb, window runs skipped\n");
  for (const auto &[name, exe] : demos()) {
    benchmark::RegisterBenchmark(("demo/" + name + "/headless").c_str(), BM_demo, exe, false)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    if (xvfb)
      benchmark::RegisterBenchmark(("demo/" + name + "/xvfb").c_str(), BM_demo, exe, true)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
  }
  for (const auto &[name, exe] : demos())
    if (xvfb && name == "cube")
      benchmark::RegisterBenchmark("demo/cube/xvfb_60fps", BM_paced, exe)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stop_xvfb();
}
