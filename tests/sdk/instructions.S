# Objects made to break the instruction check (firmware/tests/check-instructions),
# one case each (-DCASE_name), and one that passes (CASE_good): every form that
# the R3000A runs, and a data object that the check skips.
	.set	noreorder
	.text
	.globl	f
	.type	f, @function
f:
#if defined CASE_good
	lb	$2, 0($4)
	lwl	$2, 1($4)
	swr	$2, 2($4)
	addiu	$2, $3, -1
	sltiu	$2, $3, 5
	lui	$2, 0x1f80
	nor	$2, $3, $4
	srav	$2, $3, $4
	mult	$2, $3
	divu	$0, $2, $3
	mfhi	$2
	mtlo	$2
	bltzal	$2, f
	nop
	jalr	$31, $2
	nop
	syscall
	break	7
	mfc0	$2, $12
	mtc0	$2, $12
	.word	0x42000010		# rfe
	mfc2	$2, $9
	ctc2	$2, $31
	lwc2	$0, 0($4)
	swc2	$12, 4($4)
	cop2	0x0180001		# RTPS
	cop2	0x04a6412		# MVMVA
	cop2	0x0f8002e		# AVSZ4
	jr	$31
	nop
	.type	table, @object
table:	.word	0xffffffff, 0x4a000000	# data, not instructions
	.size	table, 8
#elif defined CASE_ll
	.set	mips2
	ll	$2, 0($4)		# shown as lwc0
#elif defined CASE_trap
	.set	mips2
	teq	$2, $0
#elif defined CASE_mul
	.set	mips32
	mul	$2, $3, $4
#elif defined CASE_movn
	.set	mips4
	movn	$2, $3, $4
#elif defined CASE_fpu
	.set	hardfloat
	lwc1	$f0, 0($4)
#elif defined CASE_tlb
	tlbwi
#elif defined CASE_gte
	cop2	0x0000000		# no such command
#elif defined CASE_word
	.word	0xffffffff
#elif defined CASE_object
	nop
	.type	table, @object
table:	.word	1
	.size	table, 4
	.word	0x4a000000		# after the object: not disassembled
#elif defined CASE_isa
	addu	$2, $3, $4		# MIPS I, in an object built for MIPS32
#endif
	.size	f, . - f
