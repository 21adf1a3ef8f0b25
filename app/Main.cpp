#include "app/App.h"
#include "platform/PL_Signals.h"
#include "platform/PL_System.h"

int main() {
    PL_CatchEndSignals();
    // The archive, settings, player file and log all lie beside the program, wherever it is started from.
    PL_EnterProgramFolder();
    return APP_Main();
}
