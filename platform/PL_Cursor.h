#pragma once
// The pointer shown over the game window.
void PL_SetArrowCursor();
