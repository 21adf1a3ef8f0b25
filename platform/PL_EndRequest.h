#pragma once
// Inside the platform layer only: how each system's watcher for the end of the session
// (signals on Linux, the session's end and console events on Windows) hands the request
// to the message queue and the box, and what it supplies for the box.

// The system asks the game to end. False when it had asked before: the caller then
// ends the process at once.
bool PL_RequestEnd();

// Supplied by each system, called with the bookkeeping locked: a box is shown or gone,
// and a box that is shown must go now.
void PL_NoteBoxShown(bool shown);
void PL_TakeAwayBox();
