// Save states in this process: a loaded state runs on as the machine it was
// saved from; bad files are refused with their reason and the machine left
// as it was; files are written whole or not at all.
#include "driver/state.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "gpu/gpu.h"
#include "gte/gte.h"
#include "hardware/hwr.h"
#include "peripherals/pad.h"
#include "tests/support/demo_run.h"
#include "tests/support/gl_fill.h"
#include "tests/support/gpu_packets.h"
#include "tests/support/machine_hash.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The machine as the tests see it, with what a state brings besides: the
// wait-skip switch and npc.
uint64_t state_hash() {
  const uint32_t more[] = {wait_skip, npc};
  return fnv_words(machine_hash(), more, sizeof more);
}

void fix_checksum(Bytes &b) {
  uint32_t crc = static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size() - 4)));
  memcpy(&b[b.size() - 4], &crc, 4);
}

void fix_length(Bytes &b) {
  uint64_t n = b.size();
  memcpy(&b[16], &n, 8);
}

// The offset in the file of the first byte after the tag and length of
// section tag.
size_t section_at(const Bytes &b, const char *tag) {
  for (size_t at = 24; at + 8 <= b.size() - 4;) {
    uint32_t len;
    memcpy(&len, &b[at + 4], 4);
    if (!memcmp(&b[at], tag, 4)) return at + 8;
    at += 8 + len;
  }
  ADD_FAILURE() << "no section " << tag;
  return 0;
}

template <class T>
void put(Bytes &b, const char *tag, size_t offset, T v) {
  memcpy(&b[section_at(b, tag) + offset], &v, sizeof v);
}

class States : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initglstuff(); }
  void SetUp() override {
    machine_reset();
    wait_skip = true;
  }
  void TearDown() override { wait_skip = true; }

  // cube.exe run for frames frames.
  static void cube_at(int frames) {
    machine_reset();
    ASSERT_TRUE(demo_start(OUR_FIRMWARE, CUBE_EXE));
    demo_frames(frames);
  }
};

// ---- the same machine after a load -----------------------------------------------

struct Demo {
  const char *name, *exe;
  int saved, end;  // frames
};
const Demo demos[] = {
    {"cube", CUBE_EXE, 20, 45},
    {"sprites", SPRITES_EXE, 20, 45},
    {"fractal", FRACTAL_EXE, 60, 80},  // saved while the picture is drawn
};
void PrintTo(const Demo &d, std::ostream *os) { *os << d.name; }

class Demos : public ::testing::TestWithParam<Demo> {
 protected:
  static void SetUpTestSuite() { initglstuff(); }
};

// Saved at one frame, run on to a later one; then loaded into another state
// of the machine and run to the same frame: the same machine. The other
// states: the same program further on (other VRAM, GL with drawing of its
// own to read back), and a fresh machine (the firmware not even booted).
TEST_P(Demos, LoadedRunGoesOnAsTheWholeRun) {
  const Demo &d = GetParam();
  machine_reset();
  ASSERT_TRUE(demo_start(OUR_FIRMWARE, d.exe));
  demo_frames(d.saved);
  const Bytes saved = state_bytes();
  demo_frames(d.end - d.saved);
  const uint64_t whole = state_hash();
  const Bytes at_end = state_bytes();

  const struct {
    const char *before;
    std::function<void()> make;
  } befores[] = {
      {"further on", [] { demo_frames(10); }},
      {"a fresh machine", [] { machine_reset(); }},
  };
  for (const auto &b : befores) {
    b.make();
    ASSERT_NE(state_hash(), whole) << b.before;
    std::string why;
    ASSERT_TRUE(state_from_bytes(saved.data(), saved.size(), why)) << b.before << ": " << why;
    demo_frames(d.end - d.saved);
    EXPECT_EQ(state_hash(), whole) << d.name << ", loaded into " << b.before << ": frame " << d.end
                                   << " after a load at frame " << d.saved;
    EXPECT_TRUE(state_bytes() == at_end) << b.before;
  }
}

INSTANTIATE_TEST_SUITE_P(State, Demos, ::testing::ValuesIn(demos),
                         [](const ::testing::TestParamInfo<Demo> &i) { return std::string(i.param.name); });

// GL's image of VRAM is the loaded one: GL drawing a few pixels after the
// load, and their tile read back whole, leaves the rest as loaded, not as GL
// had it before.
TEST_F(States, GlDrawsOverTheLoadedVram) {
  auto pattern = [](uint32_t i) { return rgba(i & 0xff, i >> 8 & 0xff, i >> 16 & 0xff, 0x80); };
  for (uint32_t i = 0; i < VRAM_PIXELS; i++) glbuf[i] = pattern(i);
  vram_cpu_wrote(0, 0, VRAM_W, VRAM_H);
  const Bytes saved = state_bytes();
  machine_reset();
  gl_fill(0, 0, VRAM_W, VRAM_H, rgba(200, 0, 0, 255));
  std::string why;
  ASSERT_TRUE(state_from_bytes(saved.data(), saved.size(), why)) << why;
  const uint32_t green = rgba(0, 255, 0, 255);
  gl_fill(8, 8, 4, 4, green);
  vram_cpu_read(0, 0, VRAM_W, VRAM_H);
  size_t wrong = 0, first = 0;
  for (uint32_t i = 0; i < VRAM_PIXELS; i++) {
    const uint32_t x = i % VRAM_W, y = i / VRAM_W;
    const bool drawn = x >= 8 && x < 12 && y >= 8 && y < 12;
    if (glbuf[i] != (drawn ? green : pattern(i)) && !wrong++) first = i;
  }
  EXPECT_EQ(wrong, 0u) << "first at (" << first % VRAM_W << ", " << first / VRAM_W << "): " << std::hex
                       << glbuf[first];
}

// A state holds RAM, not the spare word after it: a load leaves that word as
// it was, even when every byte of the state is the sentinel's.
TEST_F(States, TheSpareWordAfterRamIsNotInTheState) {
  constexpr uint32_t SENTINEL = 0x5a5a5a5a;
  RAM32[RAM_SIZE / 4] = SENTINEL;
  const Bytes saved = state_bytes();
  const uint8_t *sentinel = reinterpret_cast<const uint8_t *>(&SENTINEL);
  EXPECT_EQ(std::search(saved.begin(), saved.end(), sentinel, sentinel + 4), saved.end());
  machine_reset();
  RAM32[RAM_SIZE / 4] = 0x12345678;
  std::string why;
  ASSERT_TRUE(state_from_bytes(saved.data(), saved.size(), why)) << why;
  EXPECT_EQ(RAM32[RAM_SIZE / 4], 0x12345678u);
}

// What GL drew and glbuf has not seen yet is in the state.
TEST_F(States, SavedVramHasWhatGlDrew) {
  const uint32_t blue = rgba(0, 0, 255, 255);
  gl_fill(100, 50, 30, 20, blue);
  const Bytes saved = state_bytes();
  machine_reset();
  std::string why;
  ASSERT_TRUE(state_from_bytes(saved.data(), saved.size(), why)) << why;
  vram_cpu_read(0, 0, VRAM_W, VRAM_H);
  size_t in = 0, out = 0;  // pixels as expected inside the rectangle and outside
  for (uint32_t i = 0; i < VRAM_PIXELS; i++) {
    const uint32_t x = i % VRAM_W, y = i / VRAM_W;
    const bool inside = x >= 100 && x < 130 && y >= 50 && y < 70;
    (inside ? in : out) += glbuf[i] == (inside ? blue : 0);
  }
  EXPECT_EQ(in, 30u * 20u);
  EXPECT_EQ(out, VRAM_PIXELS - 30u * 20u);
}

// ---- bad files ---------------------------------------------------------------------

struct Bad {
  const char *name;
  std::function<void(Bytes &)> change;  // the checksum is made right again afterwards unless keep_crc
  const char *said;                     // part of the reason
  bool keep_crc = false;
};

const Bad bad_states[] = {
    {"magic", [](Bytes &b) { b[3] = 'B'; }, "not a Tixa save state", true},
    {"version", [](Bytes &b) { b[12] = 2; }, "format version 2; this Tixa reads version 1"},
    {"length_longer", [](Bytes &b) { b[16] += 1; }, "truncated: "},
    {"length_shorter", [](Bytes &b) { b[16] -= 1; }, "bytes where its header says"},
    {"length_huge", [](Bytes &b) { b[23] = 0x80; }, "truncated: "},
    {"checksum", [](Bytes &b) { b.back() ^= 0x10; }, "damaged: its checksum", true},
    {"byte_after_sections", [](Bytes &b) { b.insert(b.end() - 4, 0), fix_length(b); },
     "1 bytes after the last section"},
    {"section_order", [](Bytes &b) { b[section_at(b, "GPU ") - 8 + 3] = 'X'; }, "section GPU  expected"},
    {"section_longer", [](Bytes &b) { b[section_at(b, "GPU ") - 4] += 1; }, "1 bytes more than its fields"},
    {"section_shorter", [](Bytes &b) { b[section_at(b, "GPU ") - 4] -= 1; }, "section GPU  ends early"},
    {"section_past_end", [](Bytes &b) { b[section_at(b, "DRVR") - 1] = 0x7f; }, "section DRVR says"},
    {"array_size", [](Bytes &b) { put<uint32_t>(b, "MEM ", 0, 0x200004); },
     "RAM has 2097156 bytes, not 2097152"},
    {"na", [](Bytes &b) { put<uint32_t>(b, "CPU ", 292, 2); }, "na is 2, not 0 to 1"},
    {"r3r", [](Bytes &b) { put<uint32_t>(b, "HWR ", 65548, 1); }, "r3r is 1, not 0 or 2"},
    {"saute", [](Bytes &b) { put<uint32_t>(b, "BIOS", 0, 7); }, "saute is 7"},
    {"gp0mode", [](Bytes &b) { put<int32_t>(b, "GPU ", 64, 3); }, "gp0mode is 3, not 0 to 2"},
    {"cp", [](Bytes &b) { put<int32_t>(b, "GPU ", 68, 0x10); },
     "cp is 16, a command that is not implemented"},
    {"cpnum", [](Bytes &b) { put<int32_t>(b, "GPU ", 72, 16); }, "cpnum is 16, not 0 to 15"},
    {"clip_corner", [](Bytes &b) { put<int16_t>(b, "GPU ", 116, 0x401); }, "clip corner is 1025"},
    {"tp_x", [](Bytes &b) { put<int32_t>(b, "GPU ", 128, 65); }, "tp_x is 65, not a multiple of 64"},
    {"tp_pal", [](Bytes &b) { put<int32_t>(b, "GPU ", 136, 3); }, "tp_pal is 3, not 0 to 2"},
    {"width", [](Bytes &b) { put<int32_t>(b, "GPU ", 144, 1000); }, "width is 1000"},
    {"scissor", [](Bytes &b) { put<int32_t>(b, "DRAW", 8, 2000); }, "scissor width is 2000"},
    {"pad_init", [](Bytes &b) { put<uint32_t>(b, "PAD ", 4, 3); }, "pad_init is 3, not 0 to 2"},
    {"pad_buf", [](Bytes &b) { put<int32_t>(b, "PAD ", 8, 0x200001); }, "pad_buf is 2097153"},
    {"cacamode", [](Bytes &b) { put<uint32_t>(b, "CDRM", 0, 2); }, "cacamode is 2"},
    {"debug_flag", [](Bytes &b) { put<uint32_t>(b, "DRVR", 0, 0x100); }, "debug_flag is 256"},
    {"frame_thousands", [](Bytes &b) { put<int32_t>(b, "DRVR", 20, 0); }, "ncyc_user is 0"},
    {"vblank_past_ram", [](Bytes &b) { put<int32_t>(b, "DRVR", 24, 0x80000); },
     "V_Count is 524288, not 0 to 524287 or 2097152"},
    {"vblank_negative", [](Bytes &b) { put<int32_t>(b, "DRVR", 24, -1); }, "V_Count is -1"},
    {"wait_skip", [](Bytes &b) { put<uint8_t>(b, "DRVR", 28, 2); }, "wait_skip is 2"},
};

class BadStates : public States {
 protected:
  static void SetUpTestSuite() {
    States::SetUpTestSuite();
    cube_at(10);
    valid_ = new Bytes(state_bytes());
  }
  static void TearDownTestSuite() { delete valid_; }
  // The machine in another state than the file's.
  void SetUp() override {
    States::SetUp();
    cube_at(12);
    before_ = state_hash();
  }
  static Bytes *valid_;
  uint64_t before_ = 0;
};
Bytes *BadStates::valid_;

TEST_F(BadStates, TableOfFaults) {
  for (const Bad &bad : bad_states) {
    Bytes b = *valid_;
    bad.change(b);
    if (!bad.keep_crc) fix_checksum(b);
    std::string why;
    EXPECT_FALSE(state_from_bytes(b.data(), b.size(), why)) << bad.name;
    EXPECT_NE(why.find(bad.said), std::string::npos) << bad.name << ": said \"" << why << "\"";
    EXPECT_EQ(state_hash(), before_) << bad.name << ": the machine changed";
  }
  std::string why;  // and the file they came from loads
  EXPECT_TRUE(state_from_bytes(valid_->data(), valid_->size(), why)) << why;
  EXPECT_NE(state_hash(), before_);
}

TEST_F(BadStates, EveryTruncation) {
  const Bytes &v = *valid_;
  size_t wrong = 0, first_wrong = 0;
  std::string first_why, why;
  for (size_t n = 0; n < v.size(); n++) {
    why.clear();
    bool loaded = state_from_bytes(v.data(), n, why);
    bool said = why.find(n ? "truncated: " : "empty (0 bytes)") != std::string::npos;
    if (loaded || !said) {
      if (!wrong++) first_wrong = n, first_why = why;
    }
  }
  EXPECT_EQ(wrong, 0u) << "first at " << first_wrong << " bytes: \"" << first_why << "\"";
  EXPECT_EQ(state_hash(), before_);
}

TEST_F(BadStates, FlippedBytes) {
  Bytes b = *valid_;
  std::vector<size_t> offsets;
  for (size_t at = 24; at < b.size(); at += b.size() / 120) offsets.push_back(at);
  for (size_t at = b.size() - 8; at < b.size(); at++) offsets.push_back(at);  // the last field, the checksum
  for (size_t i = 0; i < offsets.size(); i++) {
    const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    b[offsets[i]] ^= bit;
    std::string why;
    EXPECT_FALSE(state_from_bytes(b.data(), b.size(), why)) << "byte " << offsets[i];
    EXPECT_EQ(why, "damaged: its checksum does not match its contents") << "byte " << offsets[i];
    b[offsets[i]] ^= bit;
  }
  EXPECT_EQ(state_hash(), before_);
}

// ---- files -------------------------------------------------------------------------

class StateFiles : public States {
 protected:
  void SetUp() override {
    States::SetUp();
    char tmpl[] = "/tmp/tixa-state-test.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override {
    States::TearDown();
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::set<std::string> names(const fs::path &d) {
    std::set<std::string> s;
    for (const auto &e : fs::directory_iterator(d)) s.insert(e.path().filename().string());
    return s;
  }
  static std::string read(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(StateFiles, RefusedFiles) {
  cube_at(5);
  const uint64_t before = state_hash();
  fs::create_directory(dir_ / "dir");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  std::ofstream(dir_ / "empty").close();
  std::ofstream(dir_ / "text") << "hello, not a state\n";
  const struct {
    const char *file, *said;
  } cases[] = {
      {"missing", ": no such file"},
      {"dir", " is a directory, not a save state"},
      {"fifo", " is not a regular file, not a save state"},
      {"empty", ": empty (0 bytes), not a save state"},
      {"text", ": not a Tixa save state (no TIXASTATE mark at its start)"},
  };
  for (const auto &c : cases) {
    std::string why, path = (dir_ / c.file).string();
    EXPECT_FALSE(load_state(path.c_str(), why)) << c.file;
    EXPECT_EQ(why, path + c.said);
    EXPECT_EQ(state_hash(), before) << c.file;
  }
}

TEST_F(StateFiles, SaveThenLoad) {
  cube_at(20);
  std::string why, path = (dir_ / "s").string();
  ASSERT_TRUE(save_state(path.c_str(), why)) << why;
  const uint64_t saved = state_hash();
  demo_frames(3);
  ASSERT_TRUE(load_state(path.c_str(), why)) << why;
  EXPECT_EQ(state_hash(), saved);
  EXPECT_EQ(names(dir_), std::set<std::string>{"s"});
}

// A slot written anew replaces the old file whole, in a directory of our
// own made on the first save; nothing else is left beside it.
TEST_F(StateFiles, SlotReplacedWhole) {
  setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  state_program("/somewhere/cube.exe");
  const std::string path = state_slot_path(2);
  EXPECT_EQ(path, (dir_ / "tixa/states/cube.2.state").string());
  cube_at(10);
  std::string why;
  ASSERT_TRUE(save_state(path.c_str(), why)) << why;
  EXPECT_EQ(fs::status(dir_ / "tixa/states").permissions() & fs::perms::all, fs::perms::owner_all);
  mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);

  std::ofstream(path, std::ios::binary) << std::string(6 << 20, 'x');  // longer than a state
  demo_frames(2);
  ASSERT_TRUE(save_state(path.c_str(), why)) << why;
  const Bytes now = state_bytes();
  EXPECT_TRUE(read(path) == std::string(now.begin(), now.end()));
  EXPECT_EQ(names(dir_ / "tixa/states"), std::set<std::string>{"cube.2.state"});
  unsetenv("XDG_DATA_HOME");
}

TEST_F(StateFiles, SlotPaths) {
  state_program("games/sprites.exe");
  const struct {
    const char *xdg, *home, *path;
  } cases[] = {
      {"/data", "/home/u", "/data/tixa/states/sprites.1.state"},
      {nullptr, "/home/u", "/home/u/.local/share/tixa/states/sprites.1.state"},
      {"relative", "/home/u", "/home/u/.local/share/tixa/states/sprites.1.state"},  // not absolute: ignored
      {nullptr, nullptr, ""},
  };
  const char *home = getenv("HOME");
  const std::string saved_home = home ? home : "";
  for (const auto &c : cases) {
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(state_slot_path(1), c.path) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  unsetenv("XDG_DATA_HOME");
  home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
}

// A write that fails half-way (here the file size limit, as a full disk
// would): the old file stays as it was and the temporary is removed.
TEST_F(StateFiles, FailedWriteKeepsTheOldFile) {
  const fs::path path = dir_ / "old.state";
  std::ofstream(path) << "the old state";
  cube_at(3);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1 << 20;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string why;
  bool saved_ok = save_state(path.c_str(), why);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved_ok);
  EXPECT_NE(why.find("File too large"), std::string::npos) << why;
  EXPECT_EQ(read(path), "the old state");
  EXPECT_EQ(names(dir_), std::set<std::string>{"old.state"});
}

// A directory we may not write in: nothing written, the old file kept. Root
// may write anywhere, so the save is made by a child that is nobody (a user
// namespace of its own, without a mapping for its user).
TEST_F(StateFiles, UnwritableDirectory) {
  const fs::path path = dir_ / "old.state";
  std::ofstream(path) << "the old state";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  cube_at(3);
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && unshare(CLONE_NEWUSER) != 0) _exit(77);
    std::string why;
    bool ok = save_state(path.c_str(), why);
    _exit(ok ? 1 : why.find("Permission denied") != std::string::npos ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user namespace to be nobody in";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save passed; 2: for another reason than the permission";
  EXPECT_EQ(read(path), "the old state");
  EXPECT_EQ(names(dir_), std::set<std::string>{"old.state"});
}

// Over something that is not a file: refused, the thing left alone.
TEST_F(StateFiles, NotAFileNotReplaced) {
  fs::create_directory(dir_ / "d");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  for (const char *name : {"d", "fifo"}) {
    std::string why, path = (dir_ / name).string();
    EXPECT_FALSE(save_state(path.c_str(), why)) << name;
    EXPECT_EQ(why, path + " exists and is not a regular file: not replaced");
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "d"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_EQ(names(dir_), (std::set<std::string>{"d", "fifo"}));
}

}  // namespace
