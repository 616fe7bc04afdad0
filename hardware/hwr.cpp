// Register page: for now plain storage of the page; loads read back what was stored.
#include "hardware/hwr.h"

#include "driver/machine.h"

void hwrite(uint32_t value, uint32_t offset) { HRM32[(offset & 0xffff) >> 2] = value; }
void hwrite_word(uint32_t value, uint32_t offset) {
  HRM16[(offset & 0xffff) >> 1] = static_cast<uint16_t>(value);
}
void hwrite_byte(uint32_t value, uint32_t offset) { HRM[offset & 0xffff] = static_cast<uint8_t>(value); }
uint32_t hread(uint32_t offset) { return HRM32[(offset & 0xffff) >> 2]; }
uint32_t hread_word(uint32_t offset) { return HRM16[(offset & 0xffff) >> 1]; }
uint32_t hread_byte(uint32_t offset) { return HRM[offset & 0xffff]; }
