/* Layout of the firmware image. Code and constants run from ROM at
   0xbfc00000; the exception vector and call stubs (0x80-0xcf), data, .bss
   and the boot stack live in RAM below 0x10000, where programs (loaded at
   0x10000 and up) do not reach; the shell runs from 0x80030000. Everything
   RAM-resident is stored in ROM after the code and copied at reset. */
OUTPUT_ARCH(mips)
ENTRY(_reset)

MEMORY {
  ROM (rx)     : ORIGIN = 0xbfc00000, LENGTH = 512K
  VECTORS (rwx): ORIGIN = 0x80000080, LENGTH = 0x80
  KERNEL (rw)  : ORIGIN = 0x80000200, LENGTH = 0xfe00
  SHELL (rwx)  : ORIGIN = 0x80030000, LENGTH = 64K
}

SECTIONS {
  .text : {
    KEEP(*(.text.reset))                 /* the reset entry comes first */
    *(.text .text.*)
  } > ROM

  .rodata : {
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > ROM

  .vectors : {
    KEEP(*(.vector_exception))           /* 0x80 */
    . = 0x20;
    KEEP(*(.vector_a0))                  /* 0xA0 */
    . = 0x30;
    KEEP(*(.vector_b0))                  /* 0xB0 */
    . = 0x40;
    KEEP(*(.vector_c0))                  /* 0xC0 */
    . = ALIGN(4);
  } > VECTORS AT > ROM

  .data : {
    *(.data .data.* .sdata .sdata.*)
    . = ALIGN(4);
  } > KERNEL AT > ROM

  .bss (NOLOAD) : {
    *(.bss .bss.* .sbss .sbss.* COMMON)
    . = ALIGN(4);
  } > KERNEL

  .shell : {
    KEEP(*(.shell))
    . = ALIGN(4);
  } > SHELL AT > ROM

  __vectors_start = ADDR(.vectors);
  __vectors_end = ADDR(.vectors) + SIZEOF(.vectors);
  __vectors_load = LOADADDR(.vectors);
  __data_start = ADDR(.data);
  __data_end = ADDR(.data) + SIZEOF(.data);
  __data_load = LOADADDR(.data);
  __bss_start = ADDR(.bss);
  __bss_end = ADDR(.bss) + SIZEOF(.bss);
  __shell_start = ADDR(.shell);
  __shell_end = ADDR(.shell) + SIZEOF(.shell);
  __shell_load = LOADADDR(.shell);

  __stack_top = 0x8000fff0;              /* boot and shell stack, grows down towards .bss */
  ASSERT(__bss_end <= 0x8000f000, "firmware data leaves no room for the stack below 0x80010000")
  ASSERT(__shell_start == 0x80030000, "the shell must start at 0x80030000")

  /DISCARD/ : {
    *(.reginfo) *(.MIPS.abiflags) *(.MIPS.options) *(.pdr) *(.gnu.attributes)
    *(.comment) *(.note*) *(.eh_frame*) *(.mdebug*)
  }
}
