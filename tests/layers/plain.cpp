/*
 * Doubles a 32-bit number, modulo 2^32: 0x80000000 gives 0.
 */
#include "plain.h"

#include <cstdint>

uint32_t twice(uint32_t x) { return 2 * x; }
