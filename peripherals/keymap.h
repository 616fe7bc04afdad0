// Which keys and controller inputs play which of the pad's buttons: the
// default table, and the user's file (keys.conf) that changes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The pad's sixteen buttons, by the console's names.
enum PadButton : uint8_t {
  PAD_SELECT,
  PAD_L3,
  PAD_R3,
  PAD_START,
  PAD_UP,
  PAD_RIGHT,
  PAD_DOWN,
  PAD_LEFT,
  PAD_L2,
  PAD_R2,
  PAD_L1,
  PAD_R1,
  PAD_TRIANGLE,
  PAD_CIRCLE,
  PAD_CROSS,
  PAD_SQUARE,
  PAD_BUTTONS
};

// The button's name as keys.conf writes it ("cross", "l1"...).
const char *pad_button_name(int button);

// The bit of the pad word (byte * 8 + bit) that a button clears in layout 1
// (after B0 0x15) or 2 (after B0 0x12).
int pad_button_bit(int button, int layout);

// Controller inputs, numbered as the standard game-controller layout numbers
// its buttons (a, b, x, y, back, guide, start, leftstick, ...), then each
// axis twice: its negative and its positive half.
constexpr int CONTROL_BUTTONS = 21;
constexpr int control_axis(int axis, bool positive) { return 32 + axis * 2 + (positive ? 1 : 0); }
constexpr int CONTROLS = control_axis(6, false);  // six axes: leftx, lefty, rightx, righty, the triggers

struct Binding {
  uint32_t input;  // a keysym (its low 16 bits, as the window reports keys), or a controller input
  uint8_t button;  // PadButton
};

struct KeyMap {
  std::vector<Binding> keys, controls;
};

// Today's table: keys 0 2 9 1, s e x d, Return, space and the arrows; the
// controller's face buttons in the pad's places, d-pad and left stick,
// shoulders and triggers, back and start, the stick clicks.
KeyMap default_keymap();

// Name lookups of the platform: a keysym (lower case, at most 0xffff) or a
// controller input from the text after "pad:"; -1 for an unknown name, -2
// for a key the window cannot report (a keysym above 0xffff).
struct NameLookups {
  int32_t (*key)(const char *name);
  int32_t (*control)(const char *name);
};

// Reads the text of a key file named file (for the messages): each line
// "button = input ...", '#' to the line's end a comment. A button that the
// file binds keeps none of its default inputs of that kind (keys, or
// controller inputs); an input that the file binds plays only what the file
// says. On success map is the result and messages holds notes about it (a
// hotkey bound); on a bad line, messages says what is wrong, line by line,
// ending with a line that the defaults are kept, and map is the defaults.
bool parse_keymap(std::string_view text, const std::string &file, const NameLookups &names, KeyMap *map,
                  std::vector<std::string> *messages);

// The default key file: $XDG_CONFIG_HOME/tixa/keys.conf, or with no
// absolute XDG_CONFIG_HOME, $HOME/.config/tixa/keys.conf; "" without either.
std::string default_keys_file();

// Reads a key file into map, its messages on standard error. A missing file
// is fine (nothing said, the defaults) unless required: a required file that
// cannot be read gives false and the reason in error. Any other file that
// cannot be used keeps the defaults, said on standard error.
bool load_keymap(const std::string &file, bool required, const NameLookups &names, KeyMap *map,
                 std::string *error);
