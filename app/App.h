#pragma once
// The program's spine: start-up in a fixed order, the main loop, the window
// procedure and shut-down in its own fixed order.
#include <cstdint>

#include "platform/PL_Messages.h"

struct PL_Window;

// RESULT_OK, or RESULT_FAILED at the first step that fails or after the step an end signal came in.
int32_t APP_Startup();
// Every step runs whatever start-up reached; returns result.
int32_t APP_Shutdown(int32_t result);
// One pass of the main loop: a wait while the picture is still (app/AppWait.h), messages,
// the board's step, present, then the next picture.
void APP_Frame();
// One frame per pass until running is cleared.
void APP_Run();
// Start-up, main loop, shut-down: exit code 2 after a normal run or a start-up an end signal
// stopped, 1 after a failed start-up.
int APP_Main();

PL_Result APP_WindowProc(uint32_t id, PL_WParam wParam, PL_LParam lParam);

bool APP_IsRunning();
// The loop ends at the top of its next pass.
void APP_RequestStop();
PL_Window* APP_GetWindow();

// Tests watch the sequences: the observer hears each step's name just before it runs.
typedef void (*APP_StepObserver)(const char* step);
void APP_SetStepObserver(APP_StepObserver observer);
