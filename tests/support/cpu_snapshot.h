// The CPU's side of the machine after a run, for comparing two backends
// chunk by chunk (the lockstep tests and the guest fuzz harness): the
// registers, the delay-slot state, the count, the flags the memory map reads,
// and digests of RAM, the register page and the GTE.
#pragma once

#include <xxhash.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/machine.h"
#include "gte/gte.h"

struct CpuSnapshot {
  uint32_t gpr[32], cp0[32];
  uint32_t hi, lo, pc0, oc, na, nb, nc, nstp, saute, cacamode;
  int32_t pad_buf, v_count;
  uint64_t ram, hrm, gte;
};

// The machine now; RAM's digest covers its first ram_bytes.
inline CpuSnapshot cpu_snapshot(size_t ram_bytes = RAM_SIZE) {
  CpuSnapshot s;
  memcpy(s.gpr, gpr, sizeof gpr);
  memcpy(s.cp0, cp0, sizeof cp0);
  s.hi = HI, s.lo = LO, s.pc0 = pc0, s.oc = oc, s.na = na, s.nb = nb, s.nc = nc, s.nstp = nstp;
  s.saute = saute, s.cacamode = cacamode, s.pad_buf = pad_buf, s.v_count = V_Count;
  s.ram = XXH3_64bits(RAM32, ram_bytes);
  s.hrm = XXH3_64bits(HRM32, sizeof HRM32);
  s.gte = XXH3_64bits_withSeed(gte_r1, sizeof gte_r1, XXH3_64bits(gte_r2, sizeof gte_r2));
  return s;
}

// What differs between the interpreter's a and the other backend's b, a
// line per field; empty when nothing does.
inline std::string cpu_differences(const CpuSnapshot &a, const CpuSnapshot &b, const char *other) {
  std::string d;
  auto field = [&](const std::string &name, uint64_t x, uint64_t y) {
    if (x == y) return;
    char line[128];
    snprintf(line, sizeof line, "  %s: interpreter 0x%llx, %s 0x%llx\n", name.c_str(),
             static_cast<unsigned long long>(x), other, static_cast<unsigned long long>(y));
    d += line;
  };
  for (int r = 0; r < 32; r++) field("r" + std::to_string(r), a.gpr[r], b.gpr[r]);
  for (int r = 0; r < 32; r++) field("cp0 " + std::to_string(r), a.cp0[r], b.cp0[r]);
  const struct {
    const char *name;
    uint64_t x, y;
  } fields[] = {
      {"HI", a.hi, b.hi},
      {"LO", a.lo, b.lo},
      {"pc0", a.pc0, b.pc0},
      {"oc", a.oc, b.oc},
      {"na", a.na, b.na},
      {"nb", a.nb, b.nb},
      {"nc", a.nc, b.nc},
      {"nstp", a.nstp, b.nstp},
      {"saute", a.saute, b.saute},
      {"cacamode", a.cacamode, b.cacamode},
      {"pad_buf", static_cast<uint32_t>(a.pad_buf), static_cast<uint32_t>(b.pad_buf)},
      {"V_Count", static_cast<uint32_t>(a.v_count), static_cast<uint32_t>(b.v_count)},
      {"RAM digest", a.ram, b.ram},
      {"register page digest", a.hrm, b.hrm},
      {"GTE digest", a.gte, b.gte},
  };
  for (const auto &f : fields) field(f.name, f.x, f.y);
  return d;
}

// Chunk lengths from a seed, small ones (to end inside blocks and delay
// slots) and large ones, until they add up to total or there are most of them.
inline std::vector<int32_t> chunk_lengths(uint64_t seed, uint32_t total, size_t most = SIZE_MAX) {
  static const int32_t sizes[] = {1, 2, 3, 4, 5, 7, 9, 13, 31, 64, 65, 100, 1000, 3000};
  std::vector<int32_t> c;
  uint64_t x = seed * 0x9e3779b97f4a7c15ull + 1;
  for (uint32_t done = 0; done < total && c.size() < most;) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 29;
    int32_t n = sizes[x % (sizeof sizes / sizeof sizes[0])];
    c.push_back(n);
    done += static_cast<uint32_t>(n);
  }
  return c;
}
