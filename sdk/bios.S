# Firmware calls: jump to 0xA0, 0xB0 or 0xC0 with the function number in r9.
# The caller's r31, arguments (r4-r7 and the stack) and sp reach the
# firmware unchanged, so it returns straight to the caller with r2.
	.set	noreorder

	.macro	call table, name, number
	.section .text.\name, "ax", @progbits
	.globl	\name
	.type	\name, @function
\name:
	li	$t2, \table
	jr	$t2
	li	$t1, \number		# r9, in the delay slot
	.size	\name, . - \name
	.endm

	.macro	a0 name, number
	call	0xa0, \name, \number
	.endm
	.macro	b0 name, number
	call	0xb0, \name, \number
	.endm
	.macro	c0 name, number
	call	0xc0, \name, \number
	.endm

# Generic calls: bios_a0(function, a, b, c, d) moves the arguments down by one.
	.macro	generic name, table
	.section .text.\name, "ax", @progbits
	.globl	\name
	.type	\name, @function
\name:
	move	$t1, $a0
	move	$a0, $a1
	move	$a1, $a2
	move	$a2, $a3
	lw	$a3, 16($sp)		# fifth argument of the caller
	li	$t2, \table
	jr	$t2
	nop
	.size	\name, . - \name
	.endm

	generic	bios_a0, 0xa0
	generic	bios_b0, 0xb0
	generic	bios_c0, 0xc0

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
	a0	InitHeap,	0x39
	a0	_exit,		0x3a
	a0	puts,		0x3e
	a0	printf,		0x3f
	a0	FlushCache,	0x44

# Table B0
	b0	DeliverEvent,	0x07
	b0	OpenEvent,	0x08
	b0	CloseEvent,	0x09
	b0	WaitEvent,	0x0a
	b0	TestEvent,	0x0b
	b0	EnableEvent,	0x0c
	b0	DisableEvent,	0x0d
	b0	InitPad,	0x12
	b0	StartPad,	0x13
	b0	StopPad,	0x14
	b0	InitPadOld,	0x15
	b0	ReturnFromException, 0x17
	b0	SetDefaultExitFromException, 0x18
	b0	SetCustomExitFromException, 0x19
	b0	putchar,	0x3d
	b0	ChangeClearPad,	0x5b

# Table C0
	c0	ChangeClearRCnt, 0x0a

	.section .note.GNU-stack, "", @progbits
