// elf2exe [--stack=ADDR] input.elf output.exe
// Converts a console program linked as a MIPS ELF executable into the
// console's executable format. Exit status 1 with a message on any error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/elfexe.h"

static int usage() {
  fprintf(stderr, "usage: elf2exe [--stack=ADDR] input.elf output.exe\n");
  return 1;
}

static bool read_file(const char *path, std::vector<uint8_t> &data) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

static bool write_file(const char *path, const std::vector<uint8_t> &data) {
  FILE *f = fopen(path, "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = fclose(f) == 0 && ok;
  if (!ok) remove(path);
  return ok;
}

int main(int argc, char **argv) {
  uint32_t stack = EXE_DEFAULT_STACK;
  const char *paths[2];
  int npaths = 0;
  for (int i = 1; i < argc; i++) {
    if (!strncmp(argv[i], "--stack=", 8)) {
      char *end;
      errno = 0;
      unsigned long v = strtoul(argv[i] + 8, &end, 0);
      if (end == argv[i] + 8 || *end || errno || v > 0xffffffffUL) {
        fprintf(stderr, "elf2exe: bad stack address '%s'\n", argv[i] + 8);
        return 1;
      }
      stack = static_cast<uint32_t>(v);
    } else if (argv[i][0] == '-' && argv[i][1]) {
      return usage();
    } else if (npaths < 2) {
      paths[npaths++] = argv[i];
    } else {
      return usage();
    }
  }
  if (npaths != 2) return usage();

  std::vector<uint8_t> elf, exe;
  if (!read_file(paths[0], elf)) {
    fprintf(stderr, "elf2exe: cannot read %s: %s\n", paths[0], strerror(errno));
    return 1;
  }
  std::string err = elf_to_exe(elf, stack, exe);
  if (!err.empty()) {
    fprintf(stderr, "elf2exe: %s: %s\n", paths[0], err.c_str());
    return 1;
  }
  if (!write_file(paths[1], exe)) {
    fprintf(stderr, "elf2exe: cannot write %s: %s\n", paths[1], strerror(errno));
    return 1;
  }
  return 0;
}
