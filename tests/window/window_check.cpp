// Checks what the window tests produce against the picture that show.c
// uploads (pattern.h), and plays the window manager's part.
//
//   window_check xwd FILE DX DY W H   the window's image (xwd -id) shows the
//                                     W x H area at VRAM (DX, DY)
//   window_check png FILE DX DY W H   a --screenshot file shows that area
//   window_check vram FILE            a --vram file holds the whole picture
//   window_check scaled FILE VRAM DX DY W H PW PH X Y
//                                     the window's image (xwd -id) shows
//                                     the W x H area at (DX, DY) of the --vram
//                                     file VRAM by the nearest pixel at PW x PH
//                                     from (X, Y), and black around it
//   window_check resize WINDOW W H    resizes the window (XResizeWindow), as a
//                                     user would through a window manager
//   window_check geometry WINDOW      prints the window's X Y W H on the root
//   window_check cover WINDOW         maps a window of this connection over it and
//                                     takes it away: WINDOW is exposed
//   window_check close WINDOW         asks the window to close (WM_DELETE_WINDOW)
//   window_check destroy WINDOW       destroys the window from this connection
//   window_check focus WINDOW         WINDOW has the keyboard focus
//   window_check key WINDOW press|release KEYSYM [press|release KEYSYM...]
//                                     presses or releases the keys one after the
//                                     other (XTEST: real key events, to whichever
//                                     window has the focus; the pointer is moved
//                                     off WINDOW first)
//   window_check hold KEYSYM MS       presses the key, holds it MS ms and
//                                     releases it; then the same on a window of
//                                     its own, which must see the server repeat it
//   window_check flood WINDOW N       gives WINDOW the focus and sends N key
//                                     events, presses and releases of the pad's
//                                     keys and others, every key released at the end
//
// The displayed area is linear in VRAM: a row that passes x = 1023 goes on at
// the start of the next line, and pixels past the last line are black.
// Exit status 0 when everything matches, 1 with the first differences otherwise.
#include <X11/XKBlib.h>
#include <X11/XWDFile.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include "pattern.h"
}

namespace {

struct Rgb {
  unsigned r, g, b;
};

// What VRAM holds at the pixel index l: the pattern through the 16-to-32-bit
// conversion (each 5-bit channel shifted up by 3), or black outside VRAM.
Rgb vram_at(long l) {
  if (l < 0 || l >= 1024L * 512) return {0, 0, 0};
  unsigned q = pattern_pixel(static_cast<unsigned>(l % 1024), static_cast<unsigned>(l / 1024));
  return {(q & 31) << 3, (q >> 5 & 31) << 3, (q >> 10 & 31) << 3};
}

long index_of(long dx, long dy, int c, int r) { return (dy + r) * 1024 + dx + c; }

std::string where(long dx, long dy, int c, int r) {
  long l = index_of(dx, dy, c, r);
  char text[80];
  if (l >= 1024L * 512)
    snprintf(text, sizeof text, "(%d, %d), past the end of VRAM", c, r);
  else
    snprintf(text, sizeof text, "(%d, %d), VRAM (%ld, %ld)", c, r, l % 1024, l / 1024);
  return text;
}

int report(int wrong, long total, const char *what) {
  if (wrong == 0) return 0;
  printf("%s: %d of %ld pixels differ\n", what, wrong, total);
  return 1;
}

[[noreturn]] void fail(const std::string &message) {
  printf("%s\n", message.c_str());
  exit(1);
}

uint32_t be32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | p[2] << 8 | p[3];
}

// ---- xwd ---------------------------------------------------------------------------

// A window's image as xwd wrote it, its pixels read at any depth.
struct Xwd {
  std::vector<uint8_t> d;
  uint32_t depth, width, height, byte_order, bpp, bpl, ncolors;
  size_t colors, pixels;  // offsets of the colormap and the pixels

  uint32_t raw(uint32_t c, uint32_t r) const {
    const uint8_t *p = &d[pixels + static_cast<size_t>(r) * bpl + static_cast<size_t>(c) * (bpp / 8)];
    uint32_t v = 0;
    for (uint32_t k = 0; k < bpp / 8; k++)
      v |= static_cast<uint32_t>(p[byte_order == LSBFirst ? k : bpp / 8 - 1 - k]) << (8 * k);
    return v;
  }
  // the image pixel each depth gives for a VRAM colour
  uint32_t expected(Rgb c) const {
    switch (depth) {
      case 24: return c.r << 16 | c.g << 8 | c.b;
      case 16: return (c.r >> 3) << 11 | (c.g >> 3) << 6 | c.b >> 3;
      case 15: return (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3;
      case 30: return c.r << 22 | c.g << 12 | c.b << 2;
      case 8: return (c.r + c.g + c.b) / 3;
      default: fail("unexpected depth " + std::to_string(depth));
    }
  }
  // At depth 8, the colormap: pixel value i is grey i (the server keeps 8
  // bits a channel). The number of wrong entries.
  int check_colormap() const {
    if (depth != 8) return 0;
    int wrong = 0;
    for (uint32_t i = 0; i < ncolors; i++) {
      const uint8_t *e = &d[colors + i * sz_XWDColor];
      uint32_t pixel = be32(e);
      unsigned red = e[4], green = e[6], blue = e[8];  // high bytes of the 16-bit channels
      if ((red != pixel || green != pixel || blue != pixel) && wrong++ < 3)
        printf("colormap entry %u: expected grey %u, got %u %u %u\n", pixel, pixel, red, green, blue);
    }
    if (ncolors < 256) printf("colormap has %u entries, expected 256\n", ncolors), wrong++;
    return wrong;
  }
};

Xwd read_xwd(const char *file) {
  std::ifstream in(file, std::ios::binary);
  Xwd x;
  x.d.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (x.d.size() < sz_XWDheader) fail(std::string(file) + ": not an xwd file");
  uint32_t hd[25];
  for (int i = 0; i < 25; i++) hd[i] = be32(&x.d[4 * i]);  // the header is written big-endian
  if (hd[1] != XWD_FILE_VERSION || hd[2] != ZPixmap) fail(std::string(file) + ": not a ZPixmap xwd file");
  x.depth = hd[3], x.width = hd[4], x.height = hd[5], x.byte_order = hd[7];
  x.bpp = hd[11], x.bpl = hd[12], x.ncolors = hd[19];
  x.colors = hd[0];
  x.pixels = x.colors + static_cast<size_t>(x.ncolors) * sz_XWDColor;
  if (x.d.size() < x.pixels + static_cast<size_t>(x.bpl) * x.height) fail(std::string(file) + ": truncated");
  if (x.bpp != 8 && x.bpp != 16 && x.bpp != 32)
    fail("unexpected " + std::to_string(x.bpp) + " bits per pixel");
  return x;
}

int check_xwd(const char *file, long dx, long dy, int w, int h) {
  const Xwd x = read_xwd(file);
  if (x.width != static_cast<uint32_t>(w) || x.height != static_cast<uint32_t>(h))
    fail("window image is " + std::to_string(x.width) + "x" + std::to_string(x.height) + ", expected " +
         std::to_string(w) + "x" + std::to_string(h));
  int wrong = x.check_colormap();
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) {
      uint32_t want = x.expected(vram_at(index_of(dx, dy, c, r))), got = x.raw(c, r);
      if (got != want && wrong++ < 5)
        printf("window pixel %s: expected %#x, got %#x (depth %u)\n", where(dx, dy, c, r).c_str(), want, got,
               x.depth);
    }
  return report(wrong, static_cast<long>(w) * h, "window image");
}

// ---- png ---------------------------------------------------------------------------

std::vector<uint8_t> read_png(const char *file, int w, int h) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file)) fail(std::string(file) + ": " + image.message);
  if (image.width != static_cast<png_uint_32>(w) || image.height != static_cast<png_uint_32>(h))
    fail(std::string(file) + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
         ", expected " + std::to_string(w) + "x" + std::to_string(h));
  if (image.format != PNG_FORMAT_RGB) fail(std::string(file) + ": expected an 8-bit RGB picture");
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    fail(std::string(file) + ": " + image.message);
  return rgb;
}

int check_png(const char *file, long dx, long dy, int w, int h) {
  std::vector<uint8_t> rgb = read_png(file, w, h);
  int wrong = 0;
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) {
      Rgb want = vram_at(index_of(dx, dy, c, r));
      const uint8_t *p = &rgb[3 * (static_cast<size_t>(r) * w + c)];
      if ((p[0] != want.r || p[1] != want.g || p[2] != want.b) && wrong++ < 5)
        printf("%s pixel %s: expected %02x%02x%02x, got %02x%02x%02x\n", file, where(dx, dy, c, r).c_str(),
               want.r, want.g, want.b, p[0], p[1], p[2]);
    }
  return report(wrong, static_cast<long>(w) * h, file);
}

// ---- a scaled picture -------------------------------------------------------------

int check_scaled(char **a) {
  const long dx = atol(a[2]), dy = atol(a[3]);
  const int w = atoi(a[4]), h = atoi(a[5]), pw = atoi(a[6]), ph = atoi(a[7]), ox = atoi(a[8]),
            oy = atoi(a[9]);
  const std::vector<uint8_t> vram = read_png(a[1], 1024, 512);
  const Xwd x = read_xwd(a[0]);
  int wrong = x.check_colormap();
  for (uint32_t y = 0; y < x.height; y++)
    for (uint32_t c = 0; c < x.width; c++) {
      const long px = static_cast<long>(c) - ox, py = static_cast<long>(y) - oy;
      const bool inside = px >= 0 && px < pw && py >= 0 && py < ph;
      Rgb want{0, 0, 0};  // the border, and past the end of VRAM
      if (inside) {
        const long l = index_of(dx, dy, static_cast<int>(px * w / pw), static_cast<int>(py * h / ph));
        if (l < 1024L * 512) {
          const uint8_t *v = &vram[3 * static_cast<size_t>(l)];
          want = Rgb{v[0], v[1], v[2]};
        }
      }
      const uint32_t e = x.expected(want), got = x.raw(c, y);
      if (got != e && wrong++ < 5)
        printf("window pixel (%u, %u): expected %#x, got %#x (%s, depth %u)\n", c, y, e, got,
               inside ? "picture" : "border", x.depth);
    }
  return report(wrong, static_cast<long>(x.width) * x.height, "window image");
}

// ---- window manager --------------------------------------------------------------

Display *open_display() {
  Display *d = XOpenDisplay(nullptr);
  if (!d) fail("cannot open the display");
  return d;
}

Window window_of(const char *id) { return strtoul(id, nullptr, 0); }

int close_window(const char *id) {
  Display *d = open_display();
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window_of(id);
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, ev.xclient.window, False, NoEventMask, &ev);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int destroy_window(const char *id) {
  Display *d = open_display();
  XDestroyWindow(d, window_of(id));
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int resize_window(const char *id, int w, int h) {
  Display *d = open_display();
  XResizeWindow(d, window_of(id), static_cast<unsigned>(w), static_cast<unsigned>(h));
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int geometry(const char *id) {
  Display *d = open_display();
  Window root, child;
  int x, y;
  unsigned w, h, bw, depth;
  if (!XGetGeometry(d, window_of(id), &root, &x, &y, &w, &h, &bw, &depth))
    fail(std::string("no window ") + id);
  XTranslateCoordinates(d, window_of(id), root, 0, 0, &x, &y, &child);
  printf("%d %d %u %u\n", x, y, w, h);
  XCloseDisplay(d);
  return 0;
}

int cover(const char *id) {
  Display *d = open_display();
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, window_of(id), &wa)) fail(std::string("no window ") + id);
  XSetWindowAttributes sa{};
  sa.override_redirect = True;
  sa.background_pixel = WhitePixel(d, DefaultScreen(d));
  Window w =
      XCreateWindow(d, wa.root, wa.x, wa.y, static_cast<unsigned>(wa.width), static_cast<unsigned>(wa.height),
                    0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &sa);
  XSelectInput(d, w, ExposureMask);
  XMapRaised(d, w);
  XEvent ev;
  XWindowEvent(d, w, ExposureMask, &ev);
  XDestroyWindow(d, w);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int has_focus(const char *id) {
  Display *d = open_display();
  Window focus;
  int revert;
  XGetInputFocus(d, &focus, &revert);
  XCloseDisplay(d);
  if (focus == window_of(id)) return 0;
  printf("the keyboard focus is on %#lx, not on the window %s\n", focus, id);
  return 1;
}

// A display with the test extension, and the key code of a keysym's name.
Display *xtest_display() {
  Display *d = open_display();
  int event, error, major, minor;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) fail("the X server has no XTEST extension");
  return d;
}

KeyCode code_of(Display *d, const char *name) {
  KeySym sym = XStringToKeysym(name);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (!code) fail(std::string("no key for the keysym ") + name);
  return code;
}

int keys(const char *id, int n, char **how_name) {
  Display *d = xtest_display();
  Window w = window_of(id);
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, w, &wa)) fail(std::string("no window ") + id);
  // the far corner of the screen: a key cannot reach the window by the pointer
  XWarpPointer(d, None, wa.root, 0, 0, 0, 0, WidthOfScreen(wa.screen) - 1, HeightOfScreen(wa.screen) - 1);
  for (int i = 0; i + 1 < n; i += 2) {
    std::string how = how_name[i];
    if (how != "press" && how != "release") fail("press or release expected, not " + how);
    XTestFakeKeyEvent(d, code_of(d, how_name[i + 1]), how == "press", CurrentTime);
  }
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

void hold_key(Display *d, KeyCode code, int ms) {
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XSync(d, False);
  usleep(static_cast<useconds_t>(ms) * 1000);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XSync(d, False);
}

// The hold on whichever window has the focus, then on a window of this
// connection, which counts the presses: at least 3 show that the server
// repeats a key held that long, so that the first hold tested something.
int hold(const char *name, int ms) {
  Display *d = xtest_display();
  KeyCode code = code_of(d, name);
  hold_key(d, code, ms);

  Bool marked = False;
  XkbSetDetectableAutoRepeat(d, True, &marked);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 64, 0, 0, 0);
  XSelectInput(d, w, KeyPressMask | KeyReleaseMask | ExposureMask);
  XMapRaised(d, w);
  XEvent ev;
  XWindowEvent(d, w, ExposureMask, &ev);  // mapped: it may take the focus
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  hold_key(d, code, ms);
  int presses = 0, releases = 0;
  while (XCheckWindowEvent(d, w, KeyPressMask | KeyReleaseMask, &ev))
    (ev.type == KeyPress ? presses : releases)++;
  XCloseDisplay(d);
  if (marked && presses >= 3 && releases == 1) return 0;
  printf(
      "a key held %d ms on a window of the test: %d presses, %d releases (repeats %s); "
      "expected the server to repeat it\n",
      ms, presses, releases, marked ? "marked" : "not marked");
  return 3;
}

int flood(const char *id, long n) {
  Display *d = xtest_display();
  static const char *const names[] = {"x", "Left", "space", "a", "Up", "s", "Return", "z", "1", "Down"};
  const int k = sizeof names / sizeof names[0];
  KeyCode codes[k];
  for (int i = 0; i < k; i++) codes[i] = code_of(d, names[i]);
  XSetInputFocus(d, window_of(id), RevertToPointerRoot, CurrentTime);
  bool down[k] = {};
  for (long i = 0; i < n; i++) {
    // a walk over the keys that holds several at a time: press i, release i - 3
    int p = static_cast<int>(i / 2 % k), r = (p + k - 3) % k, c = i % 2 ? r : p;
    down[c] = !down[c];
    XTestFakeKeyEvent(d, codes[c], down[c], CurrentTime);
    if (i % 1024 == 0) XSync(d, False);
  }
  for (int c = 0; c < k; c++)
    if (down[c]) XTestFakeKeyEvent(d, codes[c], False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if ((cmd == "xwd" || cmd == "png") && argc == 7) {
    long dx = atol(argv[3]), dy = atol(argv[4]);
    int w = atoi(argv[5]), h = atoi(argv[6]);
    return cmd == "xwd" ? check_xwd(argv[2], dx, dy, w, h) : check_png(argv[2], dx, dy, w, h);
  }
  if (cmd == "vram" && argc == 3) return check_png(argv[2], 0, 0, 1024, 512);
  if (cmd == "scaled" && argc == 12) return check_scaled(argv + 2);
  if (cmd == "resize" && argc == 5) return resize_window(argv[2], atoi(argv[3]), atoi(argv[4]));
  if (cmd == "geometry" && argc == 3) return geometry(argv[2]);
  if (cmd == "cover" && argc == 3) return cover(argv[2]);
  if (cmd == "close" && argc == 3) return close_window(argv[2]);
  if (cmd == "destroy" && argc == 3) return destroy_window(argv[2]);
  if (cmd == "focus" && argc == 3) return has_focus(argv[2]);
  if (cmd == "key" && argc >= 5 && argc % 2 == 1) return keys(argv[2], argc - 3, argv + 3);
  if (cmd == "hold" && argc == 4) return hold(argv[2], atoi(argv[3]));
  if (cmd == "flood" && argc == 4) return flood(argv[2], atol(argv[3]));
  fprintf(stderr,
          "usage: window_check xwd|png FILE DX DY W H | vram FILE | scaled FILE VRAM DX DY W H PW PH X Y | "
          "resize WINDOW W H | geometry WINDOW | close|destroy|focus WINDOW | key WINDOW "
          "press|release KEYSYM... | hold KEYSYM MS | flood WINDOW N\n");
  return 2;
}
