// The off-screen GL context over glbuf (VRAM) and its start state.
#include "drawing/drawing.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/asan.h"
#ifdef TIXA_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include "drawing/vram.h"
#include "driver/quit.h"
#include "driver/state.h"

static OSMesaContext osmc;

// What the primitives may find: they switch on what they use and off again.
static void start_state() {
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_NOTEQUAL, 0.0);
  glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  glScissor(0, 0, VRAM_W, VRAM_H);
}

void initglstuff() {
  if (osmc) return;
  // No thread of Mesa's own: rendering on this thread is much faster for the
  // small synchronised work done here. Unless asked for (tixa keeps shaders
  // in the user's cache directory) there is no shader cache either, so that
  // a process using the context (the tests) stays single-threaded and a
  // forked child can exit.
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
#ifdef TIXA_ASAN
  __lsan::ScopedDisabler lives_until_exit;  // the context is never destroyed: not leaks
#endif
  osmc = OSMesaCreateContext(GL_RGBA, nullptr);
  if (!osmc || !OSMesaMakeCurrent(osmc, glbuf, GL_UNSIGNED_BYTE, VRAM_W, VRAM_H)) {
    fprintf(stderr,
            "# Tixa # Could not make the OpenGL context over VRAM (OSMesa; out of memory?): the run ends\n");
    quit(QUIT_HOST);
  }
  OSMesaPixelStore(OSMESA_Y_UP, 1);  // buffer row 0 is GL row 0
  start_state();
  vram_attach();
  const char *shortcuts = getenv("TIXA_GL_SHORTCUTS");
  if (shortcuts && !strcmp(shortcuts, "0")) vram_read_all(false);
}

// An empty drawing area (bottom-right above or left of top-left) draws nothing.
void set_scissor(int x, int y, int w, int h) { glScissor(x, y, std::max(w, 0), std::max(h, 0)); }

void drawing_reset() {
  if (osmc) start_state();
  vram_reset();
}

void drawing_state(StateIO &s) {
  GLint box[4] = {0, 0, VRAM_W, VRAM_H};  // without a context: the start box
  if (osmc && s.mode == StateIO::save) glGetIntegerv(GL_SCISSOR_BOX, box);
  s.value(box[0], "scissor x", 0, VRAM_W - 1);
  s.value(box[1], "scissor y", 0, VRAM_W - 1);  // the drawing area's corners reach 1023
  s.value(box[2], "scissor width", 0, VRAM_W);
  s.value(box[3], "scissor height", 0, VRAM_W);
  if (osmc && s.loading()) glScissor(box[0], box[1], box[2], box[3]);
}
