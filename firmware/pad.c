/* Controller pad calls of table B0. There is no pad driver: the buffers the
   program names are filled with 0xFF (no pad data, no button pressed), and
   the machine writes the button state into them when the program reads them.
   InitPad (0x12) takes two buffers of the newer layout (status, id, buttons),
   the older call (0x15) one 32-bit button word. */
#include "firmware.h"

int InitPad(uint8_t *buf1, size_t size1, uint8_t *buf2, size_t size2) {
  if (buf1) memset(buf1, 0xff, size1);
  if (buf2) memset(buf2, 0xff, size2);
  return 1;
}

int StartPad(void) { return 1; }

void StopPad(void) {}

int InitPadOld(uint32_t type, uint8_t *buttons) { /* type 0x20000000 or 0x20000001, else refused */
  if ((type & ~1u) != 0x20000000) return 0;
  if (buttons) memset(buttons, 0xff, 4);
  return 2;
}
