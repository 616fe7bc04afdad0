/* Console executable for the firmware tests: a 2048-byte header built from
   the symbols below, then the program, loaded at 0x80010000. objcopy -O
   binary turns the linked file into the executable. */
OUTPUT_ARCH(mips)
ENTRY(_start)

SECTIONS {
  .header 0x8000f800 : {
    BYTE(0x50) BYTE(0x53) BYTE(0x2d) BYTE(0x58)     /* "PS-X EXE" */
    BYTE(0x20) BYTE(0x45) BYTE(0x58) BYTE(0x45)
    LONG(0) LONG(0)
    LONG(_start)                                    /* 0x10 entry pc */
    LONG(0)                                         /* 0x14 gp: unused, built with -G0 */
    LONG(__load_start)                              /* 0x18 load address */
    LONG(__load_end - __load_start)                 /* 0x1c load size */
    LONG(0) LONG(0) LONG(0) LONG(0)
    LONG(__stack_top)                               /* 0x30 stack */
    . = 0x800;
  }

  .text 0x80010000 : {
    __load_start = .;
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.* .sdata .sdata.*)
    . = ALIGN(0x800);                               /* the format loads whole 2048-byte blocks */
    __load_end = .;
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* .sbss .sbss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  __end = .;
  __stack_top = 0x801fff00;

  /DISCARD/ : {
    *(.reginfo) *(.MIPS.abiflags) *(.MIPS.options) *(.pdr) *(.gnu.attributes)
    *(.comment) *(.note*) *(.eh_frame*) *(.mdebug*)
  }
}
