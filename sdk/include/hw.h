/* The I/O register page at 0x1f801000. Access each register with its own
   width: the DMA, GPU and interrupt registers are 32-bit, the CD-ROM ones
   8-bit. */
#ifndef CONSOLE_HW_H
#define CONSOLE_HW_H

#include <stdint.h>

#define HW32(addr) (*(volatile uint32_t *)(addr))
#define HW16(addr) (*(volatile uint16_t *)(addr))
#define HW8(addr) (*(volatile uint8_t *)(addr))

/* Interrupt controller */
#define I_STAT HW32(0x1f801070) /* a store ANDs: write ~bit to acknowledge */
#define I_MASK HW32(0x1f801074)

/* DMA channel 2, GPU */
#define DMA_GPU_MADR HW32(0x1f8010a0) /* RAM address */
#define DMA_GPU_BCR HW32(0x1f8010a4)  /* blocks << 16 | words per block */
#define DMA_GPU_CHCR HW32(0x1f8010a8) /* bit 24 stays set while busy */

/* DMA channel 6, ordering-table clear */
#define DMA_OTC_MADR HW32(0x1f8010e0) /* address of the table's last entry */
#define DMA_OTC_BCR HW32(0x1f8010e4)  /* number of entries */
#define DMA_OTC_CHCR HW32(0x1f8010e8)

#define DMA_DPCR HW32(0x1f8010f0) /* channel enables, bit 3 of each nibble */
#define DMA_DICR HW32(0x1f8010f4)

#define DPCR_GPU 0x00000800u /* channel 2 enable */
#define DPCR_OTC 0x08000000u /* channel 6 enable */

#define CHCR_BUSY 0x01000000u
#define CHCR_GPU_FROM_VRAM 0x01000200u /* block, VRAM to RAM */
#define CHCR_GPU_TO_VRAM 0x01000201u   /* block, RAM to VRAM */
#define CHCR_GPU_LIST 0x01000401u      /* linked list to GP0 */
#define CHCR_OTC 0x11000002u           /* clear, walking down */

/* Root counter 1 (horizontal blanks) */
#define TIMER1_COUNT HW32(0x1f801110) /* read as a word: the current line */
#define TIMER1_MODE HW32(0x1f801114)
#define TIMER1_TARGET HW32(0x1f801118)

/* GPU ports */
#define GP0 HW32(0x1f801810)     /* store: drawing commands and image data */
#define GPUREAD HW32(0x1f801810) /* load: image data from VRAM */
#define GP1 HW32(0x1f801814)     /* store: display control */
#define GPUSTAT HW32(0x1f801814) /* load: status */

#define GPUSTAT_CMD_READY (1u << 26)  /* accepts a command word */
#define GPUSTAT_READ_READY (1u << 27) /* VRAM data waits in GPUREAD */
#define GPUSTAT_DMA_READY (1u << 28)  /* accepts a DMA block */

/* CD-ROM controller, byte registers */
#define CD_INDEX HW8(0x1f801800) /* index and status */
#define CD_CMD HW8(0x1f801801)   /* store: command; load: response */
#define CD_PARAM HW8(0x1f801802) /* store: parameter; load: data */
#define CD_REQ HW8(0x1f801803)   /* request and interrupt flags */

#endif
