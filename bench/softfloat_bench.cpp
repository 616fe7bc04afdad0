// Soft-float operations per second under the interpreter: the loops of
// softfloat.c (softfloat.h) run in-process from the console program's image,
// each timed beside the integer loop of the same shape (its reference, timed
// in the same run) and beside the same C built for this host, with its
// hardware floats.
//
// A loop is a call: a0 the number of operations, the return address one that
// holds no code. Each loop is first stepped to that address, which gives its
// instruction count, and its sum is compared with the host build's; every
// timed round then runs exactly that many instructions, and must end at the
// return address with the same sum. A runtime that computes wrong results
// fails the benchmark instead of being timed. --check stops after the
// comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cpu/cpu.h"
#include "driver/init.h"
#include "driver/machine.h"
#include "rate_reporter.h"
#include "softfloat.h"
#include "softfloat_exe.h"
#include "softfloat_symbols.h"
#include "tools/elfexe.h"

namespace {

constexpr uint32_t OPS = 10000;               // operations per call
constexpr uint32_t RETURN_ADDR = 0x80001000;  // low RAM below the program, never run
constexpr uint32_t STEP_LIMIT = 100000000;    // ten times the longest loop: one that runs on is lost
uint32_t guest_gp, guest_sp;

struct Loop {
  const char *name, *reference, *operation;
  uint32_t guest;                // address of sf_<name> in the image
  uint32_t (*host)(uint32_t n);  // the host build's
  uint32_t count;                // instructions per call, from nstp
  uint32_t sum;                  // what both builds return for OPS
};

#define SOFTFLOAT_ENTRY(name, reference, operation) \
  {#name, #reference, operation, guest_sf_##name, sf_##name, 0, 0},
Loop loops[] = {SOFTFLOAT_LOOPS(SOFTFLOAT_ENTRY)};

uint32_t exe_word(uint32_t at) {
  uint32_t w;
  memcpy(&w, softfloat_exe + at, 4);
  return w;
}

// The program's image into RAM, where its header says, on a machine just reset.
bool load() {
  machine_reset();
  uint32_t addr = exe_word(EXE_ADDR), size = exe_word(EXE_SIZE);
  uint32_t offset = addr & (RAM_SIZE - 1);
  if (sizeof softfloat_exe < EXE_HEADER_SIZE || size > sizeof softfloat_exe - EXE_HEADER_SIZE ||
      size > RAM_SIZE - offset) {
    fprintf(stderr, "softfloat.exe: image of 0x%x bytes at 0x%08x does not fit\n", size, addr);
    return false;
  }
  memcpy(RAM + offset, softfloat_exe + EXE_HEADER_SIZE, size);
  ram_written(offset, size);
  guest_gp = exe_word(EXE_GP);
  guest_sp = exe_word(EXE_SP) ? exe_word(EXE_SP) : EXE_DEFAULT_STACK;
  return true;
}

void call(uint32_t addr, uint32_t a0) {
  memset(gpr, 0, sizeof gpr);
  gpr[4] = a0;
  gpr[28] = guest_gp;
  gpr[29] = guest_sp;
  gpr[31] = RETURN_ADDR;
  HI = LO = 0;
  na = nb = nc = 0;
  nstp = 0;
  pc0 = addr;
}

// Steps the call to its return; false, with a message, if it does not get there.
bool step(const char *name) {
  while (pc0 != RETURN_ADDR && nstp < STEP_LIMIT) run_instructions(1);
  if (pc0 == RETURN_ADDR) return true;
  fprintf(stderr, "%s: no return after %u instructions (pc0 0x%08x)\n", name, nstp, pc0);
  return false;
}

// Fills both builds' tables, then counts and compares every loop.
bool prepare() {
  if (!load()) return false;
  call(guest_sf_init, 0);
  if (!step("sf_init")) return false;
  sf_init();
  bool same = true;
  for (Loop &l : loops) {
    call(l.guest, OPS);
    if (!step(l.name)) return false;
    l.count = nstp;
    l.sum = l.host(OPS);
    if (gpr[2] != l.sum) {
      fprintf(stderr, "%s (%s): console sum 0x%08x, host 0x%08x\n", l.name, l.operation, gpr[2], l.sum);
      same = false;
    }
  }
  return same;
}

// On the interpreter ("Tixa/...") or the recompiler ("Recompiler/...").
void BM_Tixa(benchmark::State &state, const Loop *l, const cpu_backend *backend) {
  const cpu_backend *saved = cpu;
  cpu = backend;
  for (auto _ : state) {
    call(l->guest, OPS);
    run_instructions(static_cast<int32_t>(l->count));
    if (pc0 != RETURN_ADDR || gpr[2] != l->sum) {
      state.SkipWithError("the loop did not return its sum");
      break;
    }
  }
  cpu = saved;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * OPS);
  state.counters["instr/op"] = static_cast<double>(l->count) / OPS;
}

void BM_Host(benchmark::State &state, const Loop *l) {
  for (auto _ : state) {
    uint32_t sum = l->host(OPS);
    benchmark::DoNotOptimize(sum);
    if (sum != l->sum) {
      state.SkipWithError("the host loop changed its sum");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * OPS);
}

// Console output as usual, keeping each benchmark's operations per second:
// the median when it is repeated (--benchmark_repetitions), else its run.
const Loop *find(const char *name) {
  for (const Loop &l : loops)
    if (strcmp(l.name, name) == 0) return &l;
  return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  bool check_only = false;
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--check") == 0)
      check_only = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;

  if (!prepare()) return 1;
  if (check_only) {
    printf("%zu loops: console and host sums agree\n", sizeof loops / sizeof loops[0]);
    return 0;
  }

  for (const Loop &l : loops) {
    benchmark::RegisterBenchmark((std::string("Tixa/") + l.name).c_str(), BM_Tixa, &l, &interpreter)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark((std::string("Recompiler/") + l.name).c_str(), BM_Tixa, &l, &recompiler)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark((std::string("Host/") + l.name).c_str(), BM_Host, &l)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.3);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // Per loop: its instructions and rate under the interpreter, its reference's,
  // how many times the reference's rate it is slower by, and the host's.
  std::cout << "\nloop   operation       instr/op  Tixa Mop/s | ref   instr/op  Tixa Mop/s  x ref |"
               "  host Mop/s  host/Tixa\n";
  auto rate = [&](const char *engine, const char *name) {
    return reporter.of(std::string(engine) + "/" + name);
  };
  for (const Loop &l : loops) {
    const Loop *ref = find(l.reference);
    double t = rate("Tixa", l.name), r = rate("Tixa", l.reference), h = rate("Host", l.name);
    if (t == 0) continue;
    char line[200];
    int n = snprintf(line, sizeof line, "%-6s %-14s %9.1f %11.3f | %-5s %8.1f %11.3f", l.name, l.operation,
                     static_cast<double>(l.count) / OPS, t / 1e6, l.reference,
                     static_cast<double>(ref->count) / OPS, r / 1e6);
    n += r ? snprintf(line + n, sizeof line - n, " %6.1f |", r / t)
           : snprintf(line + n, sizeof line - n, "      - |");
    if (h)
      snprintf(line + n, sizeof line - n, " %11.1f %10.0f\n", h / 1e6, h / t);
    else
      snprintf(line + n, sizeof line - n, "           -          -\n");
    std::cout << line;
  }

  // The same loops on the recompiler, against the interpreter.
  std::cout << "\nloop   recompiler Mop/s  x interpreter\n";
  for (const Loop &l : loops) {
    double t = rate("Tixa", l.name), c = rate("Recompiler", l.name);
    if (t == 0 || c == 0) continue;
    char line[120];
    snprintf(line, sizeof line, "%-6s %16.3f %14.2f\n", l.name, c / 1e6, c / t);
    std::cout << line;
  }
  return 0;
}
