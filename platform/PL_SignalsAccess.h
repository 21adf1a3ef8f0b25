#pragma once
// For the message queue and the message box only: how a caught end signal reaches them.

// True once after an end signal arrived.
bool PL_TakeEndRequest();
// Around a blocking wait for events: a signal in between wakes the wait.
void PL_BeginEventWait();
void PL_EndEventWait();
// Around a message box: false when an end signal came first and the box must not show;
// an end signal meanwhile takes the box away. EndBoxWait is true when the box was ended so.
bool PL_BeginBoxWait();
bool PL_EndBoxWait();
