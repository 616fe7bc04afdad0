// One number for the whole machine as the tests compare it: memory, the
// register page, the CPU with its delay-slot state and count, the GTE, the
// GPU's packet, drawing and display state, VRAM (what GL drew read back
// first) and the GL scissor box, the DMA and pad latches and the options
// that change the machine. Left out: the wait-skip switch (runs with and
// without it must give the same machine) and npc, the successor of the
// instruction running, which only the interpreter keeps between
// instructions (each instruction sets it first). Needs the GL context
// (initglstuff).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "drawing/vram.h"
#include "driver/machine.h"
#include "gpu/gpu.h"
#include "gte/gte.h"
#include "hardware/hwr.h"
#include "peripherals/pad.h"
#include "tests/support/demo_run.h"

// FNV-1a over 32-bit words (every piece hashed is whole words).
inline uint64_t fnv_words(uint64_t h, const void *data, size_t n) {
  const auto *p = static_cast<const uint8_t *>(data);
  for (size_t i = 0; i < n; i += 4) {
    uint32_t w;
    memcpy(&w, p + i, 4);
    h = (h ^ w) * 0x100000001b3ull;
  }
  return h;
}

inline uint64_t machine_hash() {
  vram_cpu_read(0, 0, VRAM_W, VRAM_H);  // what GL drew, into glbuf
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  uint64_t h = 0xcbf29ce484222325ull;
  h = fnv_words(h, RAM32, sizeof RAM32);
  h = fnv_words(h, ROM32, sizeof ROM32);
  h = fnv_words(h, PAR32, sizeof PAR32);
  h = fnv_words(h, HRM32, sizeof HRM32);
  h = fnv_words(h, gpr, sizeof gpr);
  h = fnv_words(h, cp0, sizeof cp0);
  h = fnv_words(h, gte_r1, sizeof gte_r1);
  h = fnv_words(h, gte_r2, sizeof gte_r2);
  h = fnv_words(h, pak, sizeof pak);
  h = fnv_words(h, glbuf, sizeof glbuf);
  h = fnv_words(h, box, sizeof box);
  for (uint32_t v : {HI, LO, pc0, oc, na, nb, nc, nstp, saute, cacamode, dma1, dma2, r3r, pad_init,
                     debug_flag, uint32_t{screen_mode}})
    h = fnv_words(h, &v, sizeof v);
  for (int32_t v :
       {gp0mode, cp,     cpnum,     c2g_x,        c2g_y,        c2g_w,        c2g_h,        c2g_c,  clip_x,
        clip_y,  clip_w, clip_h,    int32_t{oxi}, int32_t{oyi}, int32_t{oxf}, int32_t{oyf}, ofs_x,  ofs_y,
        tp_x,    tp_y,   tp_pal,    tx_pal,       width,        height,       dofs_x,       dofs_y, V_Count,
        pad_buf, ncyc,   ncyc_user, force_pal,    notextures,   anti_alias})
    h = fnv_words(h, &v, sizeof v);
  return h;
}

// The started program run on to each of the frame counts (rising) in turn:
// the machine's hash at each.
inline std::vector<uint64_t> hashes_at_frames(const std::vector<int> &frames) {
  std::vector<uint64_t> hashes;
  int done = 0;
  for (int f : frames) {
    demo_frames(f - done);
    done = f;
    hashes.push_back(machine_hash());
  }
  return hashes;
}
