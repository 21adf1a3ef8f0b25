#pragma once
// For tests only: files that fail as a full or broken disk would.

// Tests make the Nth write, sync or rename from now fail with the system error given
// (an errno value). A short write puts half its bytes; then the next write fails
// with the error, or goes on normally when it is 0. PL_FAULT_NONE disarms.
enum PL_FileFault { PL_FAULT_NONE, PL_FAULT_WRITE, PL_FAULT_SHORT_WRITE, PL_FAULT_SYNC, PL_FAULT_RENAME };
void PL_SetFileFault(PL_FileFault fault, int nth, int systemError);
