#include "cpu/dasm.h"
#include "driver/machine.h"
char *dasm(uint32_t) { return distring; }
