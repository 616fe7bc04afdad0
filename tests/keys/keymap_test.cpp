// Key files read with the real name lookups: Xlib's keysym names and the
// game-controller names of SDL.
// clang-format off
#include <gtest/gtest.h>  // first: Xlib defines macros (None, Bool) that GoogleTest uses as names
// clang-format on
#include "peripherals/keymap.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "drawing/window.h"
#include "peripherals/controller.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The tests hand these two lookups to parse_keymap and load_keymap, so a name in a key file is
// resolved by the same functions that know the window's keysyms and SDL's inputs.
const NameLookups NAMES{keysym_named, controller_input_named};

// A binding as a key file would write it, "cross = x" or "left = pad:-leftx",
// named back through Xlib and SDL.
std::string written(const Binding &b, bool control) {
  std::string input;
  if (!control) {
    // Xlib returns null for a keysym it has no name for, and a std::string must not be built from
    // null; such a binding shows as "?" and fails the comparison instead.
    const char *name = XKeysymToString(b.input);
    input = name ? name : "?";
  } else if (b.input < CONTROL_BUTTONS) {
    // Below CONTROL_BUTTONS the number is taken as SDL's own button number, so a cast is enough to
    // name it.
    input = std::string("pad:") +
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b.input));
  } else {
    // From 32 on, each axis takes two numbers, the even one for its negative half and the odd one
    // for its positive half. 32 is -leftx and 33 is +leftx; 41 gives (41 - 32) / 2 = 4, SDL's left
    // trigger, and being odd is written pad:+lefttrigger.
    int axis = static_cast<int>(b.input - 32) / 2;
    input = std::string("pad:") + (b.input & 1 ? "+" : "-") +
            SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis));
  }
  return std::string(pad_button_name(b.button)) + " = " + input;
}

// Both lists of the map come out as one sorted list of text, so a comparison does not depend on
// the order in which bindings were stored. Nothing is merged: a binding held twice appears twice
// and makes the comparison fail.
Strings described(const KeyMap &map) {
  Strings out;
  for (const Binding &b : map.keys) out.push_back(written(b, false));
  for (const Binding &b : map.controls) out.push_back(written(b, true));
  std::sort(out.begin(), out.end());
  return out;
}

// Today's keys, and the standard controller's buttons in the pad's places.
const Strings DEFAULTS = {
    "circle = e",
    "circle = pad:b",
    "cross = pad:a",
    "cross = x",
    "down = Down",
    "down = pad:+lefty",
    "down = pad:dpdown",
    "l1 = 9",
    "l1 = pad:leftshoulder",
    "l2 = 0",
    "l2 = pad:+lefttrigger",
    "l3 = pad:leftstick",
    "left = Left",
    "left = pad:-leftx",
    "left = pad:dpleft",
    "r1 = 1",
    "r1 = pad:rightshoulder",
    "r2 = 2",
    "r2 = pad:+righttrigger",
    "r3 = pad:rightstick",
    "right = Right",
    "right = pad:+leftx",
    "right = pad:dpright",
    "select = Return",
    "select = pad:back",
    "square = d",
    "square = pad:x",
    "start = pad:start",
    "start = space",
    "triangle = pad:y",
    "triangle = s",
    "up = Up",
    "up = pad:-lefty",
    "up = pad:dpup",
};

// DEFAULTS is compared as it stands with a sorted list, so a new entry has to go in at its place
// in byte order: digits before capitals, capitals before small letters, as in "down = Down" before
// "down = pad:+lefty".
TEST(KeyMap, DefaultsAreTheKeyTableAndTheStandardController) {
  EXPECT_EQ(DEFAULTS, described(default_keymap()));
}

// One accepted file and its effect, written as a difference: the bindings expected are DEFAULTS
// without those in gone, plus those in added. PrintTo makes GoogleTest show a row by its name in a
// failure.
struct Good {
  const char *name, *text;
  friend void PrintTo(const Good &g, std::ostream *os) { *os << g.name; }
  Strings gone, added;  // against the defaults
  // Compared whole and in order, so an empty list means that the file must be read without a word.
  Strings messages;
};

// The rows fix how a file changes the defaults. Naming a key for a button drops that button's
// default keys but not its controller inputs, and the other way round; a key or input given to one
// button is taken from the button that had it by default. Several lines for one button add up. In
// "cross = k x" nothing is gone, because x is dropped as a default and given again by the line.
const Good good_files[] = {
    {"empty", "", {}, {}, {}},
    {"comments_and_blanks", "# my keys\n\n   \t\n  # more\n", {}, {}, {}},
    {"one_key", "cross = k\n", {"cross = x"}, {"cross = k"}, {}},
    {"no_newline_at_end", "cross = k", {"cross = x"}, {"cross = k"}, {}},
    {"two_keys_on_a_line", "cross = k x\n", {}, {"cross = k"}, {}},
    {"two_lines_for_a_button", "cross = k\ncross = l\n", {"cross = x"}, {"cross = k", "cross = l"}, {}},
    {"names_in_any_case", "CROSS = K  # shifted: the key's first keysym\n", {"cross = x"}, {"cross = k"}, {}},
    {"crlf_and_tabs", "\tstart\t=\tKP_Enter\r\n", {"start = space"}, {"start = KP_Enter"}, {}},
    // x plays circle alone now, and circle no longer has e
    {"a_default_key_moved", "circle = x\n", {"circle = e", "cross = x"}, {"circle = x"}, {}},
    {"keys_leave_the_controller_alone", "left = a\n", {"left = Left"}, {"left = a"}, {}},
    {"a_controller_button", "cross = pad:b\n", {"circle = pad:b", "cross = pad:a"}, {"cross = pad:b"}, {}},
    {"keys_and_controls_on_one_line",
     "left = pad:-rightx a\n",
     {"left = Left", "left = pad:-leftx", "left = pad:dpleft"},
     {"left = a", "left = pad:-rightx"},
     {}},
    // controls leave the keys alone: l1 keeps 9, r1 keeps 1
    {"a_trigger_with_or_without_sign",
     "l1 = pad:lefttrigger\nr1 = pad:+righttrigger\n",
     {"l1 = pad:leftshoulder", "l2 = pad:+lefttrigger", "r1 = pad:rightshoulder", "r2 = pad:+righttrigger"},
     {"l1 = pad:+lefttrigger", "r1 = pad:+righttrigger"},
     {}},
    {"stick_clicks_on_keys", "l3 = 3\nr3 = 4\n", {}, {"l3 = 3", "r3 = 4"}, {}},
    {"hotkeys_allowed_but_said",
     "select = Escape\nstart = F5 P\n",
     {"select = Return", "start = space"},
     {"select = Escape", "start = F5", "start = p"},
     {"keys.conf:1: key 'Escape' is also a hotkey of the window; it plays select too",
      "keys.conf:2: key 'F5' is also a hotkey of the window; it plays start too",
      "keys.conf:2: key 'P' is also a hotkey of the window; it plays start too"}},
};

class GoodFile : public ::testing::TestWithParam<Good> {};

// Builds the full list of bindings from the row's difference, then checks the result, the bindings
// and the messages. The checks are EXPECT, so one that fails still lets the others report.
TEST_P(GoodFile, GivesItsBindings) {
  const Good &g = GetParam();
  Strings expected;
  // An entry of gone takes effect when it is spelled exactly as in DEFAULTS, "pad:" and sign
  // included.
  for (const std::string &d : DEFAULTS)
    if (std::find(g.gone.begin(), g.gone.end(), d) == g.gone.end()) expected.push_back(d);
  expected.insert(expected.end(), g.added.begin(), g.added.end());
  // The added entries were appended at the end, while described returns its list sorted.
  std::sort(expected.begin(), expected.end());
  KeyMap map;
  Strings messages;
  EXPECT_TRUE(parse_keymap(g.text, "keys.conf", NAMES, &map, &messages));
  EXPECT_EQ(expected, described(map)) << "file:\n" << g.text;
  EXPECT_EQ(g.messages, messages);
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Files, GoodFile, ::testing::ValuesIn(good_files),
                         [](const auto &info) { return std::string(info.param.name); });

// One refused file with the complaints about its lines. The closing message is the same for each
// row, so expect_defaults_kept appends it.
struct Bad {
  const char *name, *text;
  friend void PrintTo(const Bad &b, std::ostream *os) { *os << b.name; }
  Strings messages;  // before the line that the defaults are kept
};

// Line numbers in the messages count comment lines too: in "unknown_key" the bad line is the
// third, after "# two". In "control_character" the escape \x01 ends before the y because y is no
// hexadecimal digit.
const Bad bad_files[] = {
    {"unknown_key", "cross = k\n# two\nsquare = Foo\n", {"keys.conf:3: unknown key 'Foo'"}},
    {"unknown_button", "jump = x\n", {"keys.conf:1: unknown button 'jump'"}},
    {"no_equals", "cross x\n", {"keys.conf:1: expected 'button = key', found 'cross x'"}},
    {"no_key", "cross =   # none\n", {"keys.conf:1: no key after 'cross ='"}},
    {"no_button", " = x\n", {"keys.conf:1: no button before '='"}},
    {"unknown_control", "cross = pad:foo\n", {"keys.conf:1: unknown controller input 'pad:foo'"}},
    {"stick_without_its_half", "left = pad:leftx\n", {"keys.conf:1: unknown controller input 'pad:leftx'"}},
    {"trigger_negative_half",
     "l2 = pad:-lefttrigger\n",
     {"keys.conf:1: unknown controller input 'pad:-lefttrigger'"}},
    {"keysym_the_window_cannot_report",
     "cross = U1F600\n",
     {"keys.conf:1: key 'U1F600' cannot be told apart by the window (keysym above 0xffff)"}},
    {"control_character", "cross = x\x01y\n", {"keys.conf:1: a control character: expected 'button = key'"}},
    // every bad line is said; a good line and a hotkey among them give nothing
    {"several",
     "cross = Foo\ncircle = e\nselect = Escape\njump = x\nup = pad:dpup Bar\n",
     {"keys.conf:1: unknown key 'Foo'", "keys.conf:4: unknown button 'jump'",
      "keys.conf:5: unknown key 'Bar'"}},
};

class BadFile : public ::testing::TestWithParam<Bad> {};

// Checks that a refused file leaves nothing behind: the call returns false, the complaints come in
// order with the closing one last, and the map holds the defaults even where some lines were good.
// The text is a string_view so that it can contain a NUL byte.
void expect_defaults_kept(std::string_view text, const Strings &said) {
  Strings expected = said;
  expected.push_back("keys.conf: not used: the pad keeps its default keys and controller inputs");
  KeyMap map;
  // A binding that is not among the defaults is put in beforehand, so a parser that left the map
  // as it found it would fail the last check.
  map.keys.push_back({0x6b, PAD_CROSS});  // k: not kept when the file is bad
  Strings messages;
  EXPECT_FALSE(parse_keymap(text, "keys.conf", NAMES, &map, &messages));
  EXPECT_EQ(expected, messages);
  EXPECT_EQ(DEFAULTS, described(map)) << "the defaults, for the whole file";
}

TEST_P(BadFile, IsSaidAndKeepsTheDefaults) {
  const Bad &b = GetParam();
  expect_defaults_kept(b.text, b.messages);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFile, ::testing::ValuesIn(bad_files),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(KeyFile, NulByteIsAControlCharacter) {
  // The length is given by hand, 9 characters up to k, then the NUL, x and the newline, 12 in all.
  // Taken from the literal alone, the view would end at the NUL and hold the good line "cross =
  // k".
  expect_defaults_kept(std::string_view("cross = k\0x\n", 12),
                       {"keys.conf:1: a control character: expected 'button = key'"});
}

// ---- where the default file is, and reading files ---------------------------------

class Env : public ::testing::Test {
 protected:
  // Keeps what the two variables held before the test. An unset variable is saved as nullopt,
  // apart from one that is set but empty, so that TearDown can restore either state.
  void SetUp() override {
    for (const char *v : {"XDG_CONFIG_HOME", "HOME"}) {
      const char *s = getenv(v);
      saved_.push_back(s ? std::optional<std::string>(s) : std::nullopt);
    }
  }
  void TearDown() override {
    // The same order as in SetUp, since saved_ is matched with the names by index.
    const char *vars[] = {"XDG_CONFIG_HOME", "HOME"};
    for (int i = 0; i < 2; i++)
      if (saved_[i])
        setenv(vars[i], saved_[i]->c_str(), 1);
      else
        unsetenv(vars[i]);
  }
  // A null value stands for "not set"; setenv itself needs a real string.
  static void set(const char *var, const char *value) {
    if (value)
      setenv(var, value, 1);
    else
      unsetenv(var);
  }
  std::vector<std::optional<std::string>> saved_;
};

// XDG_CONFIG_HOME counts when it is an absolute path; otherwise the file is looked for under
// .config in HOME, if that is absolute. With neither, the name is empty. The second row shows that
// the rest is simply appended: a slash at the end of the directory stays, giving
// "/cfg//tixa/keys.conf".
TEST_F(Env, DefaultFileFromXdgConfigHomeOrHome) {
  struct Row {
    const char *xdg, *home, *file;
  } rows[] = {
      {"/cfg", "/home/u", "/cfg/tixa/keys.conf"},
      {"/cfg/", "/home/u", "/cfg//tixa/keys.conf"},
      {nullptr, "/home/u", "/home/u/.config/tixa/keys.conf"},
      {"", "/home/u", "/home/u/.config/tixa/keys.conf"},     // empty: not set
      {"cfg", "/home/u", "/home/u/.config/tixa/keys.conf"},  // relative: not to be used
      {nullptr, nullptr, ""},
      {nullptr, "home", ""},
      {"/cfg", nullptr, "/cfg/tixa/keys.conf"},
  };
  for (const Row &r : rows) {
    set("XDG_CONFIG_HOME", r.xdg);
    set("HOME", r.home);
    EXPECT_EQ(r.file, default_keys_file())
        << "XDG_CONFIG_HOME=" << (r.xdg ? r.xdg : "(unset)") << " HOME=" << (r.home ? r.home : "(unset)");
  }
}

// Gives each test a fresh directory of its own under /tmp and removes it afterwards with whatever
// the test wrote there.
class Load : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal. The ASSERT keeps the test body from running when no directory was
    // made.
    char tmpl[] = "/tmp/tixa-keys-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // All that one load gives back: the return value, the map, the error text for the caller, and in
  // said whatever was written to stderr meanwhile.
  struct Loaded {
    bool ok;
    KeyMap map;
    std::string error, said;
  };
  Loaded load(const fs::path &file, bool required) {
    Loaded l;
    // cross = k is no default, so a load that never wrote to the map would not compare equal to
    // DEFAULTS.
    l.map.keys.push_back({0x6b, PAD_CROSS});  // not the result
    ::testing::internal::CaptureStderr();
    l.ok = load_keymap(file, required, NAMES, &l.map, &l.error);
    // Ends the capture begun before the call; GoogleTest allows one capture of stderr at a time,
    // so the two must stay paired.
    l.said = ::testing::internal::GetCapturedStderr();
    return l;
  }
  fs::path dir_;
};

// The same missing file loaded twice: as the default file it is accepted in silence and gives the
// defaults, as a required one it fails and leaves the message to the caller.
TEST_F(Load, MissingFiles) {
  Loaded def = load(dir_ / "keys.conf", false);
  EXPECT_TRUE(def.ok);
  EXPECT_EQ("", def.said) << "a missing default file is nothing to say";
  EXPECT_EQ(DEFAULTS, described(def.map));

  Loaded named = load(dir_ / "keys.conf", true);
  EXPECT_FALSE(named.ok) << "a missing --keys file is an error";
  EXPECT_EQ("cannot be read: No such file or directory", named.error);
  EXPECT_EQ("", named.said) << "the caller says it, with the option";
}

// Unlike a missing file, a path that exists but cannot be read is an error text in both cases.
// Optional, the load still succeeds and prints the message itself; required, it fails and prints
// nothing. The map gets the defaults either way.
TEST_F(Load, ADirectoryIsSaidAndKeepsTheDefaults) {
  for (bool required : {false, true}) {
    Loaded l = load(dir_, required);
    EXPECT_EQ(!required, l.ok);
    EXPECT_EQ("cannot be read: Is a directory", l.error);
    EXPECT_EQ(required ? ""
                       : "tixa: " + dir_.string() +
                             ": cannot be read: Is a directory; the pad keeps its default keys and "
                             "controller inputs\n",
              l.said);
    EXPECT_EQ(DEFAULTS, described(l.map));
  }
}

TEST_F(Load, FilesOnDisk) {
  fs::path good = dir_ / "good.conf", bad = dir_ / "bad.conf", big = dir_ / "big.conf";
  // Each stream is a temporary, closed at the end of its statement, so the contents are on disk
  // before the loads below.
  std::ofstream(good) << "cross = k\n";
  std::ofstream(bad) << "cross = k\ncircle = Foo\n";
  // 1048576 '#' characters and 11 more bytes, just over the limit. The text itself would be a good
  // file, one long comment and a binding, so the size alone can be the reason for refusing it.
  std::ofstream(big) << std::string(1 << 20, '#') << "\ncross = k\n";

  Loaded g = load(good, true);
  EXPECT_TRUE(g.ok);
  EXPECT_EQ("", g.said);
  Strings expected = DEFAULTS;
  std::replace(expected.begin(), expected.end(), std::string("cross = x"), std::string("cross = k"));
  // The replaced entry is out of place: "cross = k" sorts before "cross = pad:a", where "cross =
  // x" came after it.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, described(g.map));

  Loaded b = load(bad, true);
  // Even a required file succeeds when its lines are bad: the complaints go to stderr under the
  // file's full path, and the good first line is dropped with the rest.
  EXPECT_TRUE(b.ok) << "a bad line is no bad option";
  EXPECT_EQ("tixa: " + bad.string() + ":2: unknown key 'Foo'\ntixa: " + bad.string() +
                ": not used: the pad keeps its default keys and controller inputs\n",
            b.said);
  EXPECT_EQ(DEFAULTS, described(b.map));

  Loaded l = load(big, false);
  EXPECT_TRUE(l.ok);
  EXPECT_EQ("tixa: " + big.string() +
                ": larger than 1048576 bytes, not a key file; the pad keeps its default keys and controller "
                "inputs\n",
            l.said);
  EXPECT_EQ(DEFAULTS, described(l.map));
}

}  // namespace
