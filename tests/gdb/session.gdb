# The debugger's side of gdb.session (session.sh): every line it prints for
# the comparison begins with "> ". An error ends the script, and so the
# comparison fails.
printf "> at the entry %d\n", (unsigned)$pc == (unsigned)&_start
break target.c:@STOP_LINE@
continue
printf "> total %d\n", total
printf "> origin %d %d %s\n", origin.x, origin.y, origin.name
break *countdown_branch
continue
printf "> at the branch v0 %d v1 %d\n", $v0, $v1
stepi
printf "> in the delay slot %d v1 %d\n", (unsigned)$pc == (unsigned)&countdown_branch + 4, $v1
stepi
printf "> at the target %d v1 %d\n", (unsigned)$pc == (unsigned)&countdown_top, $v1
continue
printf "> at the branch again v0 %d v1 %d\n", $v0, $v1
delete
break *TestEvent
continue
stepi
stepi
printf "> before the call's delay slot %d\n", (unsigned)$pc == (unsigned)&TestEvent + 8
stepi
printf "> back from the call %d v0 %d\n", (unsigned)$pc == (unsigned)$ra, $v0
delete
rwatch hold
continue
printf "> read watch in main %d hold %d\n", (unsigned)$pc - (unsigned)&main < 0x200, hold
delete
watch origin.y
continue
printf "> write watch y %d\n", origin.y
delete
set var origin.x = 7
detach
