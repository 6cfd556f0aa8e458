// The program's entry: prepare, create the main window, pump messages until it is destroyed.
#include "app/file_types_win.h"
#include "app/single_instance_win.h"
#include "app/startup_win.h"
#include "base/app_state_win.h"
#include "settings/settings_win.h"

// With the one-instance switch on, a start finds the running program first and hands its document
// over; only when there is none, or it does not answer, does it make a window of its own.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    initProgramPaths(instance);
    if (singleInstanceSetting() && handOverToRunningProgram()) return 0;
    initAppState(instance);
    HWND window = createMainWindow();
    if (window && options.singleInstance) becomeTheRunningProgram(window);
    if (window) followMovedProgram();
    return runMessageLoop();
}
