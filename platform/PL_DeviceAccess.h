#pragma once
// For tests only: how the device presents, and a loss the tests cause.

// Whether presents copy only the changed regions of the back buffer to the window.
bool PL_IsCopyingRegions();
// Whether the last scene was drawn straight into the window's own back buffer.
bool PL_IsDrawingIntoWindow();
// Tests lose the device as a reset context would.
void PL_SetDeviceLostForTests(bool lost);
