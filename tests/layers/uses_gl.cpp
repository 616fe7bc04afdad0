/*
 * Triples a 32-bit number, and reaches OpenGL's header through gl_inside.h.
 */
#include "gl_inside.h"
#include "plain.h"

uint32_t thrice(uint32_t x) { return 3 * x; }
