// The crash report's symbols: the function, source line and callers of
// the faulting instruction, read from the program's ELF file (its symbol
// table, DWARF line table and call frame information, through elfutils'
// libelf and libdw). Only tixa links it; targets without it report no symbols.
#pragma once

#include <cstdio>

// The program's ELF file. named: given on the command line (--symbols), so
// that its absence is worth a line too; a file found beside the executable
// only is not.
void symbols_file(const char *path, bool named);

// For crash_report (driver/crash.h): reads the file (only now, when a report
// is due) and writes the backtrace of pc0 from the registers, or one line
// saying why there is none.
void symbols_report(FILE *out);
