/* Every SDK header in one program, built with newlib and without it
   (headers_nolibc): they compile together either way, and bios.h says which
   C library it declares for. */
#include <bios.h>
#include <gpu.h>
#include <gte.h>
#include <hw.h>
#include <pad.h>
#include <text.h>
#include <vsync.h>

int main(void) {
  printf("C library: %s\n", CONSOLE_NEWLIB ? "newlib" : "the firmware's");
  printf("display mode word %08x, start button %08x, GTE register %d, text cell %dx%d\n",
         (unsigned)GP1_DISPLAY_MODE(MODE_H320 | MODE_PAL), (unsigned)PAD1_START, GTE_LZCS, TEXT_W, TEXT_H);
  char word[16];
  strcpy(word, "both");
  printf("strlen(\"%s\") = %d, abs(-3) = %d\n", word, (int)strlen(word), abs(-3));
  return 0;
}
