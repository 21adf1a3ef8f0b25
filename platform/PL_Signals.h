#pragma once
// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT) become
// close requests of every window, as by the close box, even while the game waits
// in the background; so the game always ends through its normal shut-down. A box
// that is up then goes away and no later one is shown; a second end signal ends
// the process at once, as if nothing caught it. The child the box forks (its helper)
// dies with the game, has the default signal mask and holds none of its locks or
// files; a child any other code forks is left as the system makes it.

// Call first thing, before any other thread starts: every later thread inherits the mask.
void PL_CatchEndSignals();

// True once an end signal has arrived (start-up stops at its next step).
bool PL_EndSignalArrived();
