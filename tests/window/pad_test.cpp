// The pad played on the window's keyboard: real key events made by the X
// server's test extension go to the emulator's window, and the guest's reads
// of its pad buffer (through the memory functions) see them.

// clang-format off
#include "testing.h"  // first: Xlib defines macros (None, Bool) that GoogleTest uses as names
// clang-format on
#include "peripherals/pad.h"

#include <SDL.h>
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
#include "peripherals/controller.h"
#include "tests/support/virtual_controller.h"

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

// ---- game controllers -------------------------------------------------------------
// SDL's virtual controllers, attached in this process to the library the
// window started: buttons numbered as the standard layout's, axes leftx,
// lefty, rightx, righty, the triggers.

class Controller : public Pad {
 protected:
  void TearDown() override {
    while (!pads_.empty()) detach(0);
    Pad::TearDown();
  }

  // A new virtual controller, at rest; its index in pads_.
  int attach() {
    int device = attach_virtual_controller("test controller");
    EXPECT_GE(device, 0) << SDL_GetError();
    SDL_Joystick *j = SDL_JoystickOpen(device);
    EXPECT_NE(nullptr, j) << SDL_GetError();
    pads_.push_back(j);
    for (int a : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
      axis(static_cast<int>(pads_.size()) - 1, a, -32768);  // a trigger's rest: its axis at one end
    frame();
    return static_cast<int>(pads_.size()) - 1;
  }
  void detach(int pad) {
    SDL_JoystickID id = SDL_JoystickInstanceID(pads_[pad]);
    SDL_JoystickClose(pads_[pad]);
    pads_.erase(pads_.begin() + pad);
    for (int i = 0; i < SDL_NumJoysticks(); i++)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    frame();
  }
  void button(int pad, int b, bool down) { SDL_JoystickSetVirtualButton(pads_[pad], b, down); }
  void axis(int pad, int a, int value) {
    SDL_JoystickSetVirtualAxis(pads_[pad], a, static_cast<Sint16>(value));
  }
  // The frame's end, where the window reads the controllers; unpaced.
  static void frame() {
    set_frame_rate(0);
    redrawframe();
  }

  std::vector<SDL_Joystick *> pads_;
};

// The pad word with only this byte's bit cleared.
uint32_t pressed(int byte, int bit) { return ~(1u << (byte * 8 + bit)); }

// byte and bit in layout 1 and in layout 2, as the keys have them: face
// buttons by place (A, the bottom one, is cross), shoulders and triggers on
// the keys 9 1 0 2, back on Return, start on space; the stick clicks on the
// two bits of byte 1 that no key has.
struct ControlCase {
  const char *name;
  int button;  // or -1: an axis
  int axis, value;
  int byte1, bit1, byte2, bit2;
};
const ControlCase control_cases[] = {
    {"a", SDL_CONTROLLER_BUTTON_A, 0, 0, 0, 6, 3, 6},
    {"b", SDL_CONTROLLER_BUTTON_B, 0, 0, 0, 5, 3, 5},
    {"x", SDL_CONTROLLER_BUTTON_X, 0, 0, 0, 7, 3, 7},
    {"y", SDL_CONTROLLER_BUTTON_Y, 0, 0, 0, 4, 3, 4},
    {"back", SDL_CONTROLLER_BUTTON_BACK, 0, 0, 1, 0, 1, 0},
    {"start", SDL_CONTROLLER_BUTTON_START, 0, 0, 1, 3, 1, 3},
    {"leftstick", SDL_CONTROLLER_BUTTON_LEFTSTICK, 0, 0, 1, 1, 1, 1},
    {"rightstick", SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0, 0, 1, 2, 1, 2},
    {"leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, 0, 2, 0, 2},
    {"rightshoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, 0, 0, 3, 0, 3},
    {"dpup", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, 1, 4, 2, 4},
    {"dpright", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, 1, 5, 2, 5},
    {"dpdown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, 1, 6, 2, 6},
    {"dpleft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, 1, 7, 2, 7},
    {"lefttrigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 0, 0, 0, 0},
    {"righttrigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 0, 1, 0, 1},
    {"left stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, -32768, 1, 4, 2, 4},
    {"left stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, 1, 5, 2, 5},
    {"left stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, 1, 6, 2, 6},
    {"left stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -20000, 1, 7, 2, 7},
};

TEST_F(Controller, EachInputClearsItsBitWhileHeldInBothLayouts) {
  for (uint32_t layout : {1u, 2u}) {
    open(layout);
    int p = attach();
    for (const ControlCase &c : control_cases) {
      SCOPED_TRACE(std::string(c.name) + " in layout " + std::to_string(layout));
      int rest = c.axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0;
      if (c.button >= 0)
        button(p, c.button, true);
      else
        axis(p, c.axis, c.value);
      frame();
      EXPECT_EQ(hex(layout == 1 ? pressed(c.byte1, c.bit1) : pressed(c.byte2, c.bit2)), hex(read_pad()));
      if (c.button >= 0)
        button(p, c.button, false);
      else
        axis(p, c.axis, rest);
      frame();
      EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "after the release";
    }
    detach(p);
    machine_reset();
  }
}

TEST_F(Controller, SticksPressOnlyPastTheDeadZone) {
  open(1);
  int p = attach();
  struct {
    int axis, value;
    uint32_t word;
  } rows[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -10000, 0xffffffff},  // a stick's slack
      {SDL_CONTROLLER_AXIS_LEFTX, 10000, 0xffffffff},
      {SDL_CONTROLLER_AXIS_LEFTY, -16000, 0xffffffff},
      {SDL_CONTROLLER_AXIS_LEFTY, 17000, pressed(1, 6)},
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0xffffffff},  // the right stick plays nothing by default
      {SDL_CONTROLLER_AXIS_RIGHTY, -32768, 0xffffffff},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -20000, 0xffffffff},  // a trigger a little in
  };
  for (const auto &r : rows) {
    SCOPED_TRACE("axis " + std::to_string(r.axis) + " at " + std::to_string(r.value));
    axis(p, r.axis, r.value);
    frame();
    EXPECT_EQ(hex(r.word), hex(read_pad()));
    axis(p, r.axis, r.axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0);
    frame();
  }
  // the stick to a diagonal: two directions
  axis(p, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  axis(p, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  frame();
  EXPECT_EQ(hex(pressed(1, 7) & pressed(1, 4)), hex(read_pad())) << "left and up";
}

TEST_F(Controller, KeyboardAndControllerPressTheSameBitEach) {
  open(1);
  int p = attach();
  key(XK_x, true);
  button(p, SDL_CONTROLLER_BUTTON_A, true);
  frame();
  EXPECT_EQ(hex(pressed(0, 6)), hex(read_pad())) << "x and A, both cross";
  button(p, SDL_CONTROLLER_BUTTON_A, false);
  frame();
  EXPECT_EQ(hex(pressed(0, 6)), hex(read_pad())) << "x still holds cross";
  button(p, SDL_CONTROLLER_BUTTON_A, true);
  frame();
  key(XK_x, false);
  EXPECT_EQ(hex(pressed(0, 6)), hex(read_pad())) << "A still holds cross";
  button(p, SDL_CONTROLLER_BUTTON_A, false);
  frame();
  EXPECT_EQ(hex(0xffffffff), hex(read_pad()));

  // and different buttons at once
  key(XK_Left, true);
  button(p, SDL_CONTROLLER_BUTTON_START, true);
  frame();
  EXPECT_EQ(hex(pressed(1, 7) & pressed(1, 3)), hex(read_pad()));
}

TEST_F(Controller, AttachedAfterTheStartAndDetachedWhileHeld) {
  open(2);
  EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "no controller";
  int p = attach();
  button(p, SDL_CONTROLLER_BUTTON_B, true);
  axis(p, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  frame();
  EXPECT_EQ(hex(pressed(3, 5) & pressed(2, 5)), hex(read_pad()));
  detach(p);
  EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "its buttons went with it";
  p = attach();
  button(p, SDL_CONTROLLER_BUTTON_Y, true);
  frame();
  EXPECT_EQ(hex(pressed(3, 4)), hex(read_pad())) << "one attached again plays";
}

TEST_F(Controller, TheSecondControllerPlaysOnlyWhenTheFirstHasGone) {
  open(1);
  int first = attach(), second = attach();
  button(second, SDL_CONTROLLER_BUTTON_A, true);
  frame();
  EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "the second does not play";
  button(first, SDL_CONTROLLER_BUTTON_B, true);
  frame();
  EXPECT_EQ(hex(pressed(0, 5)), hex(read_pad())) << "the first does";
  detach(first);
  EXPECT_EQ(hex(pressed(0, 6)), hex(read_pad())) << "the first gone, the second plays, A held";
}

TEST_F(Controller, RemappedInputsPlayTheirNewButtons) {
  open(1);
  int p = attach();
  KeyMap map;
  std::vector<std::string> said;
  ASSERT_TRUE(parse_keymap("cross = pad:b k\nleft = pad:-rightx\n", "keys.conf",
                           NameLookups{keysym_named, controller_input_named}, &map, &said));
  set_pad_bindings(map);
  struct {
    int button, axis, value;
    uint32_t word;
  } rows[] = {
      {SDL_CONTROLLER_BUTTON_B, 0, 0, pressed(0, 6)},       // cross now
      {SDL_CONTROLLER_BUTTON_A, 0, 0, 0xffffffff},          // cross no more
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, 0xffffffff},  // left has only the right stick
      {-1, SDL_CONTROLLER_AXIS_RIGHTX, -30000, pressed(1, 7)},
      {-1, SDL_CONTROLLER_AXIS_LEFTX, -30000, 0xffffffff},
      {SDL_CONTROLLER_BUTTON_Y, 0, 0, pressed(0, 4)},  // untouched: triangle
  };
  for (const auto &r : rows) {
    SCOPED_TRACE("button " + std::to_string(r.button) + " axis " + std::to_string(r.axis));
    if (r.button >= 0)
      button(p, r.button, true);
    else
      axis(p, r.axis, r.value);
    frame();
    EXPECT_EQ(hex(r.word), hex(read_pad()));
    if (r.button >= 0)
      button(p, r.button, false);
    else
      axis(p, r.axis, 0);
    frame();
    EXPECT_EQ(hex(0xffffffff), hex(read_pad()));
  }
  key(XK_k, true);
  EXPECT_EQ(hex(pressed(0, 6)), hex(read_pad())) << "the key k";
  key(XK_k, false);
  key(XK_x, true);
  EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "the k release; x plays nothing now";
  EXPECT_EQ(hex(0xffffffff), hex(read_pad()));
}

// A flood past the window's 256 waiting events keeps each key's last one:
// a key taken down can come down again, and is still up after one release.
TEST_F(Pad, AKeyDownAgainAfterAFloodIsUpAfterOneRelease) {
  open(1);
  key(XK_x, true);
  EXPECT_EQ(hex(0xffffffbf), hex(read_pad()));
  KeyCode x = XKeysymToKeycode(keyboard_, XK_x), a = XKeysymToKeycode(keyboard_, XK_a);
  XTestFakeKeyEvent(keyboard_, x, False, CurrentTime);
  XTestFakeKeyEvent(keyboard_, x, True, CurrentTime);
  for (int i = 0; i < 140; i++) {  // 280 more events
    XTestFakeKeyEvent(keyboard_, a, True, CurrentTime);
    XTestFakeKeyEvent(keyboard_, a, False, CurrentTime);
  }
  XSync(keyboard_, False);
  XSync(Dsp, False);
  redrawframe();
  for (int i = 0; i < 300; i++) read_pad();  // every waiting event taken
  EXPECT_EQ(hex(0xffffffbf), hex(read_pad())) << "x is down";
  key(XK_x, false);
  EXPECT_EQ(hex(0xffffffff), hex(read_pad())) << "and up after its release";
}

// Two keys on one button: the button is down while either is.
TEST_F(Pad, TwoKeysOnOneButtonHoldItTogether) {
  KeyMap map;
  std::vector<std::string> said;
  ASSERT_TRUE(parse_keymap("cross = x k\n", "keys.conf", NameLookups{keysym_named, controller_input_named},
                           &map, &said));
  set_pad_bindings(map);
  open(1);
  key(XK_x, true);
  key(XK_k, true);
  key(XK_x, false);
  EXPECT_EQ(hex(pressed(0, 6)), hex(read_pad()));
  EXPECT_EQ(hex(pressed(0, 6)), hex(read_pad()));
  EXPECT_EQ(hex(pressed(0, 6)), hex(read_pad())) << "k holds cross after x is up";
  key(XK_k, false);
  EXPECT_EQ(hex(0xffffffff), hex(read_pad()));
}

}  // namespace
