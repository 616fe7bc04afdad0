/* Console executable: a 2 KiB header, then the program text, which the
 * loader copies to GUEST_LOAD_ADDRESS (given with --defsym). Every header
 * field is computed from the link. objcopy -O binary writes the file. */
OUTPUT_FORMAT("elf32-tradlittlemips")
OUTPUT_ARCH(mips)
ENTRY(_start)

__stack = 0x801ffff0;

SECTIONS
{
  .header GUEST_LOAD_ADDRESS - 0x800 : {
    BYTE(0x50) BYTE(0x53) BYTE(0x2d) BYTE(0x58)   /* 0x00 "PS-X EXE" */
    BYTE(0x20) BYTE(0x45) BYTE(0x58) BYTE(0x45)
    LONG(0) LONG(0)                               /* 0x08 */
    LONG(_start)                                  /* 0x10 entry pc */
    LONG(_gp)                                     /* 0x14 gp */
    LONG(__text_start)                            /* 0x18 load address */
    LONG(__text_end - __text_start)               /* 0x1c load size */
    LONG(0) LONG(0) LONG(0) LONG(0)               /* 0x20 data and bss: unused */
    LONG(__stack)                                 /* 0x30 stack address */
    LONG(0)                                       /* 0x34 stack size */
    FILL(0)
    . = 0x800;
  }

  .text GUEST_LOAD_ADDRESS : {
    __text_start = .;
    *(.text.start)          /* a program's code at its load address */
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.* .sdata .sdata.*)
    . = ALIGN(4);
    __text_end = .;
  }
  _gp = ALIGN(__text_end, 16) + 0x7ff0;

  .bss (NOLOAD) : { *(.bss .bss.* .sbss .sbss.* COMMON) }

  /DISCARD/ : { *(.reginfo) *(.MIPS.abiflags) *(.MIPS.options) *(.pdr) *(.gnu.attributes)
                *(.comment) *(.note .note.*) *(.mdebug.*) }
}
