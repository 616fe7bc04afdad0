// Interception of the firmware's call entries 0xA0, 0xB0 and 0xC0.
#pragma once

#include <cstdint>

// Offered every taken jump once its delay slot has run. Returns saute: 1 when
// the call was answered here and pc0 already holds the return address. Kept
// out of line: the CPU's inlined tail reaches it only at the call entries.
[[gnu::noinline]] uint32_t appelle(uint32_t target);

// Forgets the last answer (saute).
void syscall_reset();

struct StateIO;
// Saves or loads the last answer (driver/state.h).
void syscall_state(StateIO &s);

void sys_a0(uint32_t function);
void sys_b0(uint32_t function);
void sys_c0();
