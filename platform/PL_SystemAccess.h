#pragma once
// For tests only: the message boxes shown, and a stopwatch that will not start.

const char* PL_GetLastMessageBoxText();
const char* PL_GetLastMessageBoxCaption();
int PL_GetMessageBoxCount();
// Tests record boxes without showing them.
void PL_SetMessageBoxRecordOnly(bool recordOnly);

// Tests make the next stopwatch starts fail.
void PL_SetStopwatchRefused(bool refused);
