// Save states: the file around the owners' sections, its checks, and its
// atomic writing.
#include "driver/state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bios/syscall.h"
#include "cpu/cpu.h"
#include "cpu/memio.h"
#include "drawing/drawing.h"
#include "drawing/vram.h"
#include "driver/gdb.h"
#include "driver/init.h"
#include "gpu/gpu.h"
#include "gte/gte.h"
#include "hardware/hwr.h"
#include "peripherals/cdrom.h"
#include "peripherals/pad.h"

namespace {

constexpr char MAGIC[12] = {'T', 'I', 'X', 'A', 'S', 'T', 'A', 'T', 'E', '\r', '\n', '\x1a'};
constexpr size_t HEADER = sizeof MAGIC + 4 + 8;  // magic, version, length
constexpr size_t TRAILER = 4;                    // CRC-32
// Larger files are not read: a state is a few MiB.
constexpr uint64_t STATE_MAX_BYTES = 64u << 20;

// The owners, in the order of their sections. VRAM comes before the GPU,
// whose load may open the window at the loaded display mode.
struct Owner {
  char tag[5];
  void (*io)(StateIO &);
};
const Owner owners[] = {
    {"MEM ", memory_state},   // RAM, firmware image, expansion region
    {"CPU ", cpu_state},      // registers, delay slot, count
    {"HWR ", hwr_state},      // register page, DMA and CD-ROM latches
    {"BIOS", syscall_state},  // firmware call layer
    {"GTE ", gte_state},      // both register files
    {"VRAM", vram_state},     // glbuf, with all that GL drew
    {"DRAW", drawing_state},  // GL's scissor box
    {"GPU ", gpu_state},      // packet, drawing and display state
    {"PAD ", pad_state},      // buttons, buffer and its layout
    {"CDRM", cdrom_state},    // the no-operation flag
    {"DRVR", driver_state},   // options, frame length, vblank counter, traces
};

uint32_t le32(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
uint64_t le64(const uint8_t *p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return v;
}

uint32_t crc_of(const uint8_t *p, size_t n) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (n) {  // zlib takes at most 4 GiB at a time
    uInt k = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
    crc = crc32(crc, p, k);
    p += k;
    n -= k;
  }
  return static_cast<uint32_t>(crc);
}

// Every owner's section, read from body in the given mode (check or load).
bool sections(StateIO &s, const uint8_t *body, size_t n) {
  s.in = body;
  s.left = n;
  for (const Owner &o : owners) {
    if (s.left < 8) {
      s.fail(std::string("section ") + o.tag + " is missing (the file ends before it)");
      break;
    }
    if (memcmp(s.in, o.tag, 4)) {
      s.fail(std::string("section ") + o.tag + " expected, found another");
      break;
    }
    uint32_t len = le32(s.in + 4);
    s.in += 8;
    s.left -= 8;
    if (len > s.left) {
      s.fail(std::string("section ") + o.tag + " says " + std::to_string(len) + " bytes, the file has " +
             std::to_string(s.left) + " left");
      break;
    }
    size_t after = s.left - len;
    s.left = len;
    s.section = o.tag;
    o.io(s);
    if (s.failed()) break;
    if (s.left) {
      s.fail(std::string("section ") + o.tag + " has " + std::to_string(s.left) +
             " bytes more than its fields");
      break;
    }
    s.left = after;
  }
  if (!s.failed() && s.left) s.fail(std::to_string(s.left) + " bytes after the last section");
  return !s.failed();
}

std::string program_name = "tixa";

std::string slot_dir() {
  const char *data = getenv("XDG_DATA_HOME"), *home = getenv("HOME");
  if (data && data[0] == '/') return std::string(data) + "/tixa/states";  // relative ones are ignored
  if (home && *home) return std::string(home) + "/.local/share/tixa/states";
  return "";
}

// mkdir -p of dir, each new directory 0700; true when it is there.
bool make_dirs(const std::string &dir, std::string &why) {
  for (size_t at = 1; at <= dir.size(); at++) {
    if (at < dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      why = "cannot make the directory " + part + ": " + strerror(errno);
      return false;
    }
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = dir + " is not a directory";
    return false;
  }
  return true;
}

std::string dir_of(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_whole(int fd, const uint8_t *p, size_t n) {
  while (n) {
    ssize_t k = write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// A temporary file beside path, made by us alone (O_EXCL), 0644 less the umask.
int create_temporary(const std::string &path, std::string &tmp) {
  static unsigned serial;
  for (int attempt = 0; attempt < 100; attempt++) {
    tmp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::vector<uint8_t> state_bytes() {
  std::vector<uint8_t> out;
  out.reserve(5 << 20);  // a state of the examples is 4.6 MiB
  StateIO s(StateIO::save);
  s.out = &out;
  char magic[sizeof MAGIC];
  memcpy(magic, MAGIC, sizeof magic);
  s.io(magic, sizeof magic);
  uint32_t version = STATE_VERSION;
  uint64_t length = 0;  // filled in below
  s.value(version);
  s.value(length);
  for (const Owner &o : owners) {
    char tag[4];
    memcpy(tag, o.tag, 4);
    s.io(tag, 4);
    size_t at = out.size();
    uint32_t len = 0;
    s.value(len);
    o.io(s);
    len = static_cast<uint32_t>(out.size() - at - 4);
    memcpy(&out[at], &len, 4);
  }
  length = out.size() + TRAILER;
  memcpy(&out[sizeof MAGIC + 4], &length, 8);
  uint32_t crc = crc_of(out.data(), out.size());
  s.value(crc);
  return out;
}

bool state_from_bytes(const uint8_t *data, size_t n, std::string &why) {
  if (memcmp(data, MAGIC, n < sizeof MAGIC ? n : sizeof MAGIC) || n == 0) {
    why = n == 0 ? "empty (0 bytes), not a save state"
                 : "not a Tixa save state (no TIXASTATE mark at its start)";
    return false;
  }
  if (n < HEADER + TRAILER) {
    why = "truncated: " + std::to_string(n) + " bytes, too short for a state's header";
    return false;
  }
  uint32_t version = le32(data + sizeof MAGIC);
  if (version != STATE_VERSION) {
    why = "a state of format version " + std::to_string(version) + "; this Tixa reads version " +
          std::to_string(STATE_VERSION);
    return false;
  }
  uint64_t length = le64(data + sizeof MAGIC + 4);
  if (length != n) {  // one formatting, no allocation when why has room: a file cut anywhere is cheap
    char text[96];
    snprintf(text, sizeof text,
             length > n ? "truncated: %zu bytes of the %llu its header says"
                        : "%zu bytes where its header says %llu",
             n, static_cast<unsigned long long>(length));
    why = text;
    return false;
  }
  uint32_t stored = le32(data + n - TRAILER), crc = crc_of(data, n - TRAILER);
  if (stored != crc) {
    why = "damaged: its checksum does not match its contents";
    return false;
  }
  StateIO check(StateIO::check);
  if (!sections(check, data + HEADER, n - HEADER - TRAILER)) {
    why = check.why;
    return false;
  }
  StateIO load(StateIO::load);
  sections(load, data + HEADER, n - HEADER - TRAILER);  // the same bytes: passes
  gdb_state_loaded();
  return true;
}

bool load_state(const char *path, std::string &why) {
  std::string p = path;
  struct stat st;
  if (stat(path, &st) != 0) {
    why = p + (errno == ENOENT ? ": no such file" : std::string(": ") + strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = p + (S_ISDIR(st.st_mode) ? " is a directory" : " is not a regular file") + ", not a save state";
    return false;
  }
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO put in its place cannot make it wait
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = p + ": " + (fd < 0 ? strerror(errno) : "not a regular file");
    if (fd >= 0) close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > STATE_MAX_BYTES) {
    close(fd);
    why = p + ": " + std::to_string(st.st_size) + " bytes, too large to be a save state";
    return false;
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size) + 1);  // one more: a file that grew is seen
  size_t got = 0;
  while (got < data.size()) {
    ssize_t k = read(fd, data.data() + got, data.size() - got);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) {
      why = p + ": " + strerror(errno);
      close(fd);
      return false;
    }
    if (k == 0) break;
    got += static_cast<size_t>(k);
  }
  close(fd);
  if (!state_from_bytes(data.data(), got, why)) {
    why = p + ": " + why;
    return false;
  }
  return true;
}

bool save_state(const char *path, std::string &why) {
  std::string p = path;
  if (p.empty()) {
    why = "no file name for the state";
    return false;
  }
  std::string dir = dir_of(p), slots = slot_dir();
  if (!slots.empty() && dir == slots && !make_dirs(slots, why)) return false;
  struct stat st;
  if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    why = p + " exists and is not a regular file: not replaced";
    return false;
  }
  std::vector<uint8_t> bytes = state_bytes();
  std::string tmp;
  int fd = create_temporary(p, tmp);
  if (fd < 0) {
    why = "cannot write in " + dir + ": " + strerror(errno);
    return false;
  }
  bool ok = write_whole(fd, bytes.data(), bytes.size());
  int err = errno;
  if (ok && fsync(fd) != 0) ok = false, err = errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && rename(tmp.c_str(), path) != 0) ok = false, err = errno;
  if (!ok) {
    unlink(tmp.c_str());
    why = "cannot write " + p + ": " + strerror(err) + " (the old file, if any, is kept)";
    return false;
  }
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // the rename itself on disk
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

void state_program(const char *path) {
  std::string base = path;
  size_t slash = base.rfind('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  if (!base.empty()) program_name = base;
}

std::string state_slot_path(int slot) {
  std::string dir = slot_dir();
  if (dir.empty()) return "";
  return dir + "/" + program_name + "." + std::to_string(slot) + ".state";
}
