/* Console programs: linked at 0x80010000 in KSEG0, above the firmware's
   64 KiB; the stack grows down from the top of the 2 MiB of RAM. The debug
   sections stay in the ELF file, outside the loaded segments. */
OUTPUT_FORMAT("elf32-tradlittlemips")
OUTPUT_ARCH(mips)
ENTRY(_start)

MEMORY {
  RAM (rwx) : ORIGIN = 0x80010000, LENGTH = 0x1f0000  /* to 0x80200000 */
}

/* Explicit segments keep the ELF and program headers out of the image. */
PHDRS {
  text PT_LOAD FLAGS(5);  /* R X */
  data PT_LOAD FLAGS(6);  /* R W */
}

SECTIONS {
  .text : {
    KEEP(*(.text.start))  /* crt0 first: the entry is the load address */
    *(.text .text.*)
  } > RAM :text

  .rodata : {
    *(.rodata .rodata.*)
  } > RAM :text

  .data : ALIGN(4) {
    *(.data .data.*)
  } > RAM :data

  /* gp points 0x7ff0 past the small data, so a 16-bit offset reaches 64 KiB.
     The symbols are set inside the sections: a section goes where its
     memory region is up to, whatever "." outside them says. */
  .sdata : ALIGN(16) {
    _gp = . + 0x7ff0;
    *(.sdata .sdata.*)
  } > RAM :data

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.sbss .sbss.* .scommon)
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > RAM :data

  __heap_start = ALIGN(__bss_end, 8);  /* first free byte after the program */
  /* The C library's heap (sbrk) grows from __heap_start up to __stack_size
     below the stack's top; -Wl,--defsym=__stack_size=N gives the stack more. */
  PROVIDE(__stack_size = 0x10000);

  /DISCARD/ : {
    *(.MIPS.abiflags) *(.reginfo) *(.pdr) *(.mdebug*) *(.gnu.attributes)
    *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*)
  }
}
