// GPU command layer: the GP0/GP1 ports, packet assembly, the drawing state,
// the display mode and image transfers.
//
// Image transfers (GP0 0xa0/0xc0, block DMA) and VRAM copies (GP0 0x80) wrap
// at the edges of VRAM: x modulo 1024, y modulo 512. An empty transfer
// rectangle (width or height 0) is complete at once.
#pragma once

#include <cstdint>

#include "drawing/vram.h"
#include "driver/machine.h"

// ---- state -------------------------------------------------------------------
inline uint32_t pak[15];  // current GP0 packet, command word first
inline int16_t *const sspak = reinterpret_cast<int16_t *>(pak);
inline int32_t gp0mode;  // 1 command word next, 0 parameter, 2 image data
inline int32_t cp, cpnum;
inline int32_t c2g_x, c2g_y, c2g_w, c2g_h, c2g_c;  // transfer rectangle and pixels done
inline int32_t clip_x, clip_y, clip_w, clip_h;     // drawing area, corners inclusive
inline int16_t oxi, oyi, oxf, oyf;
inline int32_t ofs_x, ofs_y;  // drawing offset
inline int32_t tp_x, tp_y, tp_pal, tx_pal;

inline int32_t width, height;   // displayed area
inline int32_t dofs_x, dofs_y;  // its VRAM origin

// Per command byte: index of the last word of its packet; CPMAX_NONE: not implemented.
constexpr uint8_t CPMAX_NONE = 9;
extern const uint8_t cpmax[256];

// ---- ports -------------------------------------------------------------------
void gp0write(uint32_t word);     // a word arrives at GP0 (0x1f801810)
void primitive(uint32_t word);    // starts a packet with its command word
void execprim(uint32_t command);  // executes the packet in pak
void gpufunc(uint32_t word);      // a word arrives at GP1 (0x1f801814)
uint32_t gp0read();               // a 32-bit load from GP0
uint32_t setts(uint32_t word);    // colour mode of a texture-page attribute: 1 4-bit, 2 8-bit, 0 direct

// GP1 0x08 with this mode byte: sets width and height and (re)opens the
// window when the mode changes.
void initscreen(uint32_t mode);

// VRAM-to-VRAM copy of the packet in pak (GP0 0x80).
void moveimage();

// ---- the transfer rectangle, shared with the DMA engines -------------------------
// Pixel i of the rectangle, in row order, is at column i mod w and row i / w
// from its corner; positions wrap at the edges of VRAM.
inline uint32_t xfer_w() { return static_cast<uint32_t>(c2g_w) & 0xffff; }
inline uint32_t xfer_size() { return xfer_w() * (static_cast<uint32_t>(c2g_h) & 0xffff); }
inline uint32_t xfer_count() { return static_cast<uint32_t>(c2g_c); }  // held unsigned in c2g_c

// glbuf element of VRAM column x, line y (wrapping).
inline uint32_t vram_index(uint32_t x, uint32_t y) { return (y % VRAM_H) * VRAM_W + x % VRAM_W; }

// Calls sync on the VRAM rectangles covering pixels first..first+n-1 of the
// transfer rectangle, x0 being its corner's column.
void xfer_sync(void (*sync)(int, int, int, int), uint32_t x0, uint32_t first, uint32_t n);

// Clears the packet, drawing and transfer state and the display state (no
// mode set). VRAM belongs to the consistency unit (vram_reset).
void gpu_reset();

struct StateIO;
// Saves or loads the packet, drawing, transfer and display state. A load
// whose display mode or size differs from the current one leaves the window
// showing the loaded mode, as GP1 0x08 would: closed, then opened at the
// loaded size (none for no mode) (driver/state.h).
void gpu_state(StateIO &s);
