// The raster's entry points for a machine that draws nothing: linked instead
// of the GL context, the consistency unit and the primitives where a test
// needs only the CPU and memory (the differential CPU test). There is no GL
// image of VRAM, so glbuf is all there is; GP0 primitives are accepted and
// leave VRAM as it was.
#include <cstring>

#include "drawing/drawing.h"
#include "drawing/prims.h"
#include "drawing/vram.h"
#include "driver/state.h"

void initglstuff() {}
void set_scissor(int, int, int, int) {}
void drawing_reset() { vram_reset(); }
void drawing_state(StateIO &s) {
  int32_t box[4] = {0, 0, VRAM_W, VRAM_H};  // the start box: nothing here sets another
  for (int32_t &v : box) s.value(v);
}

void vram_cpu_read(int, int, int, int) {}
void vram_cpu_wrote(int, int, int, int) {}
void vram_read_all(bool) {}
void vram_before_gl() {}
void vram_gl_drew(int, int, int, int) {}
void vram_reset() { memset(glbuf, 0, sizeof glbuf); }
void vram_attach() {}
void vram_state(StateIO &s) { s.array(glbuf, sizeof glbuf, "glbuf"); }

void blockfill() {}
void fs_triangle() {}
void fs_quadrangle() {}
void fst_quadrangle(int, int) {}
void gs_triangle() {}
void gst_triangle() {}
void gs_quadrangle(int) {}
void gst_quadrangle() {}
void fs_line() {}
void gs_line(int) {}
void tile() {}
void sprite(int, int, int, int) {}
