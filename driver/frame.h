// One emulated frame: the unit of time of the machine.
#pragma once

// Runs ncyc instructions (none when ncyc <= 0) in slices of
// STOP_CHECK_INTERVAL (WAIT_SEARCH_SLICE after a frame that skipped a wait),
// ending the program on a stop request between slices
// and after the last; then advances the guest's vblank counter, presents the
// frame (redrawframe) and traces "New frame".
void run_frame();

// The end of a frame whose instructions have run (run_frame's, and the
// debugger's frame loop in driver/gdb.cpp): a stop request ends the program,
// then the vblank counter, the presentation and the trace.
void end_frame();

// The frame's end for the guest: its vblank counter word (V_Count) advances
// by 1, when it lies inside RAM.
void advance_vblank_counter();
