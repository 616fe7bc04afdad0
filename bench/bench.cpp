// Guest instructions per second: Tixa's interpreter, its recompiler and
// Unicorn's MIPS32 model on the same guest code (workload.S) in one process,
// and the mixed program built as a Linux mipsel process (workload_linux.c)
// under qemu-mipsel.
//
// The instruction count of each program is taken once from Tixa's nstp while
// stepping to the program's end address; both engines are then checked to
// leave the same registers, and each timed round runs exactly that many
// instructions (Tixa) or runs to the same end address (Unicorn).
//
// qemu-mipsel runs the process with QEMU_ROUNDS rounds of the mixed program
// and with none (start-up and exit only); the faster of a few runs of each is
// taken, and the rate is QEMU_ROUNDS times the mixed count over their
// difference. The processes' own CPU time (user and system, as their parent
// is told when they end) is what counts, as Tixa's rates count this
// process's, so that time the machine gives to others is on neither side. Its result word and v0 must be
// Tixa's. With --qemu-check only that is checked (one round), and nothing timed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "cpu/cpu.h"
#include "cpu/memio.h"
#include "driver/init.h"
#include "driver/machine.h"
#include "rate_reporter.h"
#include "workload.h"

namespace {

constexpr uint32_t LOAD_ADDR = 0x80010000;  // where workload.S is linked
constexpr uint32_t RESULT_ADDR = 0x80100800;
constexpr uint32_t MIXED_PASSES = 100;
constexpr uint32_t TINY_ROUNDS = 2000000;

struct Program {
  const char *name;
  uint32_t start, end, a0;
  uint32_t count;  // instructions from start to end, from nstp
};
Program mixed = {"mixed", 0, 0, MIXED_PASSES, 0};
Program tiny = {"tiny", 0, 0, TINY_ROUNDS, 0};

uc_engine *uc;

constexpr int QEMU_ROUNDS = 100;
constexpr int QEMU_RUNS = 5;      // of each kind, the fastest taken
uint32_t mixed_result, mixed_v0;  // Tixa's, after prepare(mixed)

// CPU time (user and system) of the ended child processes so far, in seconds.
double children_seconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto s = [](const timeval &t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return s(u.ru_utime) + s(u.ru_stime);
}

// Runs the Linux build of the mixed program under qemu-mipsel for rounds rounds:
// its two words in result and v0, the CPU time it took in seconds; false (and
// why on standard error) when it did not run or printed something else.
bool qemu_run(int rounds, uint32_t &result, uint32_t &v0, double &seconds) {
  std::string cmd =
      std::string("'") + TIXA_QEMU_MIPSEL + "' '" + TIXA_WORKLOAD_LINUX + "' " + std::to_string(rounds);
  const double t0 = children_seconds();
  FILE *f = popen(cmd.c_str(), "r");
  if (!f) {
    perror("qemu-mipsel: popen");
    return false;
  }
  char line[64] = "";
  bool read = fgets(line, sizeof line, f) != nullptr;
  int status = pclose(f);
  seconds = children_seconds() - t0;
  unsigned r = 0, v = 0;
  if (status != 0 || !read || sscanf(line, "%x %x", &r, &v) != 2) {
    fprintf(stderr, "qemu-mipsel: %s ended with status %d, printing \"%s\"\n", cmd.c_str(), status, line);
    return false;
  }
  result = r;
  v0 = v;
  return true;
}

// One round under qemu-mipsel: the same result word and v0 as Tixa's.
bool qemu_check() {
  uint32_t r, v;
  double t;
  if (!qemu_run(1, r, v, t)) return false;
  if (r != mixed_result || v != mixed_v0) {
    fprintf(stderr, "mixed: qemu-mipsel's result word 0x%08x and v0 0x%08x, Tixa's 0x%08x and 0x%08x\n", r, v,
            mixed_result, mixed_v0);
    return false;
  }
  return true;
}

// qemu-mipsel's guest instructions per second on the mixed program; 0 when it failed.
double qemu_rate() {
  double busy = 1e9, idle = 1e9;
  for (int k = 0; k < QEMU_RUNS; k++) {
    uint32_t r, v;
    double t;
    if (!qemu_run(0, r, v, t)) return 0;
    idle = std::min(idle, t);
    if (!qemu_run(QEMU_ROUNDS, r, v, t)) return 0;
    busy = std::min(busy, t);
  }
  if (busy <= idle) return 0;
  return static_cast<double>(QEMU_ROUNDS) * mixed.count / (busy - idle);
}

uint32_t image_word(uint32_t i) {
  uint32_t w;
  memcpy(&w, workload + 4 * i, 4);
  return w;
}

void tixa_start(const Program &p) {
  memset(gpr, 0, sizeof gpr);
  gpr[4] = p.a0;
  HI = LO = 0;
  na = nb = nc = 0;
  nstp = 0;
  pc0 = p.start;
}

void unicorn_start(const Program &p) {
  uint32_t zero = 0;
  for (int r = UC_MIPS_REG_0; r <= UC_MIPS_REG_31; r++) uc_reg_write(uc, r, &zero);
  uc_reg_write(uc, UC_MIPS_REG_HI, &zero);
  uc_reg_write(uc, UC_MIPS_REG_LO, &zero);
  uc_reg_write(uc, UC_MIPS_REG_A0, &p.a0);
}

// Steps Tixa to the end address for the count, runs Unicorn once, and compares
// the registers and the result word. Prints what differs and returns false.
bool prepare(Program &p) {
  tixa_start(p);
  while (pc0 != p.end && nstp < 2000000000u) run_instructions(1);
  if (pc0 != p.end) {
    fprintf(stderr, "%s: Tixa did not reach 0x%08x (pc0 0x%08x)\n", p.name, p.end, pc0);
    return false;
  }
  p.count = nstp;
  if (&p == &mixed) {
    mixed_result = peek_32(RESULT_ADDR);
    mixed_v0 = gpr[2];
  }

  unicorn_start(p);
  uc_err e = uc_emu_start(uc, p.start, p.end, 0, 0);
  if (e != UC_ERR_OK) {
    fprintf(stderr, "%s: uc_emu_start: %s\n", p.name, uc_strerror(e));
    return false;
  }
  bool same = true;
  for (int r = 0; r < 32; r++) {
    uint32_t v;
    uc_reg_read(uc, UC_MIPS_REG_0 + r, &v);
    if (v != gpr[r]) {
      fprintf(stderr, "%s: r%d Tixa 0x%08x, Unicorn 0x%08x\n", p.name, r, gpr[r], v);
      same = false;
    }
  }
  uint32_t result;
  uc_mem_read(uc, RESULT_ADDR, &result, 4);
  if (result != peek_32(RESULT_ADDR)) {
    fprintf(stderr, "%s: result word Tixa 0x%08x, Unicorn 0x%08x\n", p.name, peek_32(RESULT_ADDR), result);
    same = false;
  }
  return same;
}

// On the interpreter ("Tixa/...") or the recompiler ("Recompiler/...").
void BM_Tixa(benchmark::State &state, const Program *p, const cpu_backend *backend) {
  const cpu_backend *saved = cpu;
  cpu = backend;
  for (auto _ : state) {
    tixa_start(*p);
    run_instructions(static_cast<int32_t>(p->count));
  }
  cpu = saved;
  if (pc0 != p->end) state.SkipWithError("Tixa did not end at the program's end address");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * p->count);
}

void BM_Unicorn(benchmark::State &state, const Program *p) {
  for (auto _ : state) {
    unicorn_start(*p);
    if (uc_emu_start(uc, p->start, p->end, 0, 0) != UC_ERR_OK) state.SkipWithError("uc_emu_start failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * p->count);
}

// Console output as usual, keeping each run's instructions per second.
}  // namespace

int main(int argc, char **argv) {
  machine_reset();
  for (uint32_t i = 0; i < sizeof workload / 4; i++) wm_32(image_word(i), LOAD_ADDR + 4 * i);
  mixed.start = image_word(0);
  mixed.end = image_word(1);
  tiny.start = image_word(2);
  tiny.end = image_word(3);

  uc_err e = uc_open(UC_ARCH_MIPS, static_cast<uc_mode>(UC_MODE_MIPS32 | UC_MODE_LITTLE_ENDIAN), &uc);
  if (e == UC_ERR_OK) e = uc_mem_map(uc, 0, RAM_SIZE, UC_PROT_ALL);  // kseg0 0x80000000 is physical 0
  if (e == UC_ERR_OK) e = uc_mem_write(uc, LOAD_ADDR, workload, sizeof workload);
  if (e != UC_ERR_OK) {
    fprintf(stderr, "Unicorn set-up: %s\n", uc_strerror(e));
    return 1;
  }
  if (!prepare(mixed) || !prepare(tiny)) return 1;
  bool check_only = argc == 2 && strcmp(argv[1], "--qemu-check") == 0;
  if (!qemu_check()) return 1;
  if (check_only) return 0;

  for (Program *p : {&mixed, &tiny}) {
    const std::string name = p->name;
    benchmark::RegisterBenchmark(("Tixa/" + name).c_str(), BM_Tixa, p, &interpreter)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark(("Recompiler/" + name).c_str(), BM_Tixa, p, &recompiler)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark(("Unicorn/" + name).c_str(), BM_Unicorn, p)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // the reporter writes to std::cout
  std::cout
      << "\nprogram  instr/run   Tixa MIPS  Unicorn MIPS  Tixa/Unicorn  Recompiler MIPS  Recompiler/Tixa\n";
  for (const Program *p : {&mixed, &tiny}) {
    double t = reporter.of(std::string("Tixa/") + p->name),
           u = reporter.of(std::string("Unicorn/") + p->name),
           r = reporter.of(std::string("Recompiler/") + p->name);
    if (t == 0 || u == 0) continue;
    char line[160];
    snprintf(line, sizeof line, "%-7s %10u %11.1f %13.1f %13.2f %16.1f %16.2f\n", p->name, p->count, t / 1e6,
             u / 1e6, t / u, r / 1e6, r / t);
    std::cout << line;
  }

  // the mixed program on every engine
  double t = reporter.of("Tixa/mixed"), r = reporter.of("Recompiler/mixed"), u = reporter.of("Unicorn/mixed"),
         q = qemu_rate();
  std::cout << "\nmixed        M instr/s  x interpreter\n";
  for (auto [name, rate] :
       {std::pair{"interpreter", t}, {"recompiler", r}, {"Unicorn", u}, {"qemu-mipsel", q}}) {
    char line[96];
    snprintf(line, sizeof line, "%-12s %10.1f %14.2f\n", name, rate / 1e6, t ? rate / t : 0.0);
    std::cout << line;
  }
  if (q > 0) {
    char line[96];
    snprintf(line, sizeof line, "recompiler / qemu-mipsel %.2f, recompiler / Unicorn %.2f\n", r / q,
             u ? r / u : 0.0);
    std::cout << line;
  }
  uc_close(uc);
  return 0;
}
