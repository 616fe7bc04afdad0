// Time per stage of the GL side of drawing, for the benchmarks: built only
// with TIXA_GL_STAGES defined (bench/gl_stages_bench's copy of the raster);
// otherwise STAGE compiles to nothing.
#pragma once

#include <cstdint>

enum Stage : int {
  STAGE_OTHER,       // outside every stage below: the CPU, the GPU port, the rest
  STAGE_UPLOAD,      // glDrawPixels of rectangles the CPU wrote
  STAGE_READ_BACK,   // glReadPixels before the CPU reads
  STAGE_TEX_UPLOAD,  // glTexImage2D of textured polygons
  STAGE_TEX_BUILD,   // building texture images from VRAM
  STAGE_GL_PRIMS,    // GL immediate-mode calls of the primitives
  STAGE_SOFTWARE,    // fills and sprites drawn into glbuf
  STAGE_COUNT
};

#ifdef TIXA_GL_STAGES
#include <ctime>

inline uint64_t stage_clock() {  // nanoseconds of this thread's CPU time (Mesa draws on it)
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}
inline uint64_t stage_ns[STAGE_COUNT];     // time spent in each stage, its inner stages left out
inline uint64_t stage_calls[STAGE_COUNT];  // times each was entered
inline Stage stage_now = STAGE_OTHER;
inline uint64_t stage_since = stage_clock();

// Starts the count again from zero.
inline void stages_zero() {
  for (uint64_t &ns : stage_ns) ns = 0;
  for (uint64_t &n : stage_calls) n = 0;
  stage_since = stage_clock();
}
// Charges the time since the last change of stage to the stage in force.
inline void stages_settle() {
  uint64_t t = stage_clock();
  stage_ns[stage_now] += t - stage_since;
  stage_since = t;
}

// Charges the time from its start to its end to stage s, minus inner stages.
class StageTimer {
 public:
  explicit StageTimer(Stage s) : outer_(stage_now) {
    enter(s);
    stage_calls[s]++;
  }
  ~StageTimer() { enter(outer_); }
  StageTimer(const StageTimer &) = delete;
  StageTimer &operator=(const StageTimer &) = delete;

 private:
  static void enter(Stage s) {
    stages_settle();
    stage_now = s;
  }
  Stage outer_;
};
#define STAGE_CAT2(a, b) a##b
#define STAGE_CAT(a, b) STAGE_CAT2(a, b)
#define STAGE(s) StageTimer STAGE_CAT(stage_timer_, __LINE__)(s)
#else
#define STAGE(s) static_cast<void>(0)
#endif
