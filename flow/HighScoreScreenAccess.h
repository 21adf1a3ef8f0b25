#pragma once
// For tests only: what the name entry keeps to itself.
#include <cstdint>

// How often the name entry asked for its typing and confirm sounds since start-up
// (a sound that still plays is not restarted, so this counts requests).
int32_t HS_GetTypingRequests();
int32_t HS_GetConfirmRequests();
