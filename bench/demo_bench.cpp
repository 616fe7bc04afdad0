// Frames per second of the example programs, run as a user runs them: tixa
// with our firmware and --fps=0, once without a display and once with a
// window on a private Xvfb (depth 24).
//
// Each iteration runs the program for 1 frame and for 1 + kFrames frames;
// the difference is the time of kFrames frames without start-up, and fps is
// kFrames over it. The programs come from the build (TIXA_DEMOS).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "xvfb.h"

extern char **environ;

namespace {

constexpr int kFrames = 300;

// Runs tixa to its frame limit; seconds taken, or a negative value on failure.
double run(const std::string &exe, int frames) {
  std::string path = TIXA_PATH, bios = "--bios=" TIXA_BIOS, fps = "--fps=0",
              limit = "--frames=" + std::to_string(frames), program = exe;
  char *argv[] = {path.data(), bios.data(), fps.data(), limit.data(), exe.empty() ? nullptr : program.data(),
                  nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int status = -1;
  bool ok = posix_spawn(&pid, argv[0], &files, nullptr, argv, environ) == 0 &&
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&files);
  if (!ok) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_demo(benchmark::State &state, const std::string &exe, bool window) {
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  if (!window) unsetenv("DISPLAY");
  for (auto _ : state) {
    double start_up = run(exe, 1), whole = run(exe, 1 + kFrames);
    if (start_up < 0 || whole < 0) {
      state.SkipWithError("tixa did not run to its frame limit");
      break;
    }
    state.SetIterationTime(whole > start_up ? whole - start_up : 1e-9);
  }
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stop_xvfb();
}
