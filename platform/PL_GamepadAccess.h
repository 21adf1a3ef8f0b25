#pragma once
// For tests only: the controllers open.
#include <cstdint>

// Controllers open now.
int32_t PL_GetGamepadCount();
