// GL context over glbuf (VRAM) and frame presentation.
#include "drawing/drawing.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include "driver/machine.h"

static OSMesaContext osmc;

void initglstuff() {
  osmc = OSMesaCreateContext(GL_RGBA, nullptr);
  OSMesaMakeCurrent(osmc, glbuf, GL_UNSIGNED_BYTE, 1024, 512);
  OSMesaPixelStore(OSMESA_Y_UP, 1);  // buffer row 0 is GL row 0
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_NOTEQUAL, 0.0);
  glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  glScissor(0, 0, 1024, 512);
}

void redrawframe() {
  if (screen_mode == 0xff) return;  // no window yet
}
