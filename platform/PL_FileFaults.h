#pragma once
// Inside the platform layer only: the fault a test armed (PL_FileAccess.h), asked by each
// system's file calls before they do their work.
#include <cstddef>

#include "platform/PL_FileAccess.h"

// The errno value the call must fail with now, or 0 when it goes on.
int PL_DueFileFault(PL_FileFault kind);
// Before a write of count bytes: the same, with count cut to half for a short write.
int PL_DueWriteFault(size_t& count);
