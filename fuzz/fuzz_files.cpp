// The files the program reads: an executable, a load script with the data
// files it names, or a firmware image, through the real loaders, then the
// boot run and a few frames, as main does them.
//
// Input: byte 0 selects what the rest is (bits 0-1) and the options -n, -b,
// -p (bits 2, 3, 4); byte 1 is the trace mask; then the payload:
//   0  an executable given on the command line (loadanyfile: first byte 'P')
//   1  an executable loaded by a script's LOAD (loadexec: any first byte)
//   2  a load script, then the files it may name, each after the separator
//      "@@FILE@@": the first is "f1", the next "f2", ... (loadanyfile of it)
//   3  a firmware image: it is booted, and the machine runs on from where
//      the boot run stopped, as with no file argument
// Kinds 0-2 boot our own firmware first. With bit 5 of byte 0 set, the rest
// is a save state instead, loaded into the reset machine, which then runs
// the frames from it (its options and trace mask are the state's):
//   byte 1 bit 0 clear: edits of a valid state (our firmware booted, one
//     frame run): records of a u32 offset (modulo the state's size), a u8
//     count and that many bytes, written over the state; then its length and
//     checksum are made right again, so that the checks of its sections are
//     what decides (state_from_bytes)
//   byte 1 bit 0 set: the file as it is (load_state)
// Every file is written to a private directory, which is the working
// directory.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/fileio.h"
#include "driver/machine.h"
#include "driver/state.h"
#include "fuzz/harness.h"

namespace {

// Enough to see a loaded program start; running programs is fuzz_guest's part.
constexpr int FRAMES = 2;
constexpr int32_t FRAME_INSTRUCTIONS = 5000;
constexpr size_t MAX_FILES = 8;
constexpr std::string_view SEPARATOR = "@@FILE@@";

std::vector<std::string> written;  // files of the current input, removed after it

void write_file(const std::string &name, const uint8_t *data, size_t n) {
  FILE *f = fopen(name.c_str(), "wb");
  if (!f) abort();
  if (n && fwrite(data, 1, n, f) != n) abort();
  fclose(f);
  written.push_back(name);
}

// The script and its files: chunks of the payload between separators.
void write_script(const uint8_t *p, size_t n) {
  std::string_view rest(reinterpret_cast<const char *>(p), n);
  for (size_t i = 0; i <= MAX_FILES; i++) {
    size_t end = i < MAX_FILES ? rest.find(SEPARATOR) : std::string_view::npos;
    std::string_view chunk = rest.substr(0, end);
    write_file(i == 0 ? "s" : "f" + std::to_string(i), reinterpret_cast<const uint8_t *>(chunk.data()),
               chunk.size());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + SEPARATOR.size());
  }
}

void load_firmware(const uint8_t *p, size_t n, int kind) {
  printf("# Tixa # Loading Bios in memory...");
  if (kind == 3) {
    write_file("bios", p, n);
    if (!loadbios("bios")) abort();
  } else {
    const std::vector<uint8_t> &image = firmware_image();
    memcpy(ROM, image.data(), image.size());  // what loadbios reads from it
  }
  printf("OK\n");
}

// The state the edits are made over; made once, before the first input.
std::vector<uint8_t> base_state;

void make_base_state() {
  fuzz_reset(false);
  const std::vector<uint8_t> &image = firmware_image();
  memcpy(ROM, image.data(), image.size());
  if (!boot_bounded()) abort();
  until_quit([] { run_frames(1, FRAME_INSTRUCTIONS); });
  base_state = state_bytes();
}

void run_state(const uint8_t *p, size_t n, bool raw) {
  bool loaded;
  std::string why;
  if (raw) {
    write_file("st", p, n);
    loaded = load_state("st", why);
  } else {
    std::vector<uint8_t> b = base_state;
    Bytes in{p, n};
    while (!in.empty()) {
      size_t at = in.word() % b.size();
      for (uint8_t k = in.byte(); k && !in.empty() && at < b.size(); k--) b[at++] = in.byte();
    }
    uint64_t length = b.size();
    memcpy(&b[16], &length, 8);  // after the magic and the version
    uint32_t crc = static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size() - 4)));
    memcpy(&b[b.size() - 4], &crc, 4);
    loaded = state_from_bytes(b.data(), b.size(), why);
  }
  if (loaded) until_quit([] { run_frames(FRAMES, FRAME_INSTRUCTIONS); });
}

void run(const uint8_t *data, size_t size) {
  if (size < 2) return;
  if (data[0] & 0x20) return run_state(data + 2, size - 2, data[1] & 1);
  const int kind = data[0] & 3;
  const uint8_t *p = data + 2;
  const size_t n = size - 2;
  load_firmware(p, n, kind);
  if (kind == 3) debug_flag = data[1];  // traces of our own firmware's boot would only cost time
  if (!boot_bounded()) return;
  debug_flag = data[1];
  notextures = (data[0] >> 2) & 1;
  anti_alias = (data[0] >> 3) & 1;
  force_pal = (data[0] >> 4) & 1;
  until_quit([&] {
    int loaded = 1;
    switch (kind) {
      case 0: write_file("f1", p, n), loaded = loadanyfile("f1"); break;
      case 1: write_file("f1", p, n), loaded = loadexec("f1"); break;
      case 2: write_script(p, n), loaded = loadanyfile("s"); break;
      default: break;
    }
    if (!loaded) {
      printf("File invalid\n");
      quit(QUIT_START);
    }
    run_frames(FRAMES, FRAME_INSTRUCTIONS);
  });
}

char dir[] = "/tmp/tixa-fuzz-files-XXXXXX";  // the working directory during a run
int home = -1;                               // the directory libFuzzer works in

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  firmware_image();  // read once, a relative TIXA_FUZZ_BIOS from where libFuzzer was started
  fuzz_init();
  make_base_state();
  home = open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || !mkdtemp(dir)) abort();
  atexit([] { rmdir(dir); });  // empty unless an input crashed the process
  return 0;
}

// Crash reports are written while the private directory is the working one:
// give libFuzzer an absolute -artifact_prefix (fuzz/run.sh does).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (chdir(dir) != 0) abort();
  fuzz_reset();
  run(data, size);
  fuzz_check();
  for (const std::string &name : written) unlink(name.c_str());
  written.clear();
  if (fchdir(home) != 0) abort();  // libFuzzer's relative corpus paths
  return 0;
}
