#pragma once
// Inside the platform layer only: a watched call brackets itself with one of these.
#include "platform/PL_Watch.h"

void PL_NoteWatchedCall(PL_WatchedCall call, bool ended);

struct PL_WatchedSpan {
    explicit PL_WatchedSpan(PL_WatchedCall watched) : call(watched) { PL_NoteWatchedCall(call, false); }
    ~PL_WatchedSpan() { PL_NoteWatchedCall(call, true); }
    PL_WatchedSpan(const PL_WatchedSpan&) = delete;
    PL_WatchedSpan& operator=(const PL_WatchedSpan&) = delete;
    const PL_WatchedCall call;
};
