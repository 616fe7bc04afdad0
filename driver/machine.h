// The emulated console as plain global state: memory, CPU registers, counters,
// options and the flags that link the subsystems. State that belongs to one
// subsystem is declared in that subsystem's header (gte/gte.h, gpu/gpu.h,
// hardware/hwr.h, drawing/vram.h, cpu/dasm.h, peripherals/pad.h).
//
// Storage is static, so it all starts zeroed or at the start value written
// here; each unit's reset puts back the state it owns (driver/init.h).
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "guest memory views assume a little-endian host");

// ---- memory ----------------------------------------------------------------
// Word arrays give the storage its alignment; the typed views below share it
// (the build uses -fno-strict-aliasing). A view is a constant pointer: the
// compiler folds it into the array's address.
inline uint32_t RAM32[0x200004 / 4];  // 2 MiB main RAM + one spare word at 0x200000
inline uint32_t ROM32[0x80000 / 4];   // 512 KiB firmware image, CPU-writable
inline uint32_t PAR32[0x10000 / 4];   // expansion region at 0x1f000000
inline uint32_t HRM32[0x10000 / 4];   // scratchpad + I/O page at 0x1f800000

inline uint8_t *const RAM = reinterpret_cast<uint8_t *>(RAM32);
inline int8_t *const SRAM = reinterpret_cast<int8_t *>(RAM32);
inline uint16_t *const RAM16 = reinterpret_cast<uint16_t *>(RAM32);
inline int16_t *const SRAM16 = reinterpret_cast<int16_t *>(RAM32);
inline uint8_t *const ROM = reinterpret_cast<uint8_t *>(ROM32);
inline int8_t *const SROM = reinterpret_cast<int8_t *>(ROM32);
inline uint16_t *const ROM16 = reinterpret_cast<uint16_t *>(ROM32);
inline int16_t *const SROM16 = reinterpret_cast<int16_t *>(ROM32);
inline uint8_t *const PAR = reinterpret_cast<uint8_t *>(PAR32);
inline int8_t *const SPAR = reinterpret_cast<int8_t *>(PAR32);
inline uint16_t *const PAR16 = reinterpret_cast<uint16_t *>(PAR32);
inline int16_t *const SPAR16 = reinterpret_cast<int16_t *>(PAR32);
inline uint8_t *const HRM = reinterpret_cast<uint8_t *>(HRM32);
inline uint16_t *const HRM16 = reinterpret_cast<uint16_t *>(HRM32);

constexpr uint32_t RAM_SIZE = 0x200000;  // bytes the CPU can reach
constexpr uint32_t ROM_SIZE = 0x80000;

// Every write into RAM passes here once written: CPU stores and everything
// else that writes guest RAM (DMA, the ordering-table clear, the pad buffer,
// the vblank counter, the loaders). offset is a RAM byte offset and wraps
// within RAM; bytes >= RAM_SIZE means all of it. Translated code over the
// written bytes is dropped (cpu/recompiler.cpp, code_written); until there
// is any, this costs one test. (Translated stores skip it on the pages that
// hold no translated code, where it would do nothing.) (The debugger's watchpoints compare the
// watched bytes instead, at no cost to a run without them.)
inline bool code_translated;  // some RAM holds translated code
void code_written(uint32_t offset, uint32_t bytes);
inline void ram_written(uint32_t offset, uint32_t bytes) {
  if (code_translated) [[unlikely]]
    code_written(offset, bytes);
}

// ---- CPU -------------------------------------------------------------------
inline uint32_t gpr[32];  // r0..r31; r0 is forced back to 0 after every instruction
inline uint32_t cp0[32];  // 12 status (bit 16 isolates cache), 13 cause, 14 EPC
inline uint32_t HI, LO;
inline uint32_t pc0;  // address of the instruction being executed
inline uint32_t oc;   // instruction word last fetched

inline int32_t *const SR = reinterpret_cast<int32_t *>(gpr);
inline int32_t *const SHI = reinterpret_cast<int32_t *>(&HI);
inline int32_t *const SLO = reinterpret_cast<int32_t *>(&LO);

// branch delay: na = jump requested by this instruction, nb = its target,
// nc = the delay slot is running; the jump happens at its end
inline uint32_t na, nb, nc;
// the instruction's successor, pc0 + 4 unless it enters the exception
// handler; kept while the instruction may call what changes it
inline uint32_t npc;

inline uint32_t nstp;            // instructions executed (reset when the boot run ends)
inline int32_t ncyc = 300;       // instructions per frame
inline int32_t ncyc_user = 180;  // option -v: thousands of instructions per frame

// ---- guest locations found at run time ---------------------------------------
inline int32_t V_Count = 0x200000;  // RAM32 index of the guest's vblank counter
inline int32_t pad_buf = 0x200000;  // RAM byte offset of the pad buffer; 0x200000 = none

// ---- linking flags -----------------------------------------------------------
inline uint32_t saute;              // 1: the firmware call was answered here
inline uint32_t cacamode;           // CD-ROM nop seen: vblank counter advances on read
inline uint8_t screen_mode = 0xff;  // display mode of the open window; 0xff = none

// ---- options -----------------------------------------------------------------
inline int32_t force_pal;   // -p
inline int32_t notextures;  // -n
inline int32_t anti_alias;  // -b
inline int32_t colordepth;  // -X n

// ---- traces ------------------------------------------------------------------
inline uint32_t debug_flag;
enum : uint32_t {
  DBG_BIOS = 0x01,  // firmware calls
  DBG_HWR = 0x02,   // word/halfword register accesses
  DBG_GPU = 0x04,   // GP0/GP1 traffic, "New frame"
  DBG_DMA = 0x08,
  DBG_PRIM = 0x10,  // every primitive drawn
  DBG_COP0 = 0x20,
  DBG_GTE = 0x40,
  DBG_BYTE = 0x80,  // byte register accesses, CD-ROM commands
};
