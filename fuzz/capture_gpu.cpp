// Seeds for fuzz_gpu: runs a console program on our firmware with the GPU
// trace on and turns the GP0/GP1 traffic it prints (words stored or fed by
// DMA, GP0 loads) into fuzz_gpu's records.
//
// usage: fuzz_capture_gpu PROGRAM.exe FRAMES MAX_RECORDS OUT
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/fileio.h"
#include "driver/machine.h"
#include "fuzz/harness.h"

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s PROGRAM.exe FRAMES MAX_RECORDS OUT\n", argv[0]);
    return 2;
  }
  char trace[] = "/tmp/tixa-capture-XXXXXX";
  int fd = mkstemp(trace);
  if (fd < 0) return 1;
  setenv("TIXA_FUZZ_VERBOSE", "1", 1);
  fuzz_init();
  if (!freopen(trace, "w", stdout)) return 1;
  fuzz_reset(false);  // the whole run is recorded, however long it takes
  const std::vector<uint8_t> &fw = firmware_image();
  memcpy(ROM, fw.data(), fw.size());
  if (!boot_bounded()) return 1;
  if (!loadanyfile(argv[1])) {
    fprintf(stderr, "%s: cannot load %s\n", argv[0], argv[1]);
    return 1;
  }
  debug_flag = DBG_GPU;
  until_quit([&] { run_frames(atoi(argv[2]), 180000); });
  fflush(stdout);

  FILE *in = fopen(trace, "r");
  FILE *out = fopen(argv[4], "wb");
  if (!in || !out) return 1;
  long left = atol(argv[3]);
  char line[512];
  while (left > 0 && fgets(line, sizeof line, in)) {
    unsigned w;
    const char *p;
    uint8_t tag;
    if ((p = strstr(line, "GP0 primitive ")) && sscanf(p, "GP0 primitive %x", &w) == 1)
      tag = 0;
    else if ((p = strstr(line, "GP0 pak data ")) && sscanf(p, "GP0 pak data %x", &w) == 1)
      tag = 1;
    else if ((p = strstr(line, "GP0 transfert data ")) && sscanf(p, "GP0 transfert data %x", &w) == 1)
      tag = 2;
    else if ((p = strstr(line, "GP1 command ")) && sscanf(p, "GP1 command %x", &w) == 1)
      tag = 3;
    else if (strstr(line, "GP0 reading transfert data"))
      tag = 4;
    else
      continue;
    fputc(tag, out);
    if (tag != 4)
      for (int k = 0; k < 4; k++) fputc((w >> (8 * k)) & 0xff, out);
    left--;
  }
  fclose(out);
  fclose(in);
  unlink(trace);
  return 0;
}
