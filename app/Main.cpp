#include "app/App.h"
#include "app/AppFolders.h"
#include "platform/PL_File.h"
#include "platform/PL_Signals.h"

int main() {
    // Before anything is opened, so no file of the game's becomes standard error.
    PL_OpenStandardFiles();
    PL_CatchEndSignals();
    // The data is read from the game folder or the install tree; the folder chosen for the
    // settings, player file and log becomes the working directory, wherever it is started from.
    APP_EnterGameFolders("Mervane.fd", "Mervane");
    return APP_Main();
}
