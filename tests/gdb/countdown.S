# countdown(n), n >= 1: goes n times round a loop whose branch back is taken
# n - 1 times, its delay slot counting too; returns n. The labels are where
# the debugger tests stop and step.
	.set	noreorder
	.text
	.globl	countdown
	.type	countdown, @function
countdown:
	move	$v0, $zero
	move	$v1, $zero
	.globl	countdown_top
countdown_top:
	addiu	$v0, $v0, 1
	.globl	countdown_branch
countdown_branch:
	bne	$v0, $a0, countdown_top
	addiu	$v1, $v1, 1		# the delay slot
	jr	$ra
	nop
	.size	countdown, . - countdown
