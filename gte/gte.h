// The geometry engine (coprocessor 2).
#pragma once

#include <cstdint>

#include "driver/machine.h"

inline uint32_t gte_r1[32];  // data registers
inline uint32_t gte_r2[32];  // control registers

inline int32_t *const IGTE_R1 = reinterpret_cast<int32_t *>(gte_r1);
inline int32_t *const IGTE_R2 = reinterpret_cast<int32_t *>(gte_r2);
inline int16_t *const SGTE_R1 = reinterpret_cast<int16_t *>(gte_r1);
inline int16_t *const SGTE_R2 = reinterpret_cast<int16_t *>(gte_r2);
inline uint8_t *const BGTE_R1 = reinterpret_cast<uint8_t *>(gte_r1);

// Clears both register files.
void gte_reset();

struct StateIO;
// Saves or loads both register files (driver/state.h).
void gte_state(StateIO &s);

// Executes one coprocessor-2 instruction word (transfer or command).
void gte_opcode(uint32_t word);

// LZCS lookup: after a write to register 30, sets LZCR for the values it knows.
void dolzc();

// The commands; each works on gte_r1 and gte_r2 only.
void gte_rtps();               // perspective transformation of vector 0
void gte_rtpt();               // the same for vectors 0, 1 and 2
void gte_avsz3();              // OTZ from SZ1..SZ3 and ZSF3
void gte_avsz4();              // OTZ from SZ0..SZ3 and ZSF4
void gte_nclip();              // MAC0 = doubled signed area of SXY0..SXY2
void gte_mvmva(uint32_t arg);  // arg = bits 11-20 of the word: lm, cv, v, mx, sf
void gte_nccs();               // lights vertex 0 and pushes the colour FIFO

// Saturation of a real value to a register's range: lower bound first, then
// upper, then truncation toward zero.
int32_t limAS(double x);          // -0x8000..0x7fff
int32_t limAU(double x);          // 0..0x7fff
int32_t limAC(double x, int lm);  // ..0x7fff, lower bound by lm (0: -0x8000, 1: 0, 2/3: fatal)
int32_t limB(double x);           // 0..0xff
int32_t limC(double x);           // 0..0xffff
int32_t limD(double x);           // -0x400..0x3ff
int32_t limE(double x);           // 0..0xfff
uint32_t limMAC(double x);        // 0..0xffffffff
