// Program loading. Whatever a file holds, only RAM offsets 0..0x1fffff are
// written: text or data that would run past the end of RAM is cut off there.
#include "driver/fileio.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/machine.h"

// Executable header fields (file offsets).
constexpr int EXE_PC = 0x10, EXE_GP = 0x14, EXE_ADDR = 0x18, EXE_SIZE = 0x1c, EXE_SP = 0x30;

static uint32_t le32(const uint8_t *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Copies up to max bytes of f into RAM at offset off, never past RAM's end.
static void read_into_ram(FILE *f, uint32_t off, uint32_t max) {
  uint32_t room = RAM_SIZE - off;
  if (max > room) max = room;
  size_t got = fread(RAM + off, 1, max, f);  // a short file fills only what it has
  ram_written(off, static_cast<uint32_t>(got));
}

int loadbios(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) return 0;
  size_t got = fread(ROM, 1, ROM_SIZE, f);
  (void)got;  // a shorter image leaves the rest of ROM zero
  fclose(f);
  return 1;
}

int loadexec(const char *path) {
  FILE *f = fopen(path, "rb");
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
  FILE *f = fopen(path, "rb");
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

static bool read_name(FILE *f, const char *script, char *name) {
  int n = read_token(f, name, NAME_MAX_LEN);
  if (n < 0)
    printf("PLL File %s: file name missing\n", script);
  else if (n > NAME_MAX_LEN)
    printf("PLL File %s: file name longer than %d characters\n", script, NAME_MAX_LEN);
  return n > 0 && n <= NAME_MAX_LEN;
}

static bool read_hex(FILE *f, const char *script, uint32_t *value) {
  char tok[32];
  char *end;
  int n = read_token(f, tok, sizeof tok - 1);
  unsigned long v = n > 0 ? strtoul(tok, &end, 16) : 0;
  if (n <= 0 || end == tok) {
    printf("PLL File %s: hexadecimal address missing\n", script);
    return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

int loadpll(const char *path) {
  FILE *f = fopen(path, "r");
  if (!f) {
    printf("PLL File %s not found!\n", path);
    return 0;
  }
  char tok[KEYWORD_MAX + 1], name[NAME_MAX_LEN + 1];
  uint32_t addr;
  int ok = 1;
  while (read_token(f, tok, KEYWORD_MAX) >= 0) {
    if (!strncmp(tok, "DATA", 4)) {
      if (!read_name(f, path, name) || !read_hex(f, path, &addr) || !loaddata(name, addr)) ok = 0;
    } else if (!strncmp(tok, "LOAD", 4)) {
      if (!read_name(f, path, name) || !loadexec(name)) ok = 0;
    } else if (!strncmp(tok, "SETPC", 5)) {
      if (!read_hex(f, path, &addr))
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

int loadanyfile(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) return 0;
  int c = fgetc(f);
  fclose(f);
  if (c == 'P') return loadexec(path) == 1;
  if (c == 'D' || c == 'L' || c == 'S') return loadpll(path) == 1;
  return 0;
}
