#pragma once
// For tests only: how the device presents, and a loss the tests cause.

// Whether presents copy only the changed regions of the back buffer to the window.
bool PL_IsCopyingRegions();
// Tests lose the device as a reset context would.
void PL_SetDeviceLostForTests(bool lost);
