// Save states: the whole machine in one file, so that a run continues
// exactly as if it had never stopped.
//
// The file, little-endian, fixed-size fields:
//   "TIXASTATE\r\n\x1a"  magic (12 bytes)
//   u32                  format version (STATE_VERSION)
//   u64                  length of the whole file in bytes
//   sections             one per owner of machine state, in a fixed order:
//                        a 4-byte tag, u32 length of what follows, the fields
//   u32                  CRC-32 (zlib's) of every byte before it
// An array field is a u32 byte count and the bytes. Each owner writes and
// reads its own section with one function next to its reset (cpu_state,
// gpu_state, ...), through a StateIO, the same code in both directions.
//
// Loading takes the whole file into memory and checks all of it first
// (magic, version, length, checksum, every section's tag and length, every
// array's size, the values that index arrays or select modes); only then is
// the machine changed. A refused file leaves the machine as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

constexpr uint32_t STATE_VERSION = 1;

// The serialiser every owner's state function is given. Saving appends the
// fields to out; checking reads them from the file without touching the
// machine and records the first value that is out of its range; loading
// reads them into the machine (only after a check of the same bytes passed).
struct StateIO {
  enum Mode { save, check, load };
  explicit StateIO(Mode m) : mode(m) {}

  Mode mode;
  std::vector<uint8_t> *out = nullptr;  // save
  const uint8_t *in = nullptr;          // check, load: what is still to read
  size_t left = 0;
  const char *section = "";  // the tag of the section being read, for messages
  std::string why;           // check: the first fault, empty while none

  bool loading() const { return mode == load; }
  bool failed() const { return !why.empty(); }

  // Records the first fault of the file (check).
  void fail(const std::string &text) {
    if (why.empty()) why = text;
    left = 0;
  }

  // n bytes at p: written (save), skipped (check), read (load).
  void io(void *p, size_t n) {
    if (mode == save) {
      size_t at = out->size();
      out->resize(at + n);
      memcpy(out->data() + at, p, n);
      return;
    }
    if (left < n) return fail(std::string("section ") + section + " ends early");
    if (mode == load) memcpy(p, in, n);
    in += n;
    left -= n;
  }

  // A fixed-size integer field; returns its value in the file (the machine's
  // when saving) while the machine keeps its own when checking.
  template <class T>
  T value(T &v) {
    T x = v;
    if (mode == save) {
      io(&x, sizeof x);
      return x;
    }
    if (left < sizeof x) {
      fail(std::string("section ") + section + " ends early");
      return T{};
    }
    memcpy(&x, in, sizeof x);
    if (mode == load) v = x;
    in += sizeof x;
    left -= sizeof x;
    return x;
  }

  // A field whose value must lie in [lo, hi] (or equal other, for a
  // sentinel such as "none").
  template <class T>
  T value(T &v, const char *name, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
    T x = value(v);
    if (mode == check && !failed() && (x < lo || x > hi))
      fail(std::string("section ") + section + ": " + name + " is " + std::to_string(x) + ", not " +
           std::to_string(lo) + " to " + std::to_string(hi));
    return x;
  }
  template <class T>
  T value(T &v, const char *name, std::type_identity_t<T> lo, std::type_identity_t<T> hi,
          std::type_identity_t<T> other) {
    T x = value(v);
    if (mode == check && !failed() && (x < lo || x > hi) && x != other)
      fail(std::string("section ") + section + ": " + name + " is " + std::to_string(x) + ", not " +
           std::to_string(lo) + " to " + std::to_string(hi) + " or " + std::to_string(other));
    return x;
  }

  // Checking: a rule that values read so far must keep, said as what when broken.
  void require(bool ok, const std::string &what) {
    if (mode == check && !failed() && !ok) fail(std::string("section ") + section + ": " + what);
  }

  // An array: its byte count, which must be n, then its bytes.
  void array(void *p, uint32_t n, const char *name) {
    uint32_t want = n;
    uint32_t size = value(want);
    if (mode != save && !failed() && size != n)
      return fail(std::string("section ") + section + ": " + name + " has " + std::to_string(size) +
                  " bytes, not " + std::to_string(n));
    io(p, n);
  }
};

// Both of these are for between frames (as --save-state and --load-state
// use them, or a key taken at a frame's end), never from inside an
// instruction such as a stop point within a GPU packet: the state is the
// machine between two instructions, and a loaded one starts a frame.
//
// Writes the machine to path, atomically: a new file beside it, synced, then
// renamed over it; on any failure the old file is kept, nothing is left
// behind and why says what went wrong. A path in the slots' directory
// (state_slot_path) has that directory made (0700) when it is missing.
bool save_state(const char *path, std::string &why);

// Reads the state at path into the machine; false, with why and the machine
// untouched, when the file cannot be read or is refused.
bool load_state(const char *path, std::string &why);

// The same from and to memory: the machine as a state file's bytes, and
// those bytes checked and loaded (false, with why, and the machine untouched
// when they are refused).
std::vector<uint8_t> state_bytes();
bool state_from_bytes(const uint8_t *data, size_t n, std::string &why);

// The program the slots belong to: the base name of path without its
// extension (main calls this for each file it loads).
void state_program(const char *path);

// The file of save slot slot for the program loaded last:
// $XDG_DATA_HOME/tixa/states/<program>.<slot>.state (XDG_DATA_HOME defaults
// to ~/.local/share; <program> is "tixa" before any file was loaded). ""
// when neither XDG_DATA_HOME nor HOME is set.
std::string state_slot_path(int slot);
