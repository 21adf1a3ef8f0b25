/*
 * Lets picture decoding and running tasks finish first, then shows the message box.
 */
#include "core/Box.h"

#include "platform/PL_PngQueue.h"
#include "platform/PL_System.h"
#include "platform/PL_Task.h"

void BOX_Show(PL_Window* owner, const char* text, const char* caption) {
    PL_FinishPngDecoding();
    PL_WaitForTasks();
    PL_MessageBox(owner, text, caption);
}
