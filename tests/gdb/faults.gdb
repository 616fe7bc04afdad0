# The debugger's side of gdb.faults (faults.sh): every line it prints for
# the comparison begins with "> ". The ordering-table clear's DMA write is
# caught by a watchpoint; the read through wild stops with SIGSEGV; the
# script shows where (its line, its instruction) and the registers, as the
# fault left them; continuing passes the signal on and the program ends by it.
break main
continue
set var mode = 7
watch ot[1]
continue
printf "> ot[1] %d\n", ot[1] == ((unsigned)&ot[0] & 0x1fffff)
delete
continue
info line *$pc
x/i $pc
info registers
printf "> wild %x\n", wild
continue
