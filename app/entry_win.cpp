// The program's entry: prepare, create the main window, pump messages until it is destroyed.
#include "app/startup_win.h"
#include "base/app_state_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    initAppState(instance);
    createMainWindow();
    return runMessageLoop();
}
