// The whole emulated console as plain global state.
//
// Every unit reads and writes these directly. Storage is static, so it all
// starts zeroed; initall() sets the few non-zero start values.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "guest memory views assume a little-endian host");

// ---- memory ----------------------------------------------------------------
// Word arrays give the storage its alignment; the byte/halfword views below
// share it (the build uses -fno-strict-aliasing).
inline uint32_t RAM32[0x200004 / 4];  // 2 MiB main RAM + one spare word at 0x200000
inline uint32_t ROM32[0x80000 / 4];   // 512 KiB firmware image, CPU-writable
inline uint32_t PAR32[0x10000 / 4];   // expansion region at 0x1f000000
inline uint32_t HRM32[0x10000 / 4];   // scratchpad + I/O page at 0x1f800000

#define RAM (reinterpret_cast<uint8_t *>(RAM32))
#define SRAM (reinterpret_cast<int8_t *>(RAM32))
#define RAM16 (reinterpret_cast<uint16_t *>(RAM32))
#define SRAM16 (reinterpret_cast<int16_t *>(RAM32))
#define ROM (reinterpret_cast<uint8_t *>(ROM32))
#define SROM (reinterpret_cast<int8_t *>(ROM32))
#define ROM16 (reinterpret_cast<uint16_t *>(ROM32))
#define SROM16 (reinterpret_cast<int16_t *>(ROM32))
#define PAR (reinterpret_cast<uint8_t *>(PAR32))
#define SPAR (reinterpret_cast<int8_t *>(PAR32))
#define PAR16 (reinterpret_cast<uint16_t *>(PAR32))
#define SPAR16 (reinterpret_cast<int16_t *>(PAR32))
#define HRM (reinterpret_cast<uint8_t *>(HRM32))
#define HRM16 (reinterpret_cast<uint16_t *>(HRM32))

constexpr uint32_t RAM_SIZE = 0x200000;  // bytes the CPU can reach
constexpr uint32_t ROM_SIZE = 0x80000;

// ---- CPU -------------------------------------------------------------------
inline uint32_t gpr[32];  // r0..r31; r0 is forced back to 0 after every instruction
inline uint32_t cp0[32];  // 12 status (bit 16 isolates cache), 13 cause, 14 EPC
inline uint32_t HI, LO;
inline uint32_t pc0;  // address of the instruction being executed
inline uint32_t oc;   // instruction word last fetched

#define SR (reinterpret_cast<int32_t *>(gpr))
#define SHI (reinterpret_cast<int32_t *>(&HI))
#define SLO (reinterpret_cast<int32_t *>(&LO))

// branch delay: na = jump requested by this instruction, nb = its target,
// nc = the delay slot is running; the jump happens at its end
inline uint32_t na, nb, nc;

inline uint32_t nstp;            // instructions executed (reset when the boot run ends)
inline int32_t ncyc = 300;       // instructions per frame
inline int32_t ncyc_user = 180;  // option -v: thousands of instructions per frame

// ---- guest locations found at run time ---------------------------------------
inline int32_t V_Count = 0x200000;  // RAM32 index of the guest's vblank counter
inline int32_t pad_buf = 0x200000;  // RAM byte offset of the pad buffer; 0x200000 = none
inline uint32_t pad_init;           // 0 none, 1 after B0 0x15, 2 after B0 0x12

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

// ---- hardware registers ------------------------------------------------------
inline uint32_t dma1, dma2;  // latched DMA address and block words
inline uint32_t r3r;         // CD-ROM register 0x1803, alternates 0/2

// ---- geometry engine -----------------------------------------------------------
inline uint32_t gte_r1[32];  // data registers
inline uint32_t gte_r2[32];  // control registers

#define IGTE_R1 (reinterpret_cast<int32_t *>(gte_r1))
#define IGTE_R2 (reinterpret_cast<int32_t *>(gte_r2))
#define SGTE_R1 (reinterpret_cast<int16_t *>(gte_r1))
#define SGTE_R2 (reinterpret_cast<int16_t *>(gte_r2))
#define BGTE_R1 (reinterpret_cast<uint8_t *>(gte_r1))

// ---- GPU command layer -----------------------------------------------------------
inline uint32_t pak[15];  // current GP0 packet, command word first
#define sspak (reinterpret_cast<int16_t *>(pak))
inline int32_t gp0mode;  // 1 command word next, 0 parameter, 2 image data
inline int32_t cp, cpnum;
inline int32_t c2g_x, c2g_y, c2g_w, c2g_h, c2g_c;
inline int32_t clip_x, clip_y, clip_w, clip_h;
inline int16_t oxi, oyi, oxf, oyf;
inline int32_t ofs_x, ofs_y;
inline int32_t tp_x, tp_y, tp_pal, tx_pal;

// ---- display -------------------------------------------------------------------
inline uint32_t glbuf[1024 * 512];  // VRAM as 32-bit RGBA pixels, row y = VRAM line y
inline int32_t width, height;       // displayed area
inline int32_t dofs_x, dofs_y;      // its VRAM origin

// ---- disassembler ----------------------------------------------------------------
inline char distring[256];
