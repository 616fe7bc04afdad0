// The X11 window: the display area of glbuf converted to the screen's format
// once per frame, the title with the frame rate, pacing, the key events that
// the pad takes, and the close and destroy events that end the run, looked at
// within long frames too (stop_poll). On a local server with MIT-SHM the
// frame image lives in a shared memory segment that the server reads
// (XShmPutImage); otherwise, or with TIXA_NO_SHM=1, its pixels go through the
// connection (XPutImage). The picture is scaled by the nearest pixel on its
// way into the image (whole factors unless --smooth or --aspect ask for
// others), centred in the window on its black background; the hotkeys leave
// the key events here for hotkey_hook, F11 and Tab handled here.
#include "drawing/window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "drawing/display.h"
#include "drawing/vram.h"
#include "driver/machine.h"
#include "driver/quit.h"
#include "gpu/gpu.h"
#include "peripherals/controller.h"
#include "peripherals/pad.h"

Display *Dsp;
Window Wnd;
void (*hotkey_hook)(hotkey k, int slot);

namespace {

int Scr;
GC gc;                        // the screen's default GC
XImage *ximage;               // the converted frame; its data is XBuf
uint8_t *XBuf;                // rows of ximage->bytes_per_line bytes: malloc'd, or the shared segment
XShmSegmentInfo shm;          // the segment XBuf is in while shared is set
bool shared;                  // ximage is an MIT-SHM image, attached by the server
int completion_event = -1;    // the response type of the server's "done reading" (ShmCompletion)
int puts_pending;             // XShmPutImage requests whose completion has not come: the server may read XBuf
bool attaching;               // XShmAttach's error, if any, is still to come
unsigned long attach_serial;  // its request's sequence number
bool attach_refused;          // the server answered XShmAttach with an error (a remote display)
bool presented;               // ximage holds a frame that was put into the window
bool window_gone;             // another client destroyed the window
Atom wm_protocols, wm_delete;
bool told_no_display;  // the no-display line is printed once
bool told_depth;
bool told_no_repeat_marks;
bool told_no_shm;
long long last_poll;  // CLOCK_MONOTONIC_COARSE ns of stop_poll's last look at the connection

int nf;                    // frames since the last title update, 0-19
long init_sec, init_usec;  // time of day of the last title update

int fps_option = -1;
timespec last_frame;  // when the previous presented frame was due

// ---- how the picture fills the window ----
window_view view;
int pic_w, pic_h;                   // the picture at 1x: the mode's size, or with --aspect its 4:3 picture
int win_w, win_h;                   // the window's size as last configured
int shown_x, shown_y;               // where the scaled picture (ximage's size) lies in the window
std::vector<int> col_src, row_src;  // per image column and row: the display area's column and row
bool identity_cols;                 // col_src[c] == c
int col_k;                          // col_src[c] == c / col_k; 0 when the factor is not whole
bool relayout;                      // the window's size changed: laid out again before the next put
int expect_w, expect_h;             // the size last asked for: another one came from the user or the WM
bool user_sized;                    // the user resized the window: later modes keep its size
int user_w, user_h;
bool fullscreen_on;                          // kept across mode changes
int normal_x, normal_y, normal_w, normal_h;  // the geometry fullscreen leaves (no window manager)
bool fast_forward;                           // Tab is held: no pacing
bool hot_down[256];                          // per key code: a hotkey is down; repeats are dropped
KeySym hot_sym;                              // the hotkey press just taken
bool hot_shift;
Atom net_wm_state, net_wm_state_fullscreen;
constexpr int FIT_MARGIN = 64;  // --scale=fit without a window manager's work area: the screen less this
constexpr int WM_FRAME = 32;    // within a work area: room for the window manager's frame

// How a buffer pixel (R, G, B bytes, alpha ignored) becomes an image pixel.
enum class Conv {
  none,   // a visual we cannot fill: the window stays black
  rgb32,  // R << 16 | G << 8 | B in 32 bits
  bgr24,  // bytes B, G, R
  rgb16,  // (R >> 3) << 11 | (G >> 3) << 6 | B >> 3; bit 5 stays 0
  rgb15,  // (R >> 3) << 10 | (G >> 3) << 5 | B >> 3
  grey8,  // (R + G + B) / 3, an index into the grey colormap
  masks,  // any other true-colour layout, from the visual's masks
};
Conv conv;
struct Channel {
  int shift, bits;
};
Channel channels[3];  // red, green, blue for Conv::masks

// ---- X errors: reported, never fatal --------------------------------------------

int on_x_error(Display *d, XErrorEvent *e) {
  static int told;
  // the server cannot attach our segment (another host, or another IPC namespace): no shared image
  if (attaching && static_cast<uint32_t>(e->serial) == static_cast<uint32_t>(attach_serial)) {
    attach_refused = true;
    return 0;
  }
  if (e->resourceid == Wnd && (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    window_gone = true;  // destroyed by another client: the run ends as for a close
    return 0;
  }
  if (told++ < 3) {
    char text[128];
    XGetErrorText(d, e->error_code, text, sizeof text);
    printf("# Tixa # X error: %s (request %d)\n", text, e->request_code);
  }
  return 0;
}

int on_x_io_error(Display *) {
  Dsp = nullptr;  // nothing more may be sent on it
  stop_poll = nullptr;
  printf("# Tixa # Lost the connection to the X display\n");
  quit(QUIT_HOST);
}

// ---- window ------------------------------------------------------------------------

// ICCCM: a window manager owns the selection WM_S<screen>.
bool window_manager_runs() {
  char name[16];
  snprintf(name, sizeof name, "WM_S%d", Scr);
  return XGetSelectionOwner(Dsp, XInternAtom(Dsp, name, False)) != None;
}

int bits_of(unsigned long mask) { return __builtin_popcountl(mask); }
int shift_of(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

// True-colour layouts with a conversion of their own; others go by the masks.
struct Layout {
  int bpp;
  unsigned long red, green, blue;
  Conv conv;
};
const Layout layouts[] = {
    {32, 0xff0000, 0x00ff00, 0x0000ff, Conv::rgb32},  // depth 24 on most servers
    {24, 0xff0000, 0x00ff00, 0x0000ff, Conv::bgr24},
    {16, 0x00f800, 0x0007e0, 0x00001f, Conv::rgb16},
    {16, 0x007c00, 0x0003e0, 0x00001f, Conv::rgb15},
};

void choose_conversion(const Visual *vis, int depth) {
  const int bpp = ximage->bits_per_pixel;
  const unsigned long m[3] = {vis->red_mask, vis->green_mask, vis->blue_mask};
  conv = Conv::none;
  if (vis->c_class == TrueColor || vis->c_class == DirectColor) {
    if (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) conv = Conv::masks;
    for (const Layout &l : layouts)
      if (l.bpp == bpp && l.red == m[0] && l.green == m[1] && l.blue == m[2]) conv = l.conv;
    for (int i = 0; i < 3; i++) channels[i] = Channel{shift_of(m[i]), bits_of(m[i])};
  } else if ((vis->c_class == PseudoColor || vis->c_class == GrayScale) && depth == 8 && bpp == 8) {
    conv = Conv::grey8;
  }
  if (conv == Conv::none)
    printf("# Tixa # This screen's visual (class %d, depth %d) is not supported: the window stays black\n",
           vis->c_class, depth);
  if (!told_depth && colordepth != depth && colordepth != bpp) {
    told_depth = true;
    printf("# Tixa # -X %d does not fit this screen (depth %d, %d bits per pixel): using its own format\n",
           colordepth, depth, bpp);
  }
}

// Pixel values are grey levels: entry i is grey i << 8.
void grey_colormap(Visual *vis) {
  Colormap cmap = XCreateColormap(Dsp, Wnd, vis, AllocAll);
  XSetWindowColormap(Dsp, Wnd, cmap);
  XColor colors[256];
  for (int i = 0; i < 256; i++) {
    colors[i].pixel = static_cast<unsigned long>(i);
    colors[i].red = colors[i].green = colors[i].blue = static_cast<unsigned short>(i << 8);
    colors[i].flags = DoRed | DoGreen | DoBlue;
  }
  XStoreColors(Dsp, cmap, colors, 256);
}

// ---- frame ------------------------------------------------------------------------

void set_title(const char *text) { XStoreName(Dsp, Wnd, text); }

void update_title() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  double elapsed =
      static_cast<double>(tv.tv_usec - init_usec) / 1000000.0 + static_cast<double>(tv.tv_sec - init_sec);
  float fps = elapsed > 0 ? static_cast<float>(20.0 / elapsed) : 0.0f;
  init_sec = tv.tv_sec;
  init_usec = tv.tv_usec;
  char title[80];
  snprintf(title, sizeof title, "Tixa -- %ux%u -- %.1f FPS", static_cast<unsigned>(width),
           static_cast<unsigned>(height), static_cast<double>(fps));
  set_title(title);
}

// The display rectangle is linear in glbuf: a row that passes x = 1023 goes
// on at the start of the next VRAM line; past the last line it is black.
template <int K, class Store>
void repeat_columns(uint8_t *row, const uint32_t *src, Store store) {
  for (int c = 0; c < width; c++)
    for (int k = 0; k < K; k++) store(row, K * c + k, src[c]);
}

// Scaled on the way: image pixel (x, y) shows column col_src[x] of row
// row_src[y]; an image row that shows the same row as the one above is a
// copy of it.
template <class Store>
void convert(Store store) {
  const int iw = ximage->width, ih = ximage->height, bpl = ximage->bytes_per_line;
  const size_t row_bytes = static_cast<size_t>(iw) * static_cast<size_t>(ximage->bits_per_pixel) / 8;
  for (int y = 0; y < ih; y++) {
    uint8_t *row = XBuf + static_cast<long>(y) * bpl;
    const int r = row_src[y];
    if (y > 0 && row_src[y - 1] == r) {
      memcpy(row, row - bpl, row_bytes);
      continue;
    }
    long l0 = (static_cast<long>(dofs_y) + r) * VRAM_W + dofs_x;
    // columns [c0, c1) lie inside glbuf
    int c0 = static_cast<int>(std::clamp<long>(-l0, 0, width));
    int c1 = static_cast<int>(std::clamp<long>(VRAM_W * VRAM_H - l0, c0, width));
    if (identity_cols) {
      int c = 0;
      for (; c < c0; c++) store(row, c, 0u);
      for (; c < c1; c++) store(row, c, glbuf[l0 + c]);
      for (; c < width; c++) store(row, c, 0u);
    } else if (c0 == 0 && c1 == width && col_k > 0) {  // a whole factor: each pixel col_k times
      const uint32_t *src = &glbuf[l0];
      switch (col_k) {  // the common factors unrolled: one conversion, k stores
        case 2: repeat_columns<2>(row, src, store); break;
        case 3: repeat_columns<3>(row, src, store); break;
        case 4: repeat_columns<4>(row, src, store); break;
        default:
          for (int c = 0, x = 0; c < width; c++)
            for (int k = 0; k < col_k; k++) store(row, x++, src[c]);
      }
    } else if (c0 == 0 && c1 == width) {
      for (int x = 0; x < iw; x++) store(row, x, glbuf[l0 + col_src[x]]);
    } else {
      for (int x = 0; x < iw; x++) {
        const int c = col_src[x];
        store(row, x, c >= c0 && c < c1 ? glbuf[l0 + c] : 0u);
      }
    }
  }
}

inline uint32_t red(uint32_t p) { return p & 0xff; }
inline uint32_t green(uint32_t p) { return p >> 8 & 0xff; }
inline uint32_t blue(uint32_t p) { return p >> 16 & 0xff; }

uint32_t by_masks(uint32_t p) {
  const uint32_t c[3] = {red(p), green(p), blue(p)};
  uint32_t v = 0;
  for (int i = 0; i < 3; i++) {
    int bits = channels[i].bits;
    uint32_t x = bits <= 8 ? c[i] >> (8 - bits) : c[i] << (bits - 8);
    v |= x << channels[i].shift;
  }
  return v;
}

void convert_frame() {
  switch (conv) {
    case Conv::rgb32:
      convert([](uint8_t *row, int c, uint32_t p) {
        reinterpret_cast<uint32_t *>(row)[c] = red(p) << 16 | green(p) << 8 | blue(p);
      });
      break;
    case Conv::bgr24:
      convert([](uint8_t *row, int c, uint32_t p) {
        row[3 * c] = static_cast<uint8_t>(blue(p));
        row[3 * c + 1] = static_cast<uint8_t>(green(p));
        row[3 * c + 2] = static_cast<uint8_t>(red(p));
      });
      break;
    case Conv::rgb16:
      convert([](uint8_t *row, int c, uint32_t p) {
        reinterpret_cast<uint16_t *>(row)[c] =
            static_cast<uint16_t>((red(p) >> 3) << 11 | (green(p) >> 3) << 6 | blue(p) >> 3);
      });
      break;
    case Conv::rgb15:
      convert([](uint8_t *row, int c, uint32_t p) {
        reinterpret_cast<uint16_t *>(row)[c] =
            static_cast<uint16_t>((red(p) >> 3) << 10 | (green(p) >> 3) << 5 | blue(p) >> 3);
      });
      break;
    case Conv::grey8:
      convert([](uint8_t *row, int c, uint32_t p) {
        row[c] = static_cast<uint8_t>((red(p) + green(p) + blue(p)) / 3);
      });
      break;
    case Conv::masks:
      switch (ximage->bits_per_pixel) {
        case 8:
          convert([](uint8_t *row, int c, uint32_t p) { row[c] = static_cast<uint8_t>(by_masks(p)); });
          break;
        case 16:
          convert([](uint8_t *row, int c, uint32_t p) {
            reinterpret_cast<uint16_t *>(row)[c] = static_cast<uint16_t>(by_masks(p));
          });
          break;
        case 24:
          convert([](uint8_t *row, int c, uint32_t p) {
            uint32_t v = by_masks(p);
            for (int k = 0; k < 3; k++) row[3 * c + k] = static_cast<uint8_t>(v >> (8 * k));
          });
          break;
        default:
          convert(
              [](uint8_t *row, int c, uint32_t p) { reinterpret_cast<uint32_t *>(row)[c] = by_masks(p); });
          break;
      }
      break;
    case Conv::none: break;
  }
}

void put_frame() {
  const unsigned w = static_cast<unsigned>(ximage->width), h = static_cast<unsigned>(ximage->height);
  if (shared) {
    XShmPutImage(Dsp, Wnd, gc, ximage, 0, 0, shown_x, shown_y, w, h,
                 True);  // a completion event when it has read XBuf
    puts_pending++;
  } else {
    XPutImage(Dsp, Wnd, gc, ximage, 0, 0, shown_x, shown_y, w, h);  // the pixels are copied into the request
  }
}

// ---- keys waiting for the pad ----------------------------------------------------

// Key events leave the connection at every look at it for this buffer,
// which the pad reads: a program that never reads the pad grows neither the
// connection's queue nor the work of a frame.
struct KeyEvent {
  uint16_t keysym;  // the low 16 bits of the key's first keysym
  uint8_t code;     // the X key code
  bool press;
};
constexpr int KEYS_MAX = 256;  // more than there are key codes: a collapse always makes room
KeyEvent key_ring[KEYS_MAX];
int key_first, key_count;  // the oldest event and how many wait
int key_ready;             // how many of them came in before the last frame's end: the pad's share
bool key_down[256];        // per key code: down once the pad has taken every waiting event
uint16_t key_sym[256];     // per key code: the keysym of its last press

KeyEvent &key_at(int i) { return key_ring[(key_first + i) % KEYS_MAX]; }

// A full buffer keeps the last event of each key, in their order: the pad
// ends in the state the whole sequence leaves, and no released key stays down.
void collapse_keys() {
  int last[256];
  std::fill(std::begin(last), std::end(last), -1);
  for (int i = 0; i < key_count; i++) last[key_at(i).code] = i;
  KeyEvent kept[KEYS_MAX];
  int n = 0, ready = 0;
  for (int i = 0; i < key_count; i++) {
    if (last[key_at(i).code] != i) continue;
    kept[n++] = key_at(i);
    if (i < key_ready) ready++;
  }
  std::copy(kept, kept + n, key_ring);
  key_first = 0;
  key_count = n;
  key_ready = ready;
}

// With detectable auto-repeat a held key sends more presses and no release
// between them: a press of a key that is down is a repeat and is dropped, as
// is a release of a key that is up.
void queue_key(uint8_t code, uint16_t keysym, bool press) {
  if (key_down[code] == press) return;
  key_down[code] = press;
  if (press) key_sym[code] = keysym;
  if (key_count == KEYS_MAX) collapse_keys();
  key_at(key_count++) = KeyEvent{keysym, code, press};
}

// The keyboard went to another window, which gets the releases: release here.
void release_keys() {
  for (int c = 0; c < 256; c++)
    if (key_down[c]) queue_key(static_cast<uint8_t>(c), key_sym[c], false);
}

void forget_keys() {
  key_first = key_count = key_ready = 0;
  memset(key_down, 0, sizeof key_down);
}

// ---- the picture's size and place ---------------------------------------------------

// The picture at 1x. With --aspect, whole factors per axis (1 or 2) bring
// the mode nearest to 4:3 (320x480 becomes 640x480); a picture still more
// than 1% off (256x240, 368x240, 512x480) is made 4:3 by its width.
void picture_size(int w, int h) {
  pic_w = w;
  pic_h = h;
  if (!view.aspect) return;
  double best = HUGE_VAL;
  for (int ky = 1; ky <= 2; ky++)
    for (int kx = 1; kx <= 2; kx++) {
      double e = std::fabs(std::log(static_cast<double>(w * kx) / (h * ky) * 3.0 / 4.0));
      if (e < best - 1e-9) {
        best = e;
        pic_w = w * kx;
        pic_h = h * ky;
      }
    }
  if (std::fabs(pic_w * 3.0 / (pic_h * 4.0) - 1.0) > 0.01) pic_w = (pic_h * 4 + 1) / 3;
}

int screen_w() { return WidthOfScreen(ScreenOfDisplay(Dsp, Scr)); }
int screen_h() { return HeightOfScreen(ScreenOfDisplay(Dsp, Scr)); }

// A window manager's property of the root window: up to n 32-bit items
// (longs, as Xlib gives them); how many came.
int root_property(const char *name, Atom type, long *items, int n) {
  Atom got;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  int k = 0;
  if (XGetWindowProperty(Dsp, RootWindow(Dsp, Scr), XInternAtom(Dsp, name, False), 0, n, False, type, &got,
                         &format, &count, &after, &data) == Success &&
      data && got == type && format == 32) {
    k = static_cast<int>(std::min<unsigned long>(count, static_cast<unsigned long>(n)));
    std::copy_n(reinterpret_cast<const long *>(data), k, items);
  }
  if (data) XFree(data);
  return k;
}

// --scale=fit: the largest whole factor at which the window fits the window
// manager's work area (_NET_WORKAREA) less room for its frame, or else the
// screen less a margin.
int window_scale() {
  if (view.scale > 0) return view.scale;
  int aw = screen_w() - FIT_MARGIN, ah = screen_h() - FIT_MARGIN;
  long area[4];
  if (window_manager_runs() && root_property("_NET_WORKAREA", XA_CARDINAL, area, 4) == 4) {
    aw = static_cast<int>(area[2]) - WM_FRAME;
    ah = static_cast<int>(area[3]) - WM_FRAME;
  }
  return std::clamp(std::min(aw / pic_w, ah / pic_h), 1, 16);
}

// The largest picture that fits a ww x wh window: a whole multiple of the
// picture, or with --smooth (or in a window smaller than the picture) any
// size of its shape; centred, the borders the window's black background.
void lay_out(int ww, int wh, int *iw, int *ih) {
  int k = std::min(ww / pic_w, wh / pic_h);
  int w = pic_w * k, h = pic_h * k;
  if (view.smooth || k < 1) {
    double f = std::min(static_cast<double>(ww) / pic_w, static_cast<double>(wh) / pic_h);
    w = std::clamp(static_cast<int>(std::lround(pic_w * f)), 1, std::max(ww, 1));
    h = std::clamp(static_cast<int>(std::lround(pic_h * f)), 1, std::max(wh, 1));
  }
  shown_x = (ww - w) / 2;
  shown_y = (wh - h) / 2;
  col_src.resize(static_cast<size_t>(w));
  row_src.resize(static_cast<size_t>(h));
  for (int x = 0; x < w; x++)
    col_src[static_cast<size_t>(x)] = static_cast<int>(static_cast<long>(x) * width / w);
  for (int y = 0; y < h; y++)
    row_src[static_cast<size_t>(y)] = static_cast<int>(static_cast<long>(y) * height / h);
  identity_cols = w == width;
  col_k = w % width == 0 ? w / width : 0;
  *iw = w;
  *ih = h;
}

// ---- fullscreen ------------------------------------------------------------------------

// A window manager that offers EWMH's fullscreen state.
bool wm_fullscreen() {
  if (!window_manager_runs()) return false;
  long atoms[256];
  int n = root_property("_NET_SUPPORTED", XA_ATOM, atoms, 256);
  return std::find(atoms, atoms + n, static_cast<long>(net_wm_state_fullscreen)) != atoms + n;
}

void ask_wm_fullscreen(bool on) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Wnd;
  e.xclient.message_type = net_wm_state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
  e.xclient.data.l[1] = static_cast<long>(net_wm_state_fullscreen);
  e.xclient.data.l[3] = 1;  // from an application
  XSendEvent(Dsp, RootWindow(Dsp, Scr), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// F11. Without a window manager: the screen's size at 0, 0, and back to
// the geometry it had.
void toggle_fullscreen() {
  fullscreen_on = !fullscreen_on;
  note("%s", fullscreen_on ? "fullscreen" : "windowed");
  if (wm_fullscreen()) {
    if (!fullscreen_on) expect_w = normal_w, expect_h = normal_h;
    ask_wm_fullscreen(fullscreen_on);
  } else if (fullscreen_on) {
    Window root;
    int x, y;
    unsigned w, h, bw, d;
    if (XGetGeometry(Dsp, Wnd, &root, &x, &y, &w, &h, &bw, &d)) {
      normal_x = x, normal_y = y;
      normal_w = static_cast<int>(w), normal_h = static_cast<int>(h);
    }
    XMoveResizeWindow(Dsp, Wnd, 0, 0, static_cast<unsigned>(screen_w()), static_cast<unsigned>(screen_h()));
    XRaiseWindow(Dsp, Wnd);
  } else {
    expect_w = normal_w, expect_h = normal_h;
    XMoveResizeWindow(Dsp, Wnd, normal_x, normal_y, static_cast<unsigned>(normal_w),
                      static_cast<unsigned>(normal_h));
  }
  XFlush(Dsp);
}

// ---- hotkeys -----------------------------------------------------------------------------

bool is_hotkey(KeySym k) {
  switch (k) {
    case XK_Escape:
    case XK_p:
    case XK_Pause:
    case XK_n:
    case XK_Tab:
    case XK_F12:
    case XK_F11:
    case XK_F1:
    case XK_F2:
    case XK_F3:
    case XK_F4: return true;
  }
  return false;
}

// A hotkey that the user's key file binds to a button plays it too; the
// default bindings have none of them.
bool pad_binds(KeySym k) {
  for (const Binding &b : pad_bindings().keys)
    if (b.input == (k & 0xffff)) return true;
  return false;
}

void run_hotkey(KeySym k, bool shift) {
  if (k == XK_Tab) {
    fast_forward = true;
    note("fast-forward");
    return;
  }
  if (k == XK_F11) return toggle_fullscreen();
  if (!hotkey_hook) return;
  switch (k) {
    case XK_Escape: return hotkey_hook(hotkey::quit, 0);
    case XK_p:
    case XK_Pause: return hotkey_hook(hotkey::pause, 0);
    case XK_n: return hotkey_hook(hotkey::advance, 0);
    case XK_F12: return hotkey_hook(hotkey::screenshot, 0);
    default:
      return hotkey_hook(shift ? hotkey::save_state : hotkey::load_state, static_cast<int>(k - XK_F1) + 1);
  }
}

void end_fast_forward() {
  if (fast_forward) note("normal speed");
  fast_forward = false;
}

// ---- events ------------------------------------------------------------------------

constexpr int EVENTS_MAX = 4096;  // events taken in one look: a flood cannot hold up the machine

[[noreturn]] void window_closed() {
  stop_poll = nullptr;
  printf("# Tixa # Window closed\n");
  quit(QUIT_DONE);
}

// Takes what the server sent, without waiting: key events into the pad's
// buffer; closing from the window manager or destroying the window from
// another client ends the run; losing the focus releases the keys that are
// down. True when part of the window was exposed.
//
// The events are read through XCB, which owns the connection's event queue:
// each look reads at most a few kilobytes from the socket beyond what it
// takes, so a flood of events waits in the server, not here (Xlib's own
// queue would read all that has come before handing over the first).
enum class Took { nothing, exposed, closed, hotkey };

Took take_event(const xcb_generic_event_t *ev) {
  if ((ev->response_type & 0x7f) == completion_event) {  // the server has read the shared image
    if (puts_pending > 0) puts_pending--;
    return Took::nothing;
  }
  switch (ev->response_type & 0x7f) {
    case 0: {  // the error of a request without a reply: the queue's owner gets those
      const auto *e = reinterpret_cast<const xcb_generic_error_t *>(ev);
      XErrorEvent x{};
      x.type = 0;
      x.display = Dsp;
      x.resourceid = e->resource_id;
      x.serial = e->full_sequence;
      x.error_code = e->error_code;
      x.request_code = e->major_code;
      x.minor_code = static_cast<unsigned char>(e->minor_code);
      on_x_error(Dsp, &x);
      return Took::nothing;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      const auto *k = reinterpret_cast<const xcb_key_press_event_t *>(ev);
      XKeyEvent x{};
      x.type = KeyPress;
      x.display = Dsp;
      x.keycode = k->detail;
      x.state = k->state;
      const KeySym sym = XLookupKeysym(&x, 0);
      const bool press = (ev->response_type & 0x7f) == XCB_KEY_PRESS;
      if (is_hotkey(sym)) {  // not for the pad; a press that repeats is dropped
        if (pad_binds(sym)) queue_key(k->detail, static_cast<uint16_t>(sym & 0xffff), press);
        const bool repeat = press && hot_down[k->detail];
        hot_down[k->detail] = press;
        if (!press && sym == XK_Tab) end_fast_forward();
        if (!press || repeat) return Took::nothing;
        hot_sym = sym;
        hot_shift = k->state & ShiftMask;
        return Took::hotkey;
      }
      queue_key(k->detail, static_cast<uint16_t>(sym & 0xffff), press);
      return Took::nothing;
    }
    case XCB_MAPPING_NOTIFY: {  // the keyboard's keysyms changed: Xlib's copy is renewed
      const auto *m = reinterpret_cast<const xcb_mapping_notify_event_t *>(ev);
      XMappingEvent x{};
      x.type = MappingNotify;
      x.display = Dsp;
      x.request = m->request;
      x.first_keycode = m->first_keycode;
      x.count = m->count;
      XRefreshKeyboardMapping(&x);
      return Took::nothing;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(ev);
      bool close = m->type == wm_protocols && m->format == 32 && m->data.data32[0] == wm_delete;
      return close ? Took::closed : Took::nothing;
    }
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t *>(ev)->window != Wnd) return Took::nothing;
      window_gone = true;  // nothing more is sent to it
      return Took::closed;
    case XCB_EXPOSE: return Took::exposed;
    case XCB_CONFIGURE_NOTIFY: {
      const auto *c = reinterpret_cast<const xcb_configure_notify_event_t *>(ev);
      if (c->window != Wnd || (c->width == win_w && c->height == win_h)) return Took::nothing;
      win_w = c->width;
      win_h = c->height;
      if (!fullscreen_on && (win_w != expect_w || win_h != expect_h)) {
        user_sized = true;  // by the user or the window manager: later modes keep it
        user_w = win_w;
        user_h = win_h;
      }
      relayout = true;
      return Took::exposed;
    }
    case XCB_FOCUS_OUT:
      if (reinterpret_cast<const xcb_focus_out_event_t *>(ev)->detail != XCB_NOTIFY_DETAIL_POINTER) {
        release_keys();
        memset(hot_down, 0, sizeof hot_down);
        end_fast_forward();
      }
      return Took::nothing;
  }
  return Took::nothing;
}

// Up to EVENTS_MAX events; stop_at_expose: the first exposure ends the look.
// The event is freed before a close ends the run.
Took take_some(bool stop_at_expose) {
  xcb_connection_t *c = XGetXCBConnection(Dsp);
  Took seen = Took::nothing;
  for (int n = 0; n < EVENTS_MAX; n++) {
    xcb_generic_event_t *ev = xcb_poll_for_event(c);  // reads the socket once when none is queued
    if (!ev) break;
    Took t = take_event(ev);
    free(ev);
    if (t == Took::closed) window_closed();
    if (t == Took::hotkey) run_hotkey(hot_sym, hot_shift);
    if (t == Took::exposed) {
      seen = t;
      if (stop_at_expose) break;
    }
  }
  if (xcb_connection_has_error(c)) on_x_io_error(Dsp);
  if (window_gone) window_closed();  // told by an X error on the window
  return seen;
}

bool take_events() { return take_some(false) == Took::exposed; }

// Before XBuf is written again: the server is done with every put of the
// shared image. A frame's emulation is long enough for the completion events
// to have come, taken at its end or here without waiting; if one has not,
// a round trip makes sure: the server has done every earlier request when it
// answers, and a put that failed with an error sends no completion at all.
void wait_for_puts() {
  if (puts_pending == 0) return;
  take_some(false);
  if (puts_pending == 0) return;
  XSync(Dsp, False);
  take_some(false);  // the completions that came before the answer
  puts_pending = 0;
}

long long ns_of(const timespec &t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

constexpr long long POLL_NS = 5000000;  // stop_poll reads the connection at most every 5 ms

// From the stop points, within a frame: the window can be closed, and an
// exposure gets the last frame again. Keys come in for the next frame.
void poll_window() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);  // no system call
  long long t = ns_of(now);
  if (t - last_poll < POLL_NS) return;
  last_poll = t;
  if (take_events() && presented && !relayout) {  // a new layout waits for the frame's end
    put_frame();
    XFlush(Dsp);
  }
}

// Waits until the next frame is due; a frame late by more than a period
// starts the rhythm again instead of hurrying to catch up.
void pace() {
  int fps = fps_option >= 0 ? fps_option : (force_pal && (screen_mode & 0x08)) ? 50 : 60;
  if (fps <= 0 || fast_forward) {
    clock_gettime(CLOCK_MONOTONIC, &last_frame);  // the rhythm starts again after a fast-forward
    return;
  }
  long long period = 1000000000LL / fps;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long due = ns_of(last_frame) + period, t = ns_of(now);
  if (due <= t) {
    last_frame =
        t - due > period ? now : timespec{static_cast<time_t>(due / 1000000000LL), due % 1000000000LL};
    return;
  }
  last_frame = timespec{static_cast<time_t>(due / 1000000000LL), due % 1000000000LL};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &last_frame, nullptr);  // a signal cuts it short
}

// The first Expose, waited for at most 2 s and not past a stop request; true
// when it came (the window is viewable). Other events meanwhile are taken as
// at a frame's end.
bool wait_first_expose() {
  timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  XFlush(Dsp);  // the window's requests, mapping it among them
  for (;;) {
    if (take_some(true) == Took::exposed) return true;
    if (stop_requested) return false;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (ms >= 2000) return false;
    pollfd p = {ConnectionNumber(Dsp), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min(2000 - ms, 50L)));
  }
}

// ---- the frame image -----------------------------------------------------------------

// A server on this host, over a Unix socket: it can attach our segments.
bool local_connection() {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  return getsockname(ConnectionNumber(Dsp), reinterpret_cast<sockaddr *>(&a), &n) == 0 &&
         a.ss_family == AF_UNIX;
}

bool shm_allowed() {
  const char *no = getenv("TIXA_NO_SHM");
  return !(no && *no && strcmp(no, "0") != 0);
}

// Why a local server offering MIT-SHM gets no shared image, once.
void tell_no_shm(const char *why) {
  if (!told_no_shm) note("no shared memory image (%s): frames go through the X connection", why);
  told_no_shm = true;
}

// The image in a segment of its own, attached by the server; nullptr, with
// nothing left behind, when the server cannot have it. The segment is marked
// for removal as soon as the attach is known: it goes when both sides have
// detached it, also when the process dies.
XImage *shared_image(Visual *vis, int depth, int w, int h) {
  if (!shm_allowed() || !local_connection() || ImageByteOrder(Dsp) != LSBFirst || !XShmQueryExtension(Dsp))
    return nullptr;
  XImage *img = XShmCreateImage(Dsp, vis, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                                static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!img) return nullptr;
  shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * h, IPC_CREAT | 0600);
  if (shm.shmid < 0) {
    tell_no_shm(strerror(errno));
    XDestroyImage(img);
    return nullptr;
  }
  shm.shmaddr = static_cast<char *>(shmat(shm.shmid, nullptr, 0));
  if (shm.shmaddr == reinterpret_cast<char *>(-1)) {
    tell_no_shm(strerror(errno));
    shmctl(shm.shmid, IPC_RMID, nullptr);
    XDestroyImage(img);
    return nullptr;
  }
  shm.readOnly = True;
  // The attach's error, as the errors of other requests without a reply,
  // comes through the event queue, which XCB owns (take_event): the
  // round trip brings it in, and on_x_error knows it by its serial.
  attaching = true;
  attach_refused = false;
  attach_serial = NextRequest(Dsp);
  const bool sent = XShmAttach(Dsp, &shm);
  XSync(Dsp, False);
  take_some(false);
  attaching = false;
  shmctl(shm.shmid, IPC_RMID, nullptr);
  if (!sent || attach_refused) {
    if (!sent) tell_no_shm("XShmAttach failed");  // a refusal is a remote display's: quietly
    shmdt(shm.shmaddr);
    XDestroyImage(img);
    return nullptr;
  }
  img->data = shm.shmaddr;
  completion_event = XShmGetEventBase(Dsp) + ShmCompletion;
  return img;
}

void free_image() {
  if (!ximage) return;
  if (shared) {
    shmdt(shm.shmaddr);
    ximage->data = nullptr;  // not malloc'd
  }
  XDestroyImage(ximage);  // frees XBuf too when it is malloc'd
  ximage = nullptr;
  XBuf = nullptr;
  shared = false;
  puts_pending = 0;
  completion_event = -1;
}

// The frame image, w x h pixels of the window's depth: shared with the
// server when it can be, else malloc'd; false, with nothing left, when there
// is no memory for it.
bool make_image(int w, int h) {
  const int depth = DefaultDepth(Dsp, Scr);
  Visual *vis = DefaultVisual(Dsp, Scr);
  // the image has the window's depth; its own row length and pixel size decide the buffer
  ximage = shared_image(vis, depth, w, h);
  shared = ximage != nullptr;
  if (shared) {
    XBuf = reinterpret_cast<uint8_t *>(ximage->data);  // zeros, as a new segment is
  } else {
    ximage = XCreateImage(Dsp, vis, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    XBuf =
        ximage ? static_cast<uint8_t *>(calloc(static_cast<size_t>(ximage->bytes_per_line) * h, 1)) : nullptr;
    if (!XBuf) {
      printf("# Tixa # No memory for a %dx%d frame image: frames are not shown\n", w, h);
      if (ximage) XDestroyImage(ximage);
      ximage = nullptr;
      return false;
    }
    ximage->data = reinterpret_cast<char *>(XBuf);
  }
  ximage->byte_order = LSBFirst;  // pixels are stored as host words (a shared image: the server's order)
  return true;
}

// The server is done with the old image before it goes.
void drop_image() {
  if (!ximage) return;
  wait_for_puts();
  if (shared) {
    XShmDetach(Dsp, &shm);
    XSync(Dsp, False);
  }
  free_image();
}

// After the window's size changed: the picture laid out again, in an image
// of its new size, the old picture wiped from the borders.
void apply_layout() {
  relayout = false;
  int iw, ih;
  lay_out(win_w, win_h, &iw, &ih);
  if (!ximage || ximage->width != iw || ximage->height != ih) {
    drop_image();
    if (!make_image(iw, ih)) return;
  }
  XClearWindow(Dsp, Wnd);
  presented = false;
}

// The frame in VRAM, converted and put.
void show_frame() {
  if (!ximage) return;
  sync_display_area();
  wait_for_puts();
  convert_frame();
  put_frame();
  presented = true;
  XFlush(Dsp);
}

}  // namespace

void openXwindow(int w, int h) {
  Dsp = XOpenDisplay(nullptr);
  if (!Dsp) {
    if (!told_no_display) printf("# Tixa # No display: running without a window\n");
    told_no_display = true;
    return;
  }
  XSetEventQueueOwner(Dsp, XCBOwnsEventQueue);  // before any request: see take_events
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_x_io_error);
  Bool marked = False;  // for this connection: repeats of a held key come without releases
  XkbSetDetectableAutoRepeat(Dsp, True, &marked);
  if (!marked && !told_no_repeat_marks) {
    told_no_repeat_marks = true;
    fprintf(stderr, "# Tixa # The X server cannot mark key repeats: a held key repeats on the pad\n");
  }
  Scr = DefaultScreen(Dsp);
  gc = DefaultGC(Dsp, Scr);
  net_wm_state = XInternAtom(Dsp, "_NET_WM_STATE", False);
  net_wm_state_fullscreen = XInternAtom(Dsp, "_NET_WM_STATE_FULLSCREEN", False);
  // the mode's picture times the scale, or the size the user gave an earlier window
  picture_size(w, h);
  const int k = window_scale();
  normal_w = user_sized ? user_w : pic_w * k;
  normal_h = user_sized ? user_h : pic_h * k;
  const bool by_wm = fullscreen_on && wm_fullscreen();
  win_w = fullscreen_on && !by_wm ? screen_w() : normal_w;
  win_h = fullscreen_on && !by_wm ? screen_h() : normal_h;
  expect_w = win_w;
  expect_h = win_h;
  Wnd = XCreateSimpleWindow(Dsp, RootWindow(Dsp, Scr), 0, 0, static_cast<unsigned>(win_w),
                            static_cast<unsigned>(win_h), 0, WhitePixel(Dsp, Scr), BlackPixel(Dsp, Scr));
  if (by_wm)  // mapped fullscreen
    XChangeProperty(Dsp, Wnd, net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&net_wm_state_fullscreen), 1);

  XWMHints *wm = XAllocWMHints();
  wm->flags = InputHint;
  wm->input = True;
  XSetWMHints(Dsp, Wnd, wm);
  XFree(wm);
  XSizeHints *size = XAllocSizeHints();  // resizable, down to the picture at 1x
  size->flags = PSize | PMinSize;
  size->width = normal_w;
  size->height = normal_h;
  size->min_width = size->base_width = pic_w;
  size->min_height = size->base_height = pic_h;
  XSetWMNormalHints(Dsp, Wnd, size);
  XFree(size);
  XClassHint *hint = XAllocClassHint();
  hint->res_name = const_cast<char *>("tixa");
  hint->res_class = const_cast<char *>("Tixa");
  XSetClassHint(Dsp, Wnd, hint);
  XFree(hint);
  char title[40];
  snprintf(title, sizeof title, "Tixa -- %ux%u --", static_cast<unsigned>(w), static_cast<unsigned>(h));
  set_title(title);
  wm_protocols = XInternAtom(Dsp, "WM_PROTOCOLS", False);
  wm_delete = XInternAtom(Dsp, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(Dsp, Wnd, &wm_delete, 1);  // closing sends a message instead of killing the connection

  XSelectInput(Dsp, Wnd,
               KeyPressMask | KeyReleaseMask | ExposureMask | FocusChangeMask | StructureNotifyMask);
  XMapRaised(Dsp, Wnd);
  XClearWindow(Dsp, Wnd);
  // without a window manager nobody else gives the window the keyboard
  if (wait_first_expose() && !window_manager_runs()) XSetInputFocus(Dsp, Wnd, RevertToParent, CurrentTime);
  last_poll = 0;
  stop_poll = poll_window;
  controller_open();  // the pad is played from now on

  const int depth = DefaultDepth(Dsp, Scr);
  if (colordepth == 0) colordepth = depth;
  int iw, ih;
  lay_out(win_w, win_h, &iw, &ih);
  if (!make_image(iw, ih)) return;
  choose_conversion(DefaultVisual(Dsp, Scr), depth);
  if (conv == Conv::grey8) grey_colormap(DefaultVisual(Dsp, Scr));
}

void closescreen() {
  if (!Dsp) return;
  stop_poll = nullptr;
  if (shared) XShmDetach(Dsp, &shm);
  if (!window_gone) XDestroyWindow(Dsp, Wnd);
  XCloseDisplay(Dsp);  // the server has the detach before the connection ends
  Dsp = nullptr;
  free_image();
  presented = window_gone = relayout = false;
  forget_keys();
  memset(hot_down, 0, sizeof hot_down);
}

void redrawframe() {
  if (screen_mode == 0xff) return;  // no display mode yet
  if (!Dsp) return;                 // no window: frames are not presented
  take_events();                    // an exposure needs nothing more: the whole frame is put below
  key_ready = key_count;            // what came in during this frame is for the next
  controller_poll();
  if (relayout) apply_layout();
  if (!ximage) return;
  if (nf == 20) nf = 0;
  if (nf == 0) update_title();
  nf++;
  show_frame();
  pace();
}

// The part up to x = 1023 and, when the rows wrap, their continuation on the
// next lines; nothing past the last line.
void sync_display_area() {
  if (dofs_x < 0 || dofs_x >= VRAM_W || dofs_y < 0) return vram_cpu_read(0, 0, VRAM_W, VRAM_H);
  if (dofs_y >= VRAM_H) return;
  int x = dofs_x, y = dofs_y, w0 = std::min(width, VRAM_W - x);
  vram_cpu_read(x, y, w0, std::min(height, VRAM_H - y));
  if (w0 < width) vram_cpu_read(0, y + 1, width - w0, std::min(height, VRAM_H - y - 1));
}

void set_frame_rate(int fps) { fps_option = fps; }

void set_window_view(const window_view &v) {
  view = v;
  view.scale = std::clamp(v.scale, 0, 16);
  fullscreen_on = v.fullscreen;
}

void window_wait(int ms) {
  if (!Dsp) {
    poll(nullptr, 0, ms);
    return;
  }
  bool exposed = take_events();  // what is queued already: the socket may have nothing more
  if (!exposed && !relayout) {
    XFlush(Dsp);
    pollfd p = {ConnectionNumber(Dsp), POLLIN, 0};
    poll(&p, 1, ms);  // a signal cuts it short
    exposed = take_events();
  }
  key_ready = key_count;  // the pad takes them when the machine runs again
  if (!Dsp) return;
  if (relayout) {
    apply_layout();
    show_frame();
  } else if (exposed && presented) {
    put_frame();
    XFlush(Dsp);
  }
}

int window_key(uint32_t *keysym) {
  if (key_ready == 0) return 0;  // the frame reads the connection, not every pad read
  const KeyEvent k = key_at(0);
  key_first = (key_first + 1) % KEYS_MAX;
  key_count--;
  key_ready--;
  *keysym = k.keysym;
  return k.press ? 1 : 2;
}

int32_t keysym_named(const char *name) {
  KeySym sym = XStringToKeysym(name);
  if (sym == NoSymbol) return -1;
  KeySym lower, upper;
  XConvertCase(sym, &lower, &upper);  // the window reports a key's first, unshifted keysym
  return lower > 0xffff ? -2 : static_cast<int32_t>(lower);
}

void finish_display() {
  if (Dsp) XSync(Dsp, False);
}

void window_reset() {
  closescreen();
  told_no_display = told_depth = told_no_repeat_marks = told_no_shm = false;
  nf = 0;
  init_sec = init_usec = 0;
  fps_option = -1;
  last_frame = timespec{};
  view = window_view{};
  user_sized = fullscreen_on = fast_forward = false;
  normal_x = normal_y = 0;
}
