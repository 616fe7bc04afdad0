# The vertical-blank counter. Writing 0x107 to root counter 1's mode register
# makes the emulator look at the next two instructions for the counter's
# address: a "lui at, hi" and an instruction with the low half as its
# immediate. Keep the three together and in this order.
	.set	noreorder
	.set	noat

	.section .bss.vsync_counter,"aw",@nobits
	.align	2
vsync_counter:
	.space	4

	.section .text.vsync_init,"ax",@progbits
	.globl	vsync_init
	.ent	vsync_init
vsync_init:
	lui	$t0, 0x1f80
	li	$t1, 0x107
	sw	$t1, 0x1114($t0)		# root counter 1 mode
	lui	$at, %hi(vsync_counter)
	sw	$zero, %lo(vsync_counter)($at)
	jr	$ra
	nop
	.end	vsync_init

	.section .text.vsync_count,"ax",@progbits
	.globl	vsync_count
	.ent	vsync_count
vsync_count:
	lui	$t0, %hi(vsync_counter)
	lw	$v0, %lo(vsync_counter)($t0)
	jr	$ra
	nop
	.end	vsync_count

	.section .text.vsync_wait,"ax",@progbits
	.globl	vsync_wait
	.ent	vsync_wait
vsync_wait:
	lui	$t0, %hi(vsync_counter)
	lw	$t1, %lo(vsync_counter)($t0)
1:	lw	$t2, %lo(vsync_counter)($t0)
	nop
	beq	$t2, $t1, 1b
	nop
	jr	$ra
	nop
	.end	vsync_wait
