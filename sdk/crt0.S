# Start-up of a console program: the loader has set pc to _start, r28 and
# r29 from the executable's header. Clears the bss, notes where the stack
# starts (__sdk_stack_top, for sbrk), runs main(0, argv) with argv[0] NULL,
# and ends with exit(status): newlib's, which runs the atexit functions and
# flushes the streams, or without the C library the firmware's A0 0x3A.
	.set	noreorder
	.section .text.start, "ax", @progbits
	.globl	_start
	.type	_start, @function
_start:
	la	$gp, _gp
	bnez	$sp, 1f			# keep the header's stack address
	nop
	li	$sp, 0x801ffff0		# none given: top of RAM
1:	la	$t0, __bss_start
	la	$t1, __bss_end
2:	beq	$t0, $t1, 3f		# both word aligned by the linker script
	nop
	sw	$zero, 0($t0)
	b	2b
	addiu	$t0, $t0, 4
3:	la	$t0, __sdk_stack_top
	sw	$sp, 0($t0)
	addiu	$sp, $sp, -24		# argument area for main, 8-byte aligned
	move	$a0, $zero		# argc
	la	$a1, argv
	jal	main
	nop
	jal	exit
	move	$a0, $v0		# exit status
4:	b	4b			# not reached
	nop
	.size	_start, . - _start

	.section .bss.start, "aw", @nobits
	.align	2
	.globl	__sdk_stack_top
	.type	__sdk_stack_top, @object
__sdk_stack_top:
	.space	4			# sp as the program started: the stack's top
	.size	__sdk_stack_top, 4
argv:
	.space	4			# argv[0] (argc 0): NULL

	.section .note.GNU-stack, "", @progbits
