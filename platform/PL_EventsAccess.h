#pragma once
// Inside the platform layer only: the display tells the message queue when SDL's events come and go.

// From then on a close box is heard the moment SDL reads it, ahead of any input still waiting.
void PL_WatchCloseRequests();
void PL_StopWatchingCloseRequests();
