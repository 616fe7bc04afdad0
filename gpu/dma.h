// The GPU's two DMA channels: GPU blocks and packet lists (DMA2), and the
// ordering-table clear (DMA6).
#pragma once

#include <cstdint>

void gpudma(uint32_t madr, uint32_t bcr, uint32_t chcr);  // GPU channel (DMA2)
void otcdma(uint32_t madr, uint32_t bcr, uint32_t chcr);  // ordering-table clear (DMA6)
