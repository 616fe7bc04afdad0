/*
 * Declares a 32-bit doubling function, needing just the standard integer types.
 */
#pragma once
#include <cstdint>
uint32_t twice(uint32_t x);
