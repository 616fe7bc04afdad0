// PNG pictures of the displayed area and of VRAM: 8-bit RGB from the red,
// green and blue bytes of glbuf (alpha, the mask bit, is left out).
#include "drawing/screenshot.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "drawing/vram.h"
#include "drawing/window.h"
#include "driver/machine.h"
#include "gpu/gpu.h"

namespace {

// rgb holds w x h pixels of 3 bytes, top row first. Returns an error text or nullptr.
const char *write_png(const char *path, int w, int h, const std::vector<uint8_t> &rgb) {
  FILE *f = fopen(path, "wb");
  if (!f) return "cannot create the file";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const char *error = nullptr;
  if (!info) {
    error = "out of memory";
  } else if (setjmp(png_jmpbuf(png))) {
    error = "write error";
  } else {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < h; r++) png_write_row(png, &rgb[static_cast<size_t>(r) * w * 3]);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  if (fclose(f) != 0 && !error) error = "write error";
  return error;
}

void put(std::vector<uint8_t> &rgb, size_t i, uint32_t p) {
  rgb[3 * i] = static_cast<uint8_t>(p);
  rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
  rgb[3 * i + 2] = static_cast<uint8_t>(p >> 16);
}

void save(const char *what, const char *path, int w, int h, const std::vector<uint8_t> &rgb) {
  printf("# Tixa # Writing %s %s...", what, path);
  const char *error = write_png(path, w, h, rgb);
  printf("%s\n", error ? error : "OK");
}

// The displayed area as RGB bytes, as the window shows it: linear in VRAM,
// black where nothing is read.
std::vector<uint8_t> displayed_rgb() {
  sync_display_area();
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int r = 0; r < height; r++) {
    long l0 = (static_cast<long>(dofs_y) + r) * VRAM_W + dofs_x;
    for (int c = 0; c < width; c++)
      if (l0 + c >= 0 && l0 + c < VRAM_W * VRAM_H)
        put(rgb, static_cast<size_t>(r) * width + c, glbuf[l0 + c]);
  }
  return rgb;
}

}  // namespace

void save_screenshot(const char *path) {
  if (screen_mode == 0xff || width <= 0 || height <= 0) {
    printf("# Tixa # No display mode was set: no screenshot written\n");
    return;
  }
  save("screenshot", path, width, height, displayed_rgb());
}

const char *write_screenshot(const char *path) {
  if (screen_mode == 0xff || width <= 0 || height <= 0) return "no display mode was set";
  return write_png(path, width, height, displayed_rgb());
}

void save_vram(const char *path) {
  vram_cpu_read(0, 0, VRAM_W, VRAM_H);
  std::vector<uint8_t> rgb(VRAM_W * VRAM_H * 3);
  for (long i = 0; i < VRAM_W * VRAM_H; i++) put(rgb, static_cast<size_t>(i), glbuf[i]);
  save("VRAM", path, VRAM_W, VRAM_H, rgb);
}
