/*
 * Passes each noted begin or end to the one process-wide watcher; with none set, it does nothing.
 */
#include "platform/PL_Watch.h"

#include <atomic>

namespace {
std::atomic<PL_CallWatcher> m_watcher{nullptr};
}  // namespace

void PL_SetCallWatcher(PL_CallWatcher watcher) { m_watcher.store(watcher); }

void PL_NoteWatchedCall(PL_WatchedCall call, bool ended) {
    PL_CallWatcher watcher = m_watcher.load(std::memory_order_relaxed);
    if (watcher) watcher(call, ended);
}
