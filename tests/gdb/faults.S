# The faults of the debugger's fault tests (faults.c calls them). Each
# faulting instruction has a label at_NAME; v0 holds a value that the
# stopped fault must leave as it is.
	.set	noreorder
	.text

# int bad_read(const int *p): *p, a load that faults when p is unmapped.
	.globl	bad_read
	.type	bad_read, @function
bad_read:
	li	$v0, 0x1234
	.globl	at_bad_read
at_bad_read:
	lw	$v0, 0($a0)
	jr	$ra
	nop
	.size	bad_read, . - bad_read

# int delay_read(const int *p): the same load, in the delay slot of the return.
	.globl	delay_read
	.type	delay_read, @function
delay_read:
	li	$v0, 0x1234
	jr	$ra
	.globl	at_delay_read
at_delay_read:
	lw	$v0, 0($a0)
	.size	delay_read, . - delay_read

# int trap(void): a BREAK, then 7.
	.globl	trap
	.type	trap, @function
trap:
	li	$v0, 7
	.globl	at_break
at_break:
	break	0
	jr	$ra
	nop
	.size	trap, . - trap

# int gpu_word(uint32_t w): w to GP0 from the CPU, which GP1's DMA
# direction "off" lets take commands; returns 0x1234.
	.globl	gpu_word
	.type	gpu_word, @function
gpu_word:
	li	$v0, 0x1234
	lui	$t0, 0x1f80
	lui	$t1, 0x0400
	sw	$t1, 0x1814($t0)
	.globl	at_gpu
at_gpu:
	sw	$a0, 0x1810($t0)
	jr	$ra
	nop
	.size	gpu_word, . - gpu_word

# int run_word(uint32_t w): runs w as an instruction (at run_slot, in RAM:
# none of this file's code holds it); returns what v0 then has, 0x1234 for
# an instruction that leaves it.
	.globl	run_word
	.type	run_word, @function
run_word:
	la	$t0, run_slot
	sw	$a0, 0($t0)
	jr	$t0
	li	$v0, 0x1234
	.size	run_word, . - run_word

	.data
	.globl	run_slot
run_slot:
	.word	0
	jr	$ra
	nop
