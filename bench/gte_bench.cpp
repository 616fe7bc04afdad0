// Geometry engine commands per second: RTPT (three vertices transformed and
// projected) and NCCS (one vertex lit), called directly and through the
// coprocessor-2 decoder. The trace bit stays clear.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "driver/machine.h"
#include "gte/gte.h"

namespace {

// A rotation of about 30 degrees about z, a scene 2000 units away, and three
// vertices whose projections land inside the screen; lights and colours at
// mid range so that no stage saturates everywhere.
void setup() {
  for (auto &r : gte_r1) r = 0;
  for (auto &r : gte_r2) r = 0;
  gte_r2[0] = 0xf8000ddb;  // R11 0.866, R12 -0.5
  gte_r2[1] = 0x08000000;  // R13 0, R21 0.5
  gte_r2[2] = 0x00000ddb;  // R22 0.866, R23 0
  gte_r2[3] = 0;
  gte_r2[4] = 0x1000;  // R33 1
  gte_r2[7] = 2000;    // TRZ
  gte_r2[24] = 160 << 16;
  gte_r2[25] = 120 << 16;
  gte_r2[26] = 300;  // H
  gte_r2[27] = 1;
  gte_r1[0] = 0x00c8ff9c;  // (-100, 200)
  gte_r1[1] = 50;
  gte_r1[2] = 0xff380096;  // (150, -200)
  gte_r1[3] = 0xffffffce;  // -50
  gte_r1[4] = 0x006400fa;  // (250, 100)
  gte_r1[5] = 120;
  gte_r2[8] = 0x08000800;   // L11, L12 0.5
  gte_r2[10] = 0x0800;      // L22
  gte_r2[12] = 0x0c00;      // L33
  gte_r2[16] = 0x04000c00;  // LR1 0.75, LR2 0.25
  gte_r2[18] = 0x0800;      // LG2
  gte_r2[20] = 0x1000;      // LB3
  gte_r2[13] = gte_r2[14] = gte_r2[15] = 0;
  gte_r1[6] = 0x30806040;  // CODE, B, G, R
}

void direct(benchmark::State &state, void (*command)()) {
  setup();
  for (auto _ : state) {
    command();
    benchmark::DoNotOptimize(gte_r1);
  }
  state.SetItemsProcessed(state.iterations());
}

void decoded(benchmark::State &state, uint32_t word) {
  setup();
  for (auto _ : state) {
    gte_opcode(word);
    benchmark::DoNotOptimize(gte_r1);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(direct, rtpt, gte_rtpt);
BENCHMARK_CAPTURE(direct, nccs, gte_nccs);
BENCHMARK_CAPTURE(decoded, rtpt, 0x4a280030u);
BENCHMARK_CAPTURE(decoded, nccs, 0x4b08041bu);

}  // namespace

BENCHMARK_MAIN();
