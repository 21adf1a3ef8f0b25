#include "core/Box.h"

#include "platform/PL_PngQueue.h"
#include "platform/PL_System.h"

void BOX_Show(PL_Window* owner, const char* text, const char* caption) {
    PL_FinishPngDecoding();
    PL_MessageBox(owner, text, caption);
}
