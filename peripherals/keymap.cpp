// The pad's bindings: the default table and the user's key file.
#include "peripherals/keymap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/quit.h"

// Turns the text of a key file into two binding lists, one for keys and one for controller inputs,
// each pairing an input number with a pad button. load_keymap reads the file whole and passes it
// to parse_keymap, which resolves names through the caller's lookups and merges the result over
// the default tables. Parsing is all or nothing: a single bad line leaves the defaults in place.
// The button table serves both sides, giving the names that the file uses and the bit each button
// has in either pad layout.
struct ButtonInfo {
  const char *name;
  uint8_t bit[2];  // byte * 8 + bit of the pad word in layout 1 and layout 2
};

// Layout 2 moves the arrows to byte 2 and the face buttons to byte 3; the
// shoulders, select, start and the stick clicks keep their layout 1 places.
static const ButtonInfo button_info[PAD_BUTTONS] = {
    {"select", {8, 8}},    {"l3", {9, 9}},      {"r3", {10, 10}},   {"start", {11, 11}},
    {"up", {12, 20}},      {"right", {13, 21}}, {"down", {14, 22}}, {"left", {15, 23}},
    {"l2", {0, 0}},        {"r2", {1, 1}},      {"l1", {2, 2}},     {"r1", {3, 3}},
    {"triangle", {4, 28}}, {"circle", {5, 29}}, {"cross", {6, 30}}, {"square", {7, 31}},
};

// The table is indexed by PadButton value, so its rows must stay in that enum's order.
const char *pad_button_name(int button) { return button_info[button].name; }

// The layout must be 1 or 2, since 0 would index before the array. PAD_UP gives 12 in layout 1
// (byte 1, bit 4) and 20 in layout 2 (byte 2, bit 4).
int pad_button_bit(int button, int layout) { return button_info[button].bit[layout - 1]; }

// The standard controller's buttons, as numbered in keymap.h.
enum : uint8_t {
  // Position is the number here: C_GUIDE has no default binding, but without it C_START would no
  // longer be 6.
  C_A,
  C_B,
  C_X,
  C_Y,
  C_BACK,
  C_GUIDE,
  C_START,
  C_LEFTSTICK,
  C_RIGHTSTICK,
  C_LEFTSHOULDER,
  C_RIGHTSHOULDER,
  C_DPUP,
  C_DPDOWN,
  C_DPLEFT,
  C_DPRIGHT
};
// These go through control_axis before use: the left trigger, axis 4, becomes input 32 + 4 * 2 + 1
// = 41.
enum : uint8_t { A_LEFTX, A_LEFTY, A_RIGHTX, A_RIGHTY, A_LEFTTRIGGER, A_RIGHTTRIGGER };

// L3 and R3 have no default key; only the controller table binds them.
static const Binding default_keys[] = {
    {0x0030, PAD_L2},        // 0
    {0x0032, PAD_R2},        // 2
    {0x0039, PAD_L1},        // 9
    {0x0031, PAD_R1},        // 1
    {0x0073, PAD_TRIANGLE},  // s
    {0x0065, PAD_CIRCLE},    // e
    {0x0078, PAD_CROSS},     // x
    {0x0064, PAD_SQUARE},    // d
    {0xff0d, PAD_SELECT},    // Return
    {0x0020, PAD_START},     // space
    {0xff52, PAD_UP},        // Up
    {0xff53, PAD_RIGHT},     // Right
    {0xff54, PAD_DOWN},      // Down
    {0xff51, PAD_LEFT},      // Left
};

// Face buttons by place: the bottom one is cross, the right circle, the
// left square, the top triangle.
static const Binding default_controls[] = {
    {C_A, PAD_CROSS},
    {C_B, PAD_CIRCLE},
    {C_X, PAD_SQUARE},
    {C_Y, PAD_TRIANGLE},
    {C_BACK, PAD_SELECT},
    {C_START, PAD_START},
    {C_LEFTSTICK, PAD_L3},
    {C_RIGHTSTICK, PAD_R3},
    {C_LEFTSHOULDER, PAD_L1},
    {C_RIGHTSHOULDER, PAD_R1},
    {control_axis(A_LEFTTRIGGER, true), PAD_L2},
    {control_axis(A_RIGHTTRIGGER, true), PAD_R2},
    {C_DPUP, PAD_UP},
    {C_DPDOWN, PAD_DOWN},
    {C_DPLEFT, PAD_LEFT},
    {C_DPRIGHT, PAD_RIGHT},
    {control_axis(A_LEFTY, false), PAD_UP},
    {control_axis(A_LEFTY, true), PAD_DOWN},
    {control_axis(A_LEFTX, false), PAD_LEFT},
    {control_axis(A_LEFTX, true), PAD_RIGHT},
};

KeyMap default_keymap() {
  return KeyMap{{std::begin(default_keys), std::end(default_keys)},
                {std::begin(default_controls), std::end(default_controls)}};
}

// Keys the window keeps for itself: Escape, p, Pause, n, Tab, F1-F12.
static bool hotkey(uint32_t sym) {
  // A match only adds a note in parse_keymap; the key is still bound.
  return sym == 0xff1b || sym == 0x70 || sym == 0xff13 || sym == 0x6e || sym == 0xff09 ||
         (sym >= 0xffbe && sym <= 0xffc9);
}

static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

static std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

static int button_named(std::string_view name) {
  // Lengths are compared first because the view has no terminating null and a bare prefix must not
  // match: "l" is not "l1". Case is ignored.
  for (int b = 0; b < PAD_BUTTONS; b++)
    if (name.size() == strlen(button_info[b].name) &&
        !strncasecmp(name.data(), button_info[b].name, name.size()))
      return b;
  return -1;
}

static bool has(const std::vector<uint32_t> &v, uint32_t x) {
  for (uint32_t y : v)
    if (y == x) return true;
  return false;
}

// The defaults that the file leaves, then the file's own bindings.
static std::vector<Binding> merge(const std::vector<Binding> &defaults, const std::vector<Binding> &file) {
  // Works on one kind of input at a time. If the file says "cross = s", the default x for cross
  // goes because cross is named, and the default s for triangle goes because s is taken, which
  // leaves triangle without a key.
  std::vector<uint32_t> named, bound;
  for (const Binding &b : file) {
    named.push_back(b.button);
    bound.push_back(b.input);
  }
  std::vector<Binding> out;
  for (const Binding &b : defaults)
    if (!has(named, b.button) && !has(bound, b.input)) out.push_back(b);
  for (const Binding &b : file) {
    bool dup = false;
    // Only an exact repeat is dropped, so one input may still play two buttons.
    for (const Binding &o : out) dup |= o.input == b.input && o.button == b.button;
    if (!dup) out.push_back(b);
  }
  return out;
}

bool parse_keymap(std::string_view text, const std::string &file, const NameLookups &names, KeyMap *map,
                  std::vector<std::string> *messages) {
  std::vector<Binding> keys, controls;
  std::vector<std::string> notes, errors;
  int line_no = 0;
  auto say = [&](std::vector<std::string> &to, const std::string &what) {
    to.push_back(file + ":" + std::to_string(line_no) + ": " + what);
  };
  while (!text.empty()) {
    line_no++;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline consumes the rest, so the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    bool control_char = false;
    // The cast keeps bytes from 0x80 up from counting as negative where char is signed. Nulls are
    // caught too, which would otherwise cut names short in the C-string lookups.
    for (char c : line) control_char |= static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r';
    if (control_char) {
      say(errors, "a control character: expected 'button = key'");
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      say(errors, "expected 'button = key', found '" + std::string(line) + "'");
      continue;
    }
    std::string_view name = trim(line.substr(0, eq)), rest = trim(line.substr(eq + 1));
    int button = button_named(name);
    if (button < 0) {
      say(errors,
          name.empty() ? std::string("no button before '='") : "unknown button '" + std::string(name) + "'");
      continue;
    }
    if (rest.empty()) {
      say(errors, "no key after '" + std::string(name) + " ='");
      continue;
    }
    // rest is trimmed on each pass, so it starts with a nonblank character and every pass consumes
    // at least one.
    while (!rest.empty()) {
      size_t n = 0;
      while (n < rest.size() && !blank(rest[n])) n++;
      std::string input(rest.substr(0, n));
      rest = trim(rest.substr(n));
      // A bare "pad:" fails the length test and is looked up as a key name.
      if (input.size() > 4 && !strncasecmp(input.c_str(), "pad:", 4)) {
        int32_t c = names.control(input.c_str() + 4);
        if (c < 0)
          say(errors, "unknown controller input '" + input + "'");
        else
          controls.push_back({static_cast<uint32_t>(c), static_cast<uint8_t>(button)});
        continue;
      }
      int32_t k = names.key(input.c_str());
      // -2 has to be tested before the general negative case, which would report it as an unknown
      // key.
      if (k == -2) {
        say(errors, "key '" + input + "' cannot be told apart by the window (keysym above 0xffff)");
      } else if (k < 0) {
        say(errors, "unknown key '" + input + "'");
      } else {
        if (hotkey(static_cast<uint32_t>(k)))
          say(notes, "key '" + input + "' is also a hotkey of the window; it plays " +
                         pad_button_name(button) + " too");
        keys.push_back({static_cast<uint32_t>(k), static_cast<uint8_t>(button)});
      }
    }
  }
  *map = default_keymap();
  // Errors replace the notes, and the bindings gathered from good lines are discarded.
  if (!errors.empty()) {
    *messages = errors;
    messages->push_back(file + ": not used: the pad keeps its default keys and controller inputs");
    return false;
  }
  *messages = notes;
  map->keys = merge(map->keys, keys);
  map->controls = merge(map->controls, controls);
  return true;
}

std::string default_keys_file() {
  const char *xdg = getenv("XDG_CONFIG_HOME"), *home = getenv("HOME");
  // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tixa/keys.conf";
  if (home && home[0] == '/') return std::string(home) + "/.config/tixa/keys.conf";
  return "";
}

constexpr size_t KEYS_FILE_MAX = 1 << 20;  // a key file is a few dozen lines

bool load_keymap(const std::string &file, bool required, const NameLookups &names, KeyMap *map,
                 std::string *error) {
  *map = default_keymap();
  const char *kept = "; the pad keeps its default keys and controller inputs";
  FILE *f = fopen(file.c_str(), "rb");
  if (!f) {
    if (errno == ENOENT && !required) return true;
    *error = std::string("cannot be read: ") + strerror(errno);
    if (required) return false;
    note("%s: %s%s", file.c_str(), error->c_str(), kept);
    return true;
  }
  // Reading stops once the text exceeds the limit, so at most one extra buffer of 4096 bytes is
  // held.
  std::string text;
  char buf[4096];
  size_t n;
  while (text.size() <= KEYS_FILE_MAX && (n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool failed = ferror(f);
  // Saved before fclose, which may change errno.
  int err = errno;
  fclose(f);
  if (failed) {
    *error = std::string("cannot be read: ") + strerror(err);
    if (required) return false;
    note("%s: %s%s", file.c_str(), error->c_str(), kept);
    return true;
  }
  if (text.size() > KEYS_FILE_MAX) {
    // Returns true even for a required file, as false is kept for files that cannot be read.
    note("%s: larger than %zu bytes, not a key file%s", file.c_str(), KEYS_FILE_MAX, kept);
    return true;
  }
  std::vector<std::string> messages;
  // The result can be ignored: on failure map already holds the defaults and the messages say why.
  parse_keymap(text, file, names, map, &messages);
  // Messages quote text from the file, so they go through "%s" and a percent sign in them is not
  // taken as a format.
  for (const std::string &m : messages) note("%s", m.c_str());
  return true;
}
