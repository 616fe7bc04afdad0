// No controllers: for targets without a window (tests, fuzz harnesses,
// benchmarks), which start no controller library.
#include "peripherals/controller.h"

void controller_open() {}
void controller_poll() {}
uint64_t controller_inputs() { return 0; }
int32_t controller_input_named(const char *) { return -1; }
void controller_reset() {}
