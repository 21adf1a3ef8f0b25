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

// Within the platform layer, for the message queue and the message box: how a caught end
// signal reaches them.
// True once after an end signal arrived.
bool PL_TakeEndRequest();
// Around a blocking wait for events: a signal in between wakes the wait.
void PL_BeginEventWait();
void PL_EndEventWait();
// Around a message box: false when an end signal came first and the box must not show;
// an end signal meanwhile takes the box away. EndBoxWait is true when the box was ended so.
bool PL_BeginBoxWait();
bool PL_EndBoxWait();
