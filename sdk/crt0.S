# Start-up of a console program: the loader has set pc to _start, r28 and
# r29 from the executable's header.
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
3:	addiu	$sp, $sp, -24		# argument area for main, 8-byte aligned
	move	$a0, $zero		# argc
	jal	main
	move	$a1, $zero		# argv
	move	$a0, $v0		# exit status
	li	$t2, 0xa0
	jr	$t2			# A0 0x3A: end of the program
	li	$t1, 0x3a
4:	b	4b			# not reached
	nop
	.size	_start, . - _start

	.section .note.GNU-stack, "", @progbits
