// Program loading. Whatever a file holds, only RAM offsets 0..0x1fffff are
// written: text or data that would run past the end of RAM is cut off there.
// Only regular files are read: a directory, a FIFO or a device is refused
// before it is opened, so that no load waits on one or reads without end.
#include "driver/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/machine.h"

// Executable header fields (file offsets).
constexpr int EXE_PC = 0x10, EXE_GP = 0x14, EXE_ADDR = 0x18, EXE_SIZE = 0x1c, EXE_SP = 0x30;

static std::string why;  // load_error()

static void vappend(const char *fmt, va_list ap) {
  va_list again;
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, fmt, again);
  va_end(again);
  if (n <= 0) return;
  size_t at = why.size();
  why.resize(at + n + 1);
  vsnprintf(why.data() + at, n + 1, fmt, ap);
  why.resize(at + n);
}

// Records why a load failed (failed) or adds to that reason (failed_more).
[[gnu::format(printf, 1, 2)]] static void failed(const char *fmt, ...) {
  why.clear();
  va_list ap;
  va_start(ap, fmt);
  vappend(fmt, ap);
  va_end(ap);
}

[[gnu::format(printf, 1, 2)]] static void failed_more(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vappend(fmt, ap);
  va_end(ap);
}

const char *load_error() { return why.c_str(); }

static uint32_t le32(const uint8_t *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Why a file that exists is no regular file, in the message's words.
static void not_regular(const char *path, mode_t mode, const char *wanted) {
  if (S_ISDIR(mode)) {
    size_t n = strlen(path);
    failed("%s%s is a directory, not %s", path, n && path[n - 1] == '/' ? "" : "/", wanted);
  } else if (S_ISFIFO(mode))
    failed("%s is a FIFO (named pipe), not %s", path, wanted);
  else if (S_ISCHR(mode))
    failed("%s is a character device, not %s", path, wanted);
  else if (S_ISBLK(mode))
    failed("%s is a block device, not %s", path, wanted);
  else if (S_ISSOCK(mode))
    failed("%s is a socket, not %s", path, wanted);
  else
    failed("%s is not a regular file, so not %s", path, wanted);
}

static void cannot_open(const char *path, int err) {
  if (err == ENOENT)
    failed("%s: no such file", path);
  else if (err == EACCES)
    failed("%s: permission denied (the file cannot be read)", path);
  else
    failed("%s: %s", path, strerror(err));
}

// Opens path for reading if it is a regular file; otherwise
// records why not (wanted: what the file was to be) and returns nullptr.
// stat() sees a FIFO or a device before any open, and the open cannot wait
// on a FIFO put in its place meanwhile (O_NONBLOCK; no effect on a regular
// file's reads).
static FILE *open_regular(const char *path, const char *wanted) {
  struct stat st;
  if (stat(path, &st) != 0) {
    cannot_open(path, errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    not_regular(path, st.st_mode, wanted);
    return nullptr;
  }
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  FILE *f = nullptr;
  if (fd < 0 || fstat(fd, &st) != 0)
    cannot_open(path, errno);
  else if (!S_ISREG(st.st_mode))  // replaced since the stat
    not_regular(path, st.st_mode, wanted);
  else if (!(f = fdopen(fd, "rb")))
    cannot_open(path, errno);
  if (!f && fd >= 0) close(fd);
  return f;
}

// Copies up to max bytes of f into RAM at offset off, never past RAM's end.
static void read_into_ram(FILE *f, uint32_t off, uint32_t max) {
  uint32_t room = RAM_SIZE - off;
  if (max > room) max = room;
  size_t got = fread(RAM + off, 1, max, f);  // a short file fills only what it has
  ram_written(off, static_cast<uint32_t>(got));
}

int loadbios(const char *path) {
  FILE *f = open_regular(path, "a firmware image");
  if (!f) return 0;
  size_t got = fread(ROM, 1, ROM_SIZE, f);
  (void)got;  // a shorter image leaves the rest of ROM zero
  fclose(f);
  return 1;
}

int loadexec(const char *path) {
  FILE *f = open_regular(path, "an executable");
  if (!f) return 0;
  printf("# Tixa # Loading exec %s ... ", path);
  uint8_t hdr[0x800] = {};  // fields a short header lacks read as 0
  size_t got = fread(hdr, 1, sizeof hdr, f);
  (void)got;
  read_into_ram(f, le32(hdr + EXE_ADDR) & 0x1fffff, le32(hdr + EXE_SIZE));
  pc0 = le32(hdr + EXE_PC);
  gpr[28] = le32(hdr + EXE_GP);
  gpr[29] = le32(hdr + EXE_SP);
  fclose(f);
  printf("OK\n");
  return 1;
}

int loaddata(const char *path, uint32_t addr) {
  printf("# Tixa # Loading data %s at 0x%8.8x ... ", path, addr);
  FILE *f = open_regular(path, "a data file");
  if (!f) return 0;
  read_into_ram(f, addr & 0x1fffff, RAM_SIZE);
  fclose(f);
  printf("OK\n");
  return 1;
}

// Reads the next white-space separated token, keeping at most max characters
// of it in buf; the rest of an over-long token is consumed. Returns the full
// length of the token, or -1 at the end of the file.
static int read_token(FILE *f, char *buf, int max) {
  int c;
  do c = fgetc(f);
  while (c != EOF && isspace(c));
  if (c == EOF) return -1;
  int n = 0;
  for (; c != EOF && !isspace(c); c = fgetc(f), n++)
    if (n < max) buf[n] = static_cast<char>(c);
  buf[n < max ? n : max] = 0;
  return n;
}

constexpr int KEYWORD_MAX = 7, NAME_MAX_LEN = 99;

static bool read_name(FILE *f, const char *script, const char *command, char *name) {
  int n = read_token(f, name, NAME_MAX_LEN);
  if (n < 0) {
    printf("PLL File %s: file name missing\n", script);
    failed("%s: %s without a file name", script, command);
  } else if (n > NAME_MAX_LEN) {
    printf("PLL File %s: file name longer than %d characters\n", script, NAME_MAX_LEN);
    failed("%s: the file name of a %s is longer than %d characters", script, command, NAME_MAX_LEN);
  }
  return n > 0 && n <= NAME_MAX_LEN;
}

static bool read_hex(FILE *f, const char *script, const char *command, uint32_t *value) {
  char tok[32];
  char *end;
  int n = read_token(f, tok, sizeof tok - 1);
  unsigned long v = n > 0 ? strtoul(tok, &end, 16) : 0;
  if (n <= 0 || end == tok) {
    printf("PLL File %s: hexadecimal address missing\n", script);
    failed("%s: %s without a hexadecimal address", script, command);
    return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

int loadpll(const char *path) {
  FILE *f = open_regular(path, "a load script");
  if (!f) {
    printf("PLL File %s not found!\n", path);
    return 0;
  }
  char tok[KEYWORD_MAX + 1], name[NAME_MAX_LEN + 1];
  uint32_t addr;
  int ok = 1;
  while (read_token(f, tok, KEYWORD_MAX) >= 0) {
    if (!strncmp(tok, "DATA", 4)) {
      if (!read_name(f, path, "DATA", name) || !read_hex(f, path, "DATA", &addr))
        ok = 0;
      else if (!loaddata(name, addr)) {
        failed_more(" (DATA in %s)", path);
        ok = 0;
      }
    } else if (!strncmp(tok, "LOAD", 4)) {
      if (!read_name(f, path, "LOAD", name))
        ok = 0;
      else if (!loadexec(name)) {
        failed_more(" (LOAD in %s)", path);
        ok = 0;
      }
    } else if (!strncmp(tok, "SETPC", 5)) {
      if (!read_hex(f, path, "SETPC", &addr))
        ok = 0;
      else {
        printf("Setting pc0 at 0x%8.8x\n", addr);
        pc0 = addr;
      }
    }
    if (!ok) break;
  }
  fclose(f);
  return ok;
}

// The executable that the SDK makes beside an ELF file: its name with .exe.
static std::string exe_beside(const char *elf) {
  std::string name = elf;
  size_t base = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > base) name.resize(dot);
  return name + ".exe";
}

// Why a regular file whose first n bytes are head is neither kind of file.
static void not_a_program(const char *path, const uint8_t *head, size_t n) {
  if (n == 0) {
    failed("%s is 0 bytes long: too short for an executable header or a load script", path);
    return;
  }
  if (n >= 4 && !memcmp(head,
                        "\x7f"
                        "ELF",
                        4)) {
    std::string exe = exe_beside(path);
    struct stat st;
    if (exe == path)
      failed("%s is an ELF file: convert it with elf2exe", path);
    else if (stat(exe.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      failed("%s is an ELF file: convert it with elf2exe, or run %s", path, exe.c_str());
    else
      failed("%s is an ELF file: convert it with elf2exe into %s", path, exe.c_str());
    return;
  }
  std::string bytes;
  for (size_t i = 0; i < n; i++) {
    char hex[4];
    snprintf(hex, sizeof hex, " %02x", head[i]);
    bytes += hex;
  }
  failed("%s is not an executable (first byte P) or a load script (D, L or S): it begins%s", path,
         bytes.c_str());
}

int loadanyfile(const char *path) {
  FILE *f = open_regular(path, "an executable or a load script");
  if (!f) return 0;
  uint8_t head[8];
  size_t n = fread(head, 1, sizeof head, f);
  int err = ferror(f) ? errno : 0;
  fclose(f);
  if (err) {
    cannot_open(path, err);
    return 0;
  }
  if (n && head[0] == 'P') return loadexec(path) == 1;
  if (n && (head[0] == 'D' || head[0] == 'L' || head[0] == 'S')) return loadpll(path) == 1;
  not_a_program(path, head, n);
  return 0;
}
