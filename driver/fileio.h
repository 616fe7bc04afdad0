// Loading console executables, raw data files and load scripts into RAM.
#pragma once

#include <cstdint>

int loadanyfile(const char *path);              // by first byte: 'P' exec, 'D'/'L'/'S' script
int loadexec(const char *path);                 // text to RAM, sets pc0, gp, sp
int loaddata(const char *path, uint32_t addr);  // raw bytes to RAM at addr
int loadpll(const char *path);                  // DATA/LOAD/SETPC script

// Reads the firmware image into ROM; 0 when the file cannot be opened.
int loadbios(const char *path);
