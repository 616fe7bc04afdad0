// Loading console executables, raw data files and load scripts into RAM.
// Only regular files are read; each call returns 0 when a file cannot be
// used, and load_error() then says why.
#pragma once

#include <cstdint>

int loadanyfile(const char *path);              // by first byte: 'P' exec, 'D'/'L'/'S' script
int loadexec(const char *path);                 // text to RAM, sets pc0, gp, sp
int loaddata(const char *path, uint32_t addr);  // raw bytes to RAM at addr
int loadpll(const char *path);                  // DATA/LOAD/SETPC script

// Reads the firmware image into ROM; 0 when the file is missing, cannot be
// read or is no regular file. An empty file reads as no bytes (the start-up
// refuses it; a fuzz harness boots whatever image it wrote).
int loadbios(const char *path);

// Why the last of these calls that returned 0 failed: one line naming the
// file (no newline), for standard error; for a file a script names, the
// script too. The calls print nothing on standard error themselves.
const char *load_error();
