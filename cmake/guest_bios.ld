/* Raw firmware image: the CPU starts at its first byte, 0xbfc00000. */
OUTPUT_FORMAT("elf32-tradlittlemips")
OUTPUT_ARCH(mips)
ENTRY(_start)

SECTIONS
{
  .text 0xbfc00000 : {
    *(.text.start)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.* .sdata .sdata.*)
    . = ALIGN(4);
  }
  .bss (NOLOAD) : { *(.bss .bss.* .sbss .sbss.* COMMON) }

  /DISCARD/ : { *(.reginfo) *(.MIPS.abiflags) *(.MIPS.options) *(.pdr) *(.gnu.attributes)
                *(.comment) *(.note .note.*) *(.mdebug.*) }
}
