#pragma once
// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT) become
// close requests of every window, as by the close box, even while the game waits
// in the background; so the game always ends through its normal shut-down.

// Call first thing, before any other thread starts: every later thread inherits the mask.
void PL_CatchEndSignals();
