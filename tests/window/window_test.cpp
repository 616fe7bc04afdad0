// The window itself, against the X server named by DISPLAY (with_xvfb.sh
// starts one per depth): display modes, the title, the conversion of glbuf
// to the screen's depth, the displayed area's wrap and end, the keyboard
// focus, the server's keyboard settings, key events and their buffer, the
// window manager's close request and another client's destroy, between
// frames and within one (stop_point), exposures, and the run without a display.
// Run once as it comes and once with TIXA_NO_SHM=1: the frame image shared
// with the server (MIT-SHM) and the one sent through the connection.

// clang-format off
#include "testing.h"  // first: Xlib defines macros (None, Bool) that GoogleTest uses as names
// clang-format on
#include "drawing/window.h"

#include <GL/gl.h>
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/display.h"
#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "driver/quit.h"
#include "gpu/gpu.h"

namespace {

// What a window manager sends when the user closes the window.
void send_close_request(Display *d) {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = Wnd;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, Wnd, False, NoEventMask, &ev);
}

// True when an event waits in the window's connection, read or not (those
// waiting are taken to see), but for the server's word that it has read a
// shared frame image (ShmCompletion), which the window takes before it
// writes the image again.
bool event_waits() {
  int opcode, first_event = -1, first_error;
  const int completion =
      XQueryExtension(Dsp, "MIT-SHM", &opcode, &first_event, &first_error) ? first_event + ShmCompletion : -1;
  bool waits = false;
  while (xcb_generic_event_t *ev = xcb_poll_for_event(XGetXCBConnection(Dsp))) {
    if ((ev->response_type & 0x7f) != completion) waits = true;
    free(ev);
  }
  return waits;
}

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

class Presentation : public Machine {
 protected:
  void SetUp() override {
    initglstuff();
    Machine::SetUp();
    set_frame_rate(0);  // no pacing: the tests present frames back to back
  }
  void TearDown() override { machine_reset(); }  // closes the window

  static std::string title() {
    char *name = nullptr;
    XFetchName(Dsp, Wnd, &name);
    std::string t = name ? name : "";
    if (name) XFree(name);
    return t;
  }

  static void size_of_window(unsigned *w, unsigned *h) {
    Window root;
    int x, y;
    unsigned border, depth;
    XGetGeometry(Dsp, Wnd, &root, &x, &y, w, h, &border, &depth);
  }

  // What the window shows at (x, y), as the screen's raw pixel value.
  static unsigned long shown(int x, int y) {
    XImage *img = XGetImage(Dsp, Wnd, x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return p;
  }

  static int depth() { return DefaultDepth(Dsp, DefaultScreen(Dsp)); }

  // The pixel the screen's depth gives for these colour bytes.
  static unsigned long screen_pixel(uint32_t r, uint32_t g, uint32_t b) {
    switch (depth()) {
      case 24: return r << 16 | g << 8 | b;
      case 16: return (r >> 3) << 11 | (g >> 3) << 6 | b >> 3;
      case 15: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
      case 30: return r << 22 | g << 12 | b << 2;  // 10 bits a channel, from the masks
      case 8: return (r + g + b) / 3;
    }
    ADD_FAILURE() << "no expectation for depth " << depth();
    return 0;
  }

  static void put(int x, int y, uint32_t p) {
    glbuf[y * 1024 + x] = p;
    vram_cpu_wrote(x, y, 1, 1);
  }
};

struct ModeCase {
  uint32_t mode;
  int pal;
  unsigned w, h;
};

// width from bits 0-1 (256, 320, 512, 640) or 368 with bit 6; 480 lines with
// bit 2; PAL's 256/512 only with -p and bit 3
const ModeCase mode_cases[] = {
    {0x00, 0, 256, 240}, {0x01, 0, 320, 240}, {0x02, 0, 512, 240}, {0x03, 0, 640, 240}, {0x25, 0, 320, 480},
    {0x07, 0, 640, 480}, {0x4a, 0, 368, 240}, {0x4a, 1, 368, 256}, {0x4f, 1, 368, 512}, {0x09, 1, 320, 256},
    {0x01, 1, 320, 240}, {0x0d, 0, 320, 480}, {0xb1, 0, 320, 240},
};

TEST_F(Presentation, ModeGivesTheWindowItsSizeAndTitle) {
  for (const ModeCase &m : mode_cases) {
    SCOPED_TRACE("mode " + hex(m.mode) + (m.pal ? " with -p" : ""));
    machine_reset();
    force_pal = m.pal;
    cacamode = 1;
    initscreen(m.mode);
    EXPECT_EQ(0u, cacamode) << "a display mode clears the CD-ROM stub's flag";
    EXPECT_EQ(m.w, static_cast<unsigned>(width));
    EXPECT_EQ(m.h, static_cast<unsigned>(height));
    EXPECT_EQ(m.mode, screen_mode);
    ASSERT_NE(nullptr, Dsp) << "no window opened";
    unsigned w = 0, h = 0;
    size_of_window(&w, &h);
    EXPECT_EQ(m.w, w) << "window width";
    EXPECT_EQ(m.h, h) << "window height";
    EXPECT_EQ("Tixa -- " + std::to_string(m.w) + "x" + std::to_string(m.h) + " --", title());
  }
}

TEST_F(Presentation, TheSameModeAgainKeepsTheWindow) {
  initscreen(0x01);
  ASSERT_NE(nullptr, Dsp);
  Window first = Wnd;
  XStoreName(Dsp, Wnd, "marker");  // a reopened window would have its own title
  initscreen(0x01);
  EXPECT_EQ(first, Wnd);
  EXPECT_EQ("marker", title()) << "the window was opened again";
  initscreen(0x25);
  EXPECT_EQ("Tixa -- 320x480 --", title()) << "a new mode opens a new window";
}

TEST_F(Presentation, TitleShowsTheFrameRateEveryTwentyFrames) {
  initscreen(0x01);
  redrawframe();
  // the first rate is measured from time 0, so it is near 0
  EXPECT_EQ("Tixa -- 320x240 -- 0.0 FPS", title());
  for (int i = 2; i <= 20; i++) redrawframe();
  EXPECT_EQ("Tixa -- 320x240 -- 0.0 FPS", title()) << "changed before the 21st frame";
  redrawframe();
  std::string t = title();
  double rate = 0;
  char tail[8] = "";
  EXPECT_EQ(2, sscanf(t.c_str(), "Tixa -- 320x240 -- %lf %7s", &rate, tail)) << t;
  EXPECT_STREQ("FPS", tail) << t;
  EXPECT_GT(rate, 0) << "20 quick frames show a rate above 0: " << t;
}

// R 0xFF, G 0x80, B 0x08 and friends, alpha (the mask bit) ignored.
TEST_F(Presentation, FramePixelsTakeTheScreensDepth) {
  // low bits set (as GL drawing leaves them): 0x04 in green must not reach bit 5 at depth 16
  const uint32_t colors[][3] = {{0xff, 0x80, 0x08}, {0, 0, 0},          {0xf8, 0xf8, 0xf8},
                                {0x08, 0x10, 0x18}, {0x84, 0x42, 0x21}, {0x21, 0x84, 0x42},
                                {0x07, 0x04, 0x07}, {0x0c, 0xfc, 0x0c}};
  const int n = sizeof colors / sizeof colors[0];
  const uint32_t alphas[3] = {0x00, 0x7f, 0xff};
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++)
      put(10 + i, 20 + k, rgba(colors[i][0], colors[i][1], colors[i][2], alphas[k]));
  dofs_x = 0;
  dofs_y = 0;
  initscreen(0x01);
  redrawframe();
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) {
      unsigned long want = screen_pixel(colors[i][0], colors[i][1], colors[i][2]),
                    got = shown(10 + i, 20 + k);
      EXPECT_EQ(want, got) << "colour " << colors[i][0] << "," << colors[i][1] << "," << colors[i][2]
                           << ", alpha " << alphas[k] << ", at depth " << depth();
    }
}

// Pixel value i is grey i (i << 8 in the colormap's 16-bit channels).
TEST_F(Presentation, EightBitScreensGetAGreyColormap) {
  initscreen(0x01);
  if (depth() != 8) GTEST_SKIP() << "for 8-bit screens";
  XWindowAttributes wa;
  XGetWindowAttributes(Dsp, Wnd, &wa);
  XColor colors[256];
  for (int i = 0; i < 256; i++) colors[i].pixel = static_cast<unsigned long>(i);
  XQueryColors(Dsp, wa.colormap, colors, 256);
  int wrong = 0;
  for (int i = 0; i < 256; i++) {  // the server keeps 8 bits of each channel
    const unsigned r = colors[i].red >> 8, g = colors[i].green >> 8, b = colors[i].blue >> 8;
    if ((r != static_cast<unsigned>(i) || g != r || b != r) && wrong++ < 3)
      ADD_FAILURE() << "entry " << i << ": expected grey " << i << ", got " << r << " " << g << " " << b;
  }
  EXPECT_EQ(0, wrong);
}

// R 0xFF, G 0x80, B 0x08 written out for each depth, not through screen_pixel().
TEST_F(Presentation, KnownPixelAtEachDepth) {
  put(0, 0, rgba(0xff, 0x80, 0x08, 0));
  initscreen(0x01);
  redrawframe();
  if (depth() != 24 && depth() != 16 && depth() != 8) GTEST_SKIP() << "no example for depth " << depth();
  unsigned long want = depth() == 24 ? 0xff8008ul : depth() == 16 ? (31u << 11 | 16u << 6 | 1u) : 0x82ul;
  EXPECT_EQ(want, shown(0, 0)) << "depth " << depth();
}

TEST_F(Presentation, DisplayedAreaWrapsToTheNextLineAndEndsBlack) {
  // column 1023 of line 510 is followed by column 0 of line 511; past line 511 is black
  const uint32_t a = rgba(0xf8, 0, 0, 0), b = rgba(0, 0xf8, 0, 0), c = rgba(0, 0, 0xf8, 0),
                 d = rgba(0xf8, 0xf8, 0, 0);
  put(1023, 510, a);
  put(0, 511, b);
  put(1023, 511, c);
  put(0, 0, d);  // where a wrap past the end would land
  put(1000, 511, d);
  dofs_x = 1000;
  dofs_y = 510;
  initscreen(0x01);
  redrawframe();
  EXPECT_EQ(screen_pixel(0xf8, 0, 0), shown(23, 0)) << "column 1023 of the first line";
  EXPECT_EQ(screen_pixel(0, 0xf8, 0), shown(24, 0)) << "the row goes on at column 0 of the next line";
  EXPECT_EQ(screen_pixel(0xf8, 0xf8, 0), shown(0, 1)) << "second row starts on line 511";
  EXPECT_EQ(screen_pixel(0, 0, 0xf8), shown(23, 1));
  EXPECT_EQ(0ul, shown(24, 1)) << "past the last line: black, not line 0";
  EXPECT_EQ(0ul, shown(0, 2)) << "rows past the last line: black";
  EXPECT_EQ(0ul, shown(319, 239));
}

TEST_F(Presentation, FrameShowsGlDrawing) {
  initscreen(0x01);
  vram_before_gl();
  glColor4ub(0xf8, 0x00, 0xf8, 0xff);
  glBegin(GL_QUADS);  // pixels (32..47, 16..31)
  glVertex2f(32 / 512.0f - 1, 16 / 256.0f - 1);
  glVertex2f(48 / 512.0f - 1, 16 / 256.0f - 1);
  glVertex2f(48 / 512.0f - 1, 32 / 256.0f - 1);
  glVertex2f(32 / 512.0f - 1, 32 / 256.0f - 1);
  glEnd();
  vram_gl_drew(32, 16, 16, 16);
  redrawframe();
  EXPECT_EQ(screen_pixel(0xf8, 0, 0xf8), shown(40, 20)) << "GL's drawing did not reach the window";
  EXPECT_EQ(0ul, shown(31, 20));
}

// What another client sees of the server's keyboard: auto-repeat, the keys
// that repeat, the click, the bell, the LEDs, the repeat delay and interval.
std::string keyboard_settings(Display *d) {
  XKeyboardState ks;
  XGetKeyboardControl(d, &ks);
  unsigned delay = 0, interval = 0;
  XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval);
  std::string text = "auto-repeat " + std::to_string(ks.global_auto_repeat) + ", click " +
                     std::to_string(ks.key_click_percent) + ", bell " + std::to_string(ks.bell_percent) +
                     " " + std::to_string(ks.bell_pitch) + " " + std::to_string(ks.bell_duration) +
                     ", LEDs " + std::to_string(ks.led_mask) + ", delay " + std::to_string(delay) +
                     ", interval " + std::to_string(interval) + ", keys ";
  for (char byte : ks.auto_repeats) text += hex(static_cast<uint8_t>(byte)).substr(8);
  return text;
}

TEST_F(Presentation, TheServersKeyboardSettingsAreLeftAlone) {
  for (bool repeat : {true, false}) {
    SCOPED_TRACE(repeat ? "auto-repeat on" : "auto-repeat off");
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, d);
    repeat ? XAutoRepeatOn(d) : XAutoRepeatOff(d);
    XSync(d, False);
    const std::string before = keyboard_settings(d);
    initscreen(0x01);
    XSync(Dsp, False);
    EXPECT_EQ(before, keyboard_settings(d)) << "while the window is open";
    initscreen(0x25);  // a new window on a new connection
    XSync(Dsp, False);
    EXPECT_EQ(before, keyboard_settings(d)) << "after a second window";
    finish_display();
    EXPECT_EQ(before, keyboard_settings(d)) << "at the end";
    machine_reset();
    EXPECT_EQ(before, keyboard_settings(d)) << "after the window closed";
    XAutoRepeatOn(d);
    XCloseDisplay(d);
  }
}

// ICCCM: a window manager owns WM_S<screen>; without one nobody else gives
// the window the keyboard, so it takes it.
TEST_F(Presentation, TheWindowTakesTheFocusWhenNoWindowManagerRuns) {
  for (bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "a window manager runs" : "no window manager");
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, d);
    Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    if (manager) XSetSelectionOwner(d, XInternAtom(d, "WM_S0", False), owner, CurrentTime);
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    initscreen(0x01);
    ASSERT_NE(nullptr, Dsp);
    XSync(Dsp, False);
    Window focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    if (manager)
      EXPECT_EQ(static_cast<Window>(PointerRoot), focus) << "the window manager gives the focus";
    else
      EXPECT_EQ(Wnd, focus) << "the window has the keyboard focus";
    machine_reset();
    XCloseDisplay(d);  // gives up the selection
  }
}

TEST_F(Presentation, KeyEventsAreTakenOneAtATime) {
  initscreen(0x01);
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(nullptr, d);
  auto send = [&](int type, KeySym sym) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xkey.type = type;
    ev.xkey.display = d;
    ev.xkey.window = Wnd;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.keycode = XKeysymToKeycode(d, sym);
    ev.xkey.same_screen = True;
    XSendEvent(d, Wnd, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
  };
  send(KeyPress, XK_x);
  send(KeyRelease, XK_x);
  send(KeyPress, XK_Left);
  XSync(d, False);
  XSync(Dsp, False);
  redrawframe();  // presenting a frame leaves key events alone
  uint32_t sym = 0;
  EXPECT_EQ(1, window_key(&sym));
  EXPECT_EQ(0x78u, sym);
  EXPECT_EQ(2, window_key(&sym));
  EXPECT_EQ(0x78u, sym);
  EXPECT_EQ(1, window_key(&sym));
  EXPECT_EQ(0xff51u, sym);
  EXPECT_EQ(0, window_key(&sym)) << "no more events";
  XCloseDisplay(d);
}

// A key event as "+0078" for a press of x, "-ff51" for a release of Left.
std::string event_name(bool press, uint32_t sym) {
  char text[8];
  snprintf(text, sizeof text, "%c%04x", press ? '+' : '-', sym & 0xffff);
  return text;
}

// Key events sent to the window by another client.
class Keys : public Presentation {
 protected:
  void SetUp() override {
    Presentation::SetUp();
    initscreen(0x01);
    ASSERT_NE(nullptr, Dsp);
    sender_ = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, sender_);
  }
  void TearDown() override {
    if (sender_) XCloseDisplay(sender_);
    Presentation::TearDown();
  }

  void send(bool press, KeySym sym) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xkey.type = press ? KeyPress : KeyRelease;
    ev.xkey.display = sender_;
    ev.xkey.window = Wnd;
    ev.xkey.root = DefaultRootWindow(sender_);
    ev.xkey.keycode = XKeysymToKeycode(sender_, sym);
    ev.xkey.same_screen = True;
    XSendEvent(sender_, Wnd, False, press ? KeyPressMask : KeyReleaseMask, &ev);
  }

  // What was sent is in the window's connection.
  void arrive() {
    XSync(sender_, False);
    XSync(Dsp, False);
  }

  // Every event the pad can take now (event_name).
  static std::vector<std::string> taken() {
    std::vector<std::string> events;
    uint32_t sym;
    for (int e; (e = window_key(&sym)) != 0;) events.push_back(event_name(e == 1, sym));
    return events;
  }

  Display *sender_ = nullptr;
};

struct Event {
  bool press;
  KeySym sym;
};

// n events turning keys over, several down at a time (each a real change:
// a press of a key that is up or a release of one that is down); x and Left
// end down, every other key up.
std::vector<Event> walk(int n) {
  const KeySym keys[] = {XK_x, XK_Left, XK_space, XK_a, XK_Up, XK_s, XK_Return, XK_z, XK_1, XK_Down};
  const int k = sizeof keys / sizeof keys[0];
  bool down[k] = {};
  std::vector<Event> events;
  for (int i = 0; i < n; i++) {
    int p = i / 2 % k, c = i % 2 ? (p + k - 3) % k : p;
    down[c] = !down[c];
    events.push_back({down[c], keys[c]});
  }
  for (int c = 0; c < k; c++)
    if (down[c] != (c < 2)) events.push_back({c < 2, keys[c]});
  return events;
}

// b goes down and the pad takes that; then come b's release, the walk over
// other keys and a press of c. A full buffer must not drop the release of b.
TEST_F(Keys, AFullBufferKeepsTheLastEventOfEachKeyInTheirOrder) {
  for (int n : {100, 248, 3000}) {  // 248: 256 events in all, a full buffer
    SCOPED_TRACE(std::to_string(n) + " events");
    machine_reset();  // every key up
    initscreen(0x01);
    send(true, XK_b);
    arrive();
    redrawframe();
    ASSERT_EQ(std::vector<std::string>{"+0062"}, taken());
    std::vector<Event> events = walk(n);
    events.insert(events.begin(), Event{false, XK_b});
    events.push_back(Event{true, XK_c});
    for (const Event &e : events) send(e.press, e.sym);
    arrive();
    redrawframe();
    const std::vector<std::string> got = taken();
    std::vector<std::string> sent;
    for (const Event &e : events) sent.push_back(event_name(e.press, static_cast<uint32_t>(e.sym)));
    if (n < 3000) {
      ASSERT_EQ(n == 248 ? 256u : 104u, sent.size());
      EXPECT_EQ(sent, got) << "all of them fit: each one, in order";
      continue;
    }
    EXPECT_LE(got.size(), 256u);
    // in the order they were sent, and the last one of each key among them
    size_t at = 0;
    for (const std::string &g : got) {
      while (at < sent.size() && sent[at] != g) at++;
      EXPECT_LT(at, sent.size()) << g << " out of order";
      at++;
    }
    std::map<std::string, std::string> last_sent, last_got;
    for (const std::string &e : sent) last_sent[e.substr(1)] = e;
    for (const std::string &e : got) last_got[e.substr(1)] = e;
    EXPECT_EQ(12u, last_sent.size());
    EXPECT_EQ(last_sent, last_got) << "each key ends as it was left: x, Left and c down, b and the others up";
  }
}

TEST_F(Keys, APressOfAKeyThatIsDownAndAReleaseOfOneThatIsUpAreDropped) {
  send(false, XK_x);  // up
  send(true, XK_x);
  send(true, XK_x);  // repeats of a held key
  send(true, XK_x);
  send(true, XK_Left);
  send(false, XK_x);
  send(false, XK_x);
  send(true, XK_x);
  arrive();
  redrawframe();
  EXPECT_EQ((std::vector<std::string>{"+0078", "+ff51", "-0078", "+0078"}), taken());
}

TEST_F(Keys, EventsTakenWithinAFrameWaitForItsEnd) {
  send(true, XK_x);
  arrive();
  usleep(20000);  // past the stop points' interval
  stop_point();
  EXPECT_FALSE(event_waits()) << "the stop point took the event from the connection";
  EXPECT_TRUE(taken().empty()) << "an event of this frame is for the next";
  send(false, XK_x);
  arrive();
  redrawframe();
  EXPECT_EQ((std::vector<std::string>{"+0078", "-0078"}), taken());
}

TEST_F(Presentation, CloseRequestEndsTheRunWithStatusZero) {
  EXPECT_QUITS(
      {
        initscreen(0x01);
        Display *d = XOpenDisplay(nullptr);
        XEvent ev;
        memset(&ev, 0, sizeof ev);  // a key event nobody reads comes first
        ev.xkey.type = KeyPress;
        ev.xkey.window = Wnd;
        ev.xkey.keycode = XKeysymToKeycode(d, XK_space);
        XSendEvent(d, Wnd, False, KeyPressMask, &ev);
        XSync(d, False);
        XSync(Dsp, False);
        redrawframe();
        send_close_request(d);
        XCloseDisplay(d);  // flushes the request
        XSync(Dsp, False);
        redrawframe();
        printf("still running\n");
      },
      QUIT_DONE, exactly("# Tixa # Window closed\n"));
}

// The window manager's close request or another client's XDestroyWindow (as
// xdotool windowclose does), seen at the frame's end or at a stop point
// within the frame: the run ends with status 0 and the close message alone,
// even when a request went to the destroyed window before the news came.
TEST_F(Presentation, CloseOrDestroyEndsTheRunAtAFramesEndOrWithinAFrame) {
  for (bool destroy : {false, true})
    for (bool within : {false, true}) {
      SCOPED_TRACE(std::string(destroy ? "destroyed" : "closed") +
                   (within ? " within a frame" : " at its end"));
      EXPECT_QUITS(
          {
            initscreen(0x01);
            redrawframe();
            Display *d = XOpenDisplay(nullptr);
            if (destroy) {
              XDestroyWindow(d, Wnd);
            } else {
              send_close_request(d);
            }
            XCloseDisplay(d);              // flushes the request
            XStoreName(Dsp, Wnd, "late");  // after a destroy, an X error
            XSync(Dsp, False);
            if (within) {
              usleep(20000);  // past the stop points' interval
              stop_point();
            } else {
              redrawframe();
            }
            printf("still running\n");
          },
          QUIT_DONE, exactly("# Tixa # Window closed\n"));
    }
}

// Another client's window over ours and away again: within a long frame the
// exposed part gets the last presented frame again.
TEST_F(Presentation, AnExposureWithinAFrameGetsTheLastFrameAgain) {
  put(10, 10, rgba(0xf8, 0x80, 0x08, 0));
  initscreen(0x01);
  redrawframe();
  ASSERT_EQ(screen_pixel(0xf8, 0x80, 0x08), shown(10, 10));
  Display *d = XOpenDisplay(nullptr);
  Window cover = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 64, 0, 0, WhitePixel(d, 0));
  XSelectInput(d, cover, ExposureMask);
  XMapRaised(d, cover);
  XEvent ev;
  XWindowEvent(d, cover, ExposureMask, &ev);  // mapped over ours
  XUnmapWindow(d, cover);
  XSync(d, False);
  XSync(Dsp, False);
  ASSERT_EQ(0ul, shown(10, 10)) << "the server cleared the exposed part to the background (no backing store)";
  usleep(20000);
  stop_point();
  XSync(Dsp, False);
  EXPECT_EQ(screen_pixel(0xf8, 0x80, 0x08), shown(10, 10)) << "the last frame put again";
  EXPECT_FALSE(event_waits()) << "the stop point took the exposure";
  XCloseDisplay(d);
}

// What /proc/self says of this process: the sizes of the System V shared
// memory segments it has attached, and the bytes it has written so far (to
// the X connection among others).
std::vector<long> attached_segments() {
  std::ifstream maps("/proc/self/maps");
  std::vector<long> sizes;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(" /SYSV") == std::string::npos) continue;
    unsigned long from = 0, to = 0;
    char dash;
    std::istringstream(line) >> std::hex >> from >> dash >> to;
    sizes.push_back(static_cast<long>(to - from));
  }
  return sizes;
}

long long bytes_written() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    long long n = 0;
    io >> n;
    if (key == "wchar:") return n;
  }
  ADD_FAILURE() << "no wchar in /proc/self/io";
  return -1;
}

// A local server that offers MIT-SHM gets the frame image in a segment it
// reads, one per window, gone with the window; a frame sends it no pixels.
// With TIXA_NO_SHM=1 every frame's pixels go through the connection.
TEST_F(Presentation, TheFrameImageIsSharedWithTheServerUnlessTurnedOff) {
  const char *no_shm = getenv("TIXA_NO_SHM");
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(nullptr, d);
  int opcode, event, error;
  const bool offered = XQueryExtension(d, "MIT-SHM", &opcode, &event, &error);
  XCloseDisplay(d);
  const bool shared = offered && !(no_shm && *no_shm && strcmp(no_shm, "0") != 0);  // as the window reads it
  SCOPED_TRACE(std::string(offered ? "MIT-SHM offered" : "no MIT-SHM") + ", TIXA_NO_SHM " +
               (no_shm ? no_shm : "unset"));
  ASSERT_TRUE(attached_segments().empty()) << "a segment before any window";
  const struct {
    uint32_t mode;
    int w, h;
  } modes[] = {{0x01, 320, 240}, {0x25, 320, 480}, {0x07, 640, 480}};
  for (const auto &m : modes) {
    SCOPED_TRACE("mode " + hex(m.mode));
    initscreen(m.mode);  // a mode change: a new window and image
    ASSERT_NE(nullptr, Dsp);
    const long pixels = static_cast<long>(m.w) * m.h, bytes = pixels * ((depth() + 7) / 8);
    const std::vector<long> segments = attached_segments();
    if (shared) {
      ASSERT_EQ(1u, segments.size()) << "one segment, the last window's";
      EXPECT_GE(segments[0], bytes) << "the segment holds the whole image";
    } else {
      EXPECT_TRUE(segments.empty()) << segments.size() << " segments attached";
    }
    redrawframe();
    XSync(Dsp, False);
    const int frames = 10;
    const long long before = bytes_written();
    for (int i = 0; i < frames; i++) redrawframe();
    XSync(Dsp, False);
    const long long sent = bytes_written() - before;
    if (shared)
      EXPECT_LT(sent, pixels) << frames << " frames sent " << sent
                              << " bytes: their pixels went through the connection";
    else
      EXPECT_GE(sent, frames * bytes)
          << frames << " frames sent " << sent << " bytes: less than their pixels";
  }
  machine_reset();
  EXPECT_TRUE(attached_segments().empty()) << "a segment left after the window closed";
}

TEST_F(Presentation, WithoutADisplayTheRunGoesOnWithoutAWindow) {
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  std::string out = printed([] {
    initscreen(0x01);
    redrawframe();
    initscreen(0x25);
    redrawframe();
    uint32_t sym;
    EXPECT_EQ(0, window_key(&sym));
  });
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ("# Tixa # No display: running without a window\n", out) << "said once, and nothing else";
  EXPECT_EQ(nullptr, Dsp);
  EXPECT_EQ(0x25u, screen_mode) << "the mode is still applied";
  EXPECT_EQ(320, width);
  EXPECT_EQ(480, height);
}

}  // namespace
