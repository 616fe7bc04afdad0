// A GDB remote stub (option --gdb): one debugger over TCP on 127.0.0.1,
// speaking GDB's remote serial protocol for a 32-bit little-endian MIPS
// without FPU (the FPU's registers read as 0).
//
// Nothing here runs without the option: main's frame loop calls run_frame()
// as always, and only while a debugger is attached gdb_run_frame() instead,
// which looks at the breakpoints and watchpoints before each instruction
// (while there are any), and at the
// debugger's Ctrl-C between slices of STOP_CHECK_INTERVAL instructions.
#pragma once

#include <cstdint>
#include <string>

constexpr int GDB_DEFAULT_PORT = 2345;
constexpr uint32_t GDB_MAX_BREAKPOINTS = 64;

// Listens on 127.0.0.1:port (0: a free port the system picks), says the port
// on standard error, waits for one debugger and serves it with the machine
// stopped at pc0 until the debugger resumes it or goes. False, with the
// reason on standard error, when the port cannot be listened on.
bool gdb_start(int port);

// Whether a debugger is attached.
bool gdb_attached();

// One frame while a debugger is attached: ncyc instructions, counted across
// the stops in between, then end_frame(). When the debugger detaches in the
// middle, the frame's remaining instructions run as run_frame runs them.
void gdb_run_frame();

// ---- the protocol, for the tests ---------------------------------------------------

// What the stub does with one packet's payload (checksum and framing already
// taken off, binary data unescaped): the reply's payload ("" for an unknown
// packet). A packet that resumes the machine (c, s, vCont) or ends the
// debugging (D) sets *action to 'c', 's' or 'D' and has no reply of its own;
// k sets 'k'. Otherwise *action is 0.
std::string gdb_handle(const std::string &packet, char *action);

// The breakpoints (Z0/Z1) the debugger holds; forgets them and the watchpoints.
bool gdb_breakpoint_at(uint32_t addr);
void gdb_clear_breakpoints();

// The memory access of instruction w with the registers as they are: 'r'
// for a load, 'w' for a store, with the bytes [*addr, *addr + *len) (the
// aligned word for LWL, LWR, SWL, SWR); 0 for no access.
int gdb_access(uint32_t w, uint32_t *addr, uint32_t *len);

// The watchpoint (Z2 write, Z3 read, Z4 access) the instruction at pc0 is
// about to hit: "watch", "rwatch" or "awatch", with the watchpoint's address
// in *watched; nullptr for none. RAM's mirrors count as one memory.
const char *gdb_watch_hit(uint32_t *watched);

// A save state was loaded (driver/state.h): the watched bytes are seen anew,
// so that the load does not look like a write to them.
void gdb_state_loaded();
