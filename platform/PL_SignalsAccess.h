#pragma once
// For the message queue only: how a caught end signal reaches it.

// True once after an end signal arrived.
bool PL_TakeEndRequest();
// Around a blocking wait for events: a signal in between wakes the wait.
void PL_BeginEventWait();
void PL_EndEventWait();
