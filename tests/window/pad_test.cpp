// The pad played on the window's keyboard: real key events made by the X
// server's test extension go to the emulator's window, and the guest's reads
// of its pad buffer (through the memory functions) see them.

// clang-format off
#include "testing.h"  // first: Xlib defines macros (None, Bool) that GoogleTest uses as names
// clang-format on
#include "peripherals/pad.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <string>

#include "cpu/memio.h"
#include "drawing/display.h"
#include "drawing/drawing.h"
#include "drawing/window.h"
#include "gpu/gpu.h"

namespace {

class Pad : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    keyboard_ = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, keyboard_) << "no X server at DISPLAY";
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(keyboard_, &event, &error, &major, &minor)) << "no XTEST extension";
  }
  void TearDown() override {
    for (KeySym s : held_) key(s, false);
    if (keyboard_) XCloseDisplay(keyboard_);
    machine_reset();  // closes the window
  }

  // Opens the window (a display mode) with keyboard focus and sets up the
  // pad buffer as B0 0x15 (layout 1) or 0x12 (layout 2) would.
  void open(uint32_t layout, uint32_t buffer = 0x1000) {
    initscreen(0x01);
    ASSERT_NE(nullptr, Dsp);
    XSetInputFocus(keyboard_, Wnd, RevertToPointerRoot, CurrentTime);
    XSync(keyboard_, False);
    pad_buf = static_cast<int32_t>(buffer);
    pad_init = layout;
  }

  // A real key press or release, and the events it made delivered to the
  // emulator's connection (its frame reads them in).
  void key(KeySym sym, bool press) {
    XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, sym), press, CurrentTime);
    XSync(keyboard_, False);
    if (press)
      held_.push_back(sym);
    else
      std::erase(held_, sym);
    if (Dsp) {
      XSync(Dsp, False);
      redrawframe();
    }
  }

  static uint32_t read_pad() { return rm_32u(0x80000000 | static_cast<uint32_t>(pad_buf)); }

  Display *keyboard_ = nullptr;
  std::vector<KeySym> held_;
};

// byte and bit of the pad word, per layout; layout 2 moves the arrows to
// byte 2 and s, e, x, d to byte 3
struct KeyCase {
  KeySym sym;
  const char *name;
  int byte1, bit1, byte2, bit2;
};
const KeyCase key_cases[] = {
    {XK_0, "0", 0, 0, 0, 0},         {XK_2, "2", 0, 1, 0, 1},       {XK_9, "9", 0, 2, 0, 2},
    {XK_1, "1", 0, 3, 0, 3},         {XK_s, "s", 0, 4, 3, 4},       {XK_e, "e", 0, 5, 3, 5},
    {XK_x, "x", 0, 6, 3, 6},         {XK_d, "d", 0, 7, 3, 7},       {XK_Return, "Return", 1, 0, 1, 0},
    {XK_space, "space", 1, 3, 1, 3}, {XK_Up, "Up", 1, 4, 2, 4},     {XK_Right, "Right", 1, 5, 2, 5},
    {XK_Down, "Down", 1, 6, 2, 6},   {XK_Left, "Left", 1, 7, 2, 7},
};

TEST_F(Pad, EachKeyClearsItsBitWhileHeldInBothLayouts) {
  for (uint32_t layout : {1u, 2u}) {
    open(layout);
    for (const KeyCase &k : key_cases) {
      SCOPED_TRACE(std::string(k.name) + " in layout " + std::to_string(layout));
      int byte = layout == 1 ? k.byte1 : k.byte2, bit = layout == 1 ? k.bit1 : k.bit2;
      key(k.sym, true);
      EXPECT_EQ(hex(~(1u << (byte * 8 + bit))), hex(read_pad()));
      EXPECT_EQ(hex(~(1u << (byte * 8 + bit))), hex(RAM32[0x1000 / 4])) << "the word in RAM";
      key(k.sym, false);
      EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "after the release";
    }
  }
}

TEST_F(Pad, KeysOutsideTheTableChangeNothing) {
  open(1);
  for (KeySym s : {XK_a, XK_z, XK_Escape, XK_Shift_L, XK_3, XK_KP_Enter}) {
    key(s, true);
    EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << XKeysymToString(s);
    key(s, false);
    EXPECT_EQ(hex(0xffffffff), hex(read_pad()));
  }
}

TEST_F(Pad, HeldKeysCombine) {
  open(1);
  key(XK_x, true);
  key(XK_Left, true);
  EXPECT_EQ(hex(0xffffffbf), hex(read_pad())) << "the press of x";
  EXPECT_EQ(hex(0xffff7fbf), hex(read_pad())) << "then the press of Left";
  key(XK_x, false);
  EXPECT_EQ(hex(0xffff7fff), hex(read_pad()));
}

TEST_F(Pad, OneEventIsTakenPerRead) {
  open(1);
  key(XK_x, true);
  key(XK_x, false);  // both queued before the next read
  EXPECT_EQ(hex(0xffffffbf), hex(read_pad())) << "the first read applies the press only";
  EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "the next applies the release";
  EXPECT_EQ(hex(0xffffffff), hex(read_pad()));

  // each hooked read takes one: a byte, a halfword at +2, a word
  key(XK_e, true);
  key(XK_e, false);
  key(XK_d, true);
  EXPECT_EQ(0xdfu, rm_8u(0x80001000));
  EXPECT_EQ(0xffffu, rm_16u(0x80001002)) << "halfword 2 is read after the release of e";
  EXPECT_EQ(hex(0xffffff7f), hex(rm_32u(0x80001000))) << "and the word after the press of d";
}

TEST_F(Pad, SignedReadsTakeNoEvent) {
  open(1);
  RAM32[0x1000 / 4] = 0x12345678;
  key(XK_x, true);
  EXPECT_EQ(0x78u, rm_8s(0x80001000));
  EXPECT_EQ(0x5678u, rm_16s(0x80001000));
  EXPECT_EQ(hex(0x12345678), hex(RAM32[0x1000 / 4]));
  EXPECT_EQ(hex(0xffffffbf), hex(read_pad())) << "the press waits for a hooked read";
}

TEST_F(Pad, UnalignedBufferWritesTheWordRoundedDown) {
  open(2, 0x102);
  RAM32[0x104 / 4] = 0x12345678;
  key(XK_x, true);
  rm_16u(0x80000102);
  EXPECT_EQ(hex(0xbfffffff), hex(RAM32[0x100 / 4]));
  EXPECT_EQ(hex(0x12345678), hex(RAM32[0x104 / 4])) << "the next word is left alone";
}

TEST_F(Pad, ABitClearedInOneLayoutStaysUntilReleasedThere) {
  open(1);
  key(XK_Left, true);
  EXPECT_EQ(hex(0xffff7fff), hex(read_pad()));
  pad_init = 2;  // the guest calls the other initialisation
  key(XK_Left, false);
  EXPECT_EQ(hex(0xffff7fff), hex(read_pad())) << "the release sets the layout 2 bit, already set";
  key(XK_Left, true);
  EXPECT_EQ(hex(0xff7f7fff), hex(read_pad()));
}

TEST_F(Pad, WithoutAnInitialisationTheStateIsWrittenAndKeysWait) {
  open(0);
  RAM32[0x1000 / 4] = 0;
  key(XK_x, true);
  EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "written, but no key taken";
  pad_init = 1;
  EXPECT_EQ(hex(0xffffffbf), hex(read_pad())) << "the queued press is still there";
}

// Counts the key presses that reached the window, through another client
// that listens to them too (the window's own connection is not to be read
// here: its events are the pad's).
int presses_seen(Display *d) {
  int n = 0;
  XEvent ev;
  while (XCheckTypedWindowEvent(d, Wnd, KeyPress, &ev)) n++;
  return n;
}

// The server repeats a held key (detectable auto-repeat: presses without
// releases between them); the pad gets one press and one release.
TEST_F(Pad, AHeldKeyIsOnePressAndOneRelease) {
  unsigned delay, interval;
  XkbGetAutoRepeatRate(keyboard_, XkbUseCoreKbd, &delay, &interval);
  XkbSetAutoRepeatRate(keyboard_, XkbUseCoreKbd, 100, 20);  // repeats from 100 ms, every 20 ms
  open(1);
  XTestFakeKeyEvent(keyboard_, XKeysymToKeycode(keyboard_, XK_x), True, CurrentTime);
  XSync(keyboard_, False);
  held_.push_back(XK_x);
  XSelectInput(keyboard_, Wnd, KeyPressMask);
  int presses = 0;
  for (int frame = 0; frame < 20; frame++) {  // 400 ms of frames
    usleep(20000);
    XSync(keyboard_, False);
    presses += presses_seen(keyboard_);
    redrawframe();
  }
  key(XK_x, false);
  XkbSetAutoRepeatRate(keyboard_, XkbUseCoreKbd, delay, interval);
  XSync(keyboard_, False);
  ASSERT_GE(presses, 5) << "the server repeated the held key";
  uint32_t sym = 0;
  EXPECT_EQ(1, window_key(&sym)) << "the press";
  EXPECT_EQ(0x78u, sym);
  EXPECT_EQ(2, window_key(&sym)) << "then the release, no repeat between";
  EXPECT_EQ(0x78u, sym);
  EXPECT_EQ(0, window_key(&sym)) << "nothing more";
}

// The release of a key held when the focus leaves goes to another window:
// the pad releases it then, and a new press counts.
TEST_F(Pad, AKeyHeldWhenTheFocusLeavesIsReleased) {
  open(1);
  key(XK_x, true);
  EXPECT_EQ(hex(0xffffffbf), hex(read_pad()));
  XSetInputFocus(keyboard_, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(keyboard_, False);
  key(XK_x, false);  // to the root window
  EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "released when the focus left";
  XSetInputFocus(keyboard_, Wnd, RevertToPointerRoot, CurrentTime);
  XSync(keyboard_, False);
  key(XK_x, true);
  EXPECT_EQ(hex(0xffffffbf), hex(read_pad())) << "a press after the focus came back";
  key(XK_x, false);
  EXPECT_EQ(hex(0xffffffff), hex(read_pad()));
}

TEST_F(Pad, NothingIsWrittenBeforeTheFirstDisplayMode) {
  ASSERT_EQ(0xffu, screen_mode);
  pad_buf = 0x1000;
  pad_init = 1;
  RAM32[0x1000 / 4] = 0x12345678;
  EXPECT_EQ(hex(0x12345678), hex(rm_32u(0x80001000)));
  EXPECT_EQ(0x78u, rm_8u(0x80001000));
  EXPECT_EQ(hex(0x12345678), hex(RAM32[0x1000 / 4]));
}

}  // namespace
