#pragma once
// The message queue: SDL events become window messages (platform/PL_Messages.h)
// that the main loop takes one at a time and dispatches to the window procedure.
//
// Mouse positions are back-buffer pixels. Keys pressed while Alt is held, Alt
// itself and F10 arrive as WM_SYSKEYDOWN / WM_SYSKEYUP. Focus changes arrive as
// WM_ACTIVATE, minimising and restoring as WM_SIZE, so a blocking wait wakes when
// the foreground changes. Mouse moves are merged while they wait in the queue,
// and so are paints. A close box read while other input still waits comes out
// first, and an end signal (PL_Signals.h) becomes a close request of every window.
#include <cstdint>

#include "platform/PL_Messages.h"

struct PL_Window;

// Blocks until a message is there. False only when the event system fails.
bool PL_WaitMessage(PL_Message& message);
// Blocks until a message is there or timeoutMs have passed (PL_WAIT_FOREVER: no limit).
// PL_WAIT_NONE when the time ran out, or when something that brings no message woke
// the wait (the last sound ending while the sound device was asked to rest).
enum PL_WaitResult { PL_WAIT_MESSAGE, PL_WAIT_NONE, PL_WAIT_FAILED };
const int32_t PL_WAIT_FOREVER = -1;
PL_WaitResult PL_WaitMessageFor(PL_Message& message, int32_t timeoutMs);
// Takes one waiting message; false when none waits.
bool PL_PeekMessage(PL_Message& message);
// Runs the window procedure of the message's window on this thread and returns its result.
// Messages for a closed window are dropped (result 0).
PL_Result PL_DispatchMessage(const PL_Message& message);
// Default processing, for the window whose message is being dispatched:
// WM_CLOSE takes the window off the screen; everything else is ignored. Returns 0.
PL_Result PL_DefWindowProc(uint32_t id, PL_WParam wParam, PL_LParam lParam);
// Queues a message behind those already waiting. False when the queue is full.
bool PL_PostMessage(PL_Window* window, uint32_t id, PL_WParam wParam, PL_LParam lParam);
// One WM_MOUSELEAVE after the pointer leaves the window's client area; at once when it is outside already.
void PL_RequestMouseLeave(PL_Window* window);
// The virtual-key number of an SDL keycode; 0 for keys the game has no number for.
uint32_t PL_KeycodeToVirtualKey(int32_t sdlKeycode);
// From then on a close box is heard the moment SDL reads it, ahead of any input still waiting.
void PL_WatchCloseRequests();
void PL_StopWatchingCloseRequests();
