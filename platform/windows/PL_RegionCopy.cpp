#include "platform/PL_RegionCopy.h"

// Windows drivers swap whole pictures; the copy of a region is an X extension of Mesa's.
bool PL_FindRegionCopy() { return false; }

void PL_CopyRegion(int32_t, int32_t, int32_t, int32_t) {}
