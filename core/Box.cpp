/*
 * Finishes pending PNG decoding; LOG_Close calls it before its message box.
 */
#include "core/Box.h"

#include "platform/PL_PngQueue.h"

void BOX_PrepareToShow() { PL_FinishPngDecoding(); }
