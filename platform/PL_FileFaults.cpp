/*
 * Holds one armed fault and counts down matching calls until it is due; arming another replaces it
 * whole.
 */
#include "platform/PL_FileFaults.h"

namespace {
struct Fault {
    PL_FileFault kind = PL_FAULT_NONE;
    int countdown = 0;
    int error = 0;
    bool failNextWrite = false;  // the write after a short one
} m_fault;

bool m_plIsDue(PL_FileFault kind) {
    // Only calls of the armed kind count: with nth 3 the countdown goes 2, 1, 0 and the third
    // fires, once.
    if (m_fault.kind != kind || --m_fault.countdown > 0) return false;
    m_fault.kind = PL_FAULT_NONE;
    return true;
}
}  // namespace

void PL_SetFileFault(PL_FileFault fault, int nth, int systemError) {
    m_fault = Fault{};
    m_fault.kind = nth > 0 ? fault : PL_FAULT_NONE;
    m_fault.countdown = nth;
    m_fault.error = systemError;
}

int PL_DueFileFault(PL_FileFault kind) { return m_plIsDue(kind) ? m_fault.error : 0; }

int PL_DueWriteFault(size_t& count) {
    if (m_fault.failNextWrite) {
        m_fault.failNextWrite = false;
        return m_fault.error;
    }
    if (m_plIsDue(PL_FAULT_WRITE)) return m_fault.error;
    if (m_plIsDue(PL_FAULT_SHORT_WRITE)) {
        m_fault.failNextWrite = m_fault.error != 0;
        // Ten bytes become five; a single byte stays, so the write still makes progress.
        count = count > 1 ? count / 2 : count;
    }
    return 0;
}
