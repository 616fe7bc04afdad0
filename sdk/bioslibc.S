# The firmware's C library calls under their C names (libbiosc.a), for a
# program built without the C library (add_console_program's NOLIBC). With
# newlib the C library's own functions have these names, and bios_a0()
# reaches these by number.
#include "bios.inc"

# Table A0
	a0	strtoul,	0x0c
	a0	strtol,		0x0d
	a0	abs,		0x0e
	a0	labs,		0x0f
	a0	atoi,		0x10
	a0	atol,		0x11
	a0	setjmp,		0x13
	a0	longjmp,	0x14
	a0	strcat,		0x15
	a0	strncat,	0x16
	a0	strcmp,		0x17
	a0	strncmp,	0x18
	a0	strcpy,		0x19
	a0	strncpy,	0x1a
	a0	strlen,		0x1b
	a0	index,		0x1c
	a0	rindex,		0x1d
	a0	strchr,		0x1e
	a0	strrchr,	0x1f
	a0	strpbrk,	0x20
	a0	strspn,		0x21
	a0	strcspn,	0x22
	a0	strtok,		0x23
	a0	strstr,		0x24
	a0	toupper,	0x25
	a0	tolower,	0x26
	a0	bcopy,		0x27
	a0	bzero,		0x28
	a0	bcmp,		0x29
	a0	memcpy,		0x2a
	a0	memset,		0x2b
	a0	memmove,	0x2c
	a0	memcmp,		0x2d
	a0	memchr,		0x2e
	a0	rand,		0x2f
	a0	srand,		0x30
	a0	malloc,		0x33
	a0	free,		0x34
	a0	calloc,		0x37
	a0	realloc,	0x38
	a0	exit,		0x3a		# as _exit: the firmware keeps no atexit list
	a0	puts,		0x3e
	a0	printf,		0x3f

# Table B0
	b0	putchar,	0x3d

	.section .note.GNU-stack, "", @progbits
