# The firmware's own calls, for every program (libconsole.a); its C library
# calls under their C names are in bioslibc.S.
#include "bios.inc"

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
	a0	InitHeap,	0x39
	a0	_exit,		0x3a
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
	b0	ChangeClearPad,	0x5b

# Table C0
	c0	ChangeClearRCnt, 0x0a

	.section .note.GNU-stack, "", @progbits
