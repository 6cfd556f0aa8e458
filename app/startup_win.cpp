#include "app/startup_win.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <shlobj.h>

#include "app/ctl3d_win.h"
#include "app/find_win.h"
#include "app/main_window_win.h"
#include "app/messages_win.h"
#include "import/kept_path_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "base/app_state_win.h"
#include "base/system_libraries_win.h"

namespace {

// Cuts a full file path at its last backslash, the backslash removed.
void cutAtLastBackslash(wchar_t* path) {
    for (wchar_t* p = path + lstrlenW(path); p > path;) {
        if (*--p == '\\') {
            *p = 0;
            return;
        }
    }
}

// A folder that cannot be kept gives no path beside it.
void joinPath(char* out, size_t size, const char* dir, const char* name) {
    out[0] = 0;
    if (!dir[0]) return;
    lstrcpynA(out, dir, int(size));
    size_t used = lstrlenA(out);
    if (used + 1 < size) lstrcpynA(out + used, name, int(size - used));
}

// %APPDATA%\Tevrano\tevrano.ini: the folder from the environment, as the system sets it for every
// user, else from the shell; kept in the form the program keeps paths (the folder exists, so a name
// the code page cannot spell has its short form).
void findAppDataSettings() {
    appState.appDataSettingsDir[0] = appState.appDataSettingsPath[0] = 0;
    wchar_t base[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(L"APPDATA", base, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        base[0] = 0;
        if (FAILED(late::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) return;
    }
    for (size_t n = wcslen(base); n > 3 && base[n - 1] == L'\\';) base[--n] = 0;
    char kept[MAX_PATH];
    if (!base[0] || !keepPath(base, kept, sizeof kept)) return;
    joinPath(appState.appDataSettingsDir, sizeof appState.appDataSettingsDir, kept, "\\Tevrano");
    joinPath(appState.appDataSettingsPath, sizeof appState.appDataSettingsPath, appState.appDataSettingsDir,
             "\\tevrano.ini");
}

void registerMainClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = mainWindowProc;
    wc.hInstance = appState.instance;
    wc.hIcon = LoadIconA(appState.instance, MAKEINTRESOURCEA(IDI_MAIN));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kMainClassName;
    RegisterClassExA(&wc);
}

}  // namespace

void initProgramPaths(HINSTANCE instance) {
    appState.instance = instance;

    // The system names the program's folder in UTF-16; the ANSI form of the call would turn a folder
    // such as ...\José\Reader into one that does not exist. The path is taken whole, however deep:
    // one cut to a short buffer would end in some folder above the program's. A folder too long for
    // the program's paths is one it cannot name (empty), as is one the code page cannot spell.
    wchar_t modulePath[kLongestPath];  // 64 KB, on the stack for the moment it is read
    DWORD length = GetModuleFileNameW(nullptr, modulePath, kLongestPath);
    if (length == 0 || length >= kLongestPath) modulePath[0] = 0;
    cutAtLastBackslash(modulePath);
    appState.programDirWide[0] = appState.programDir[0] = 0;
    if (wcslen(modulePath) < MAX_PATH) {
        lstrcpynW(appState.programDirWide, modulePath, MAX_PATH);
        keepPath(modulePath, appState.programDir, sizeof appState.programDir);
    }

    joinPath(appState.siblingSettingsPath, sizeof appState.siblingSettingsPath, appState.programDir,
             "\\brenvikor.cfg");
    joinPath(appState.settingsPath, sizeof appState.settingsPath, appState.programDir, "\\tevrano.ini");
    findAppDataSettings();
}

void initAppState(HINSTANCE instance) {
    initProgramPaths(instance);
    TIMECAPS caps = {};
    if (late::timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) appState.maxTimerPeriod = caps.wPeriodMax;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    late::InitCommonControlsEx(&controls);
    registerMainClass();
    registerCtl3d();
    appState.mainMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDM_MAIN));
}

HWND createMainWindow() {
    HWND window = CreateWindowExA(0, kMainClassName, kProductName, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                  appState.mainMenu, appState.instance, nullptr);
    UpdateWindow(window);
    if (settingsStore.fields.windowMaximized) {
        appState.windowPlacement.length = sizeof appState.windowPlacement;
        appState.windowPlacement.showCmd = SW_SHOWMAXIMIZED;
        SetWindowPlacement(window, &appState.windowPlacement);
    }
    appState.accelerators = LoadAcceleratorsA(appState.instance, MAKEINTRESOURCEA(IDA_MAIN));
    return window;
}

bool takeMessage(MSG& msg) {
    // The Find dialog's keys are its own: what is typed into it is no accelerator of the main window.
    if (findDialogWindow() && IsDialogMessageW(findDialogWindow(), &msg)) return true;
    if (appState.accelerators && TranslateAcceleratorA(appState.mainWindow, appState.accelerators, &msg))
        return true;
    return appState.panelWindow && IsDialogMessageA(appState.panelWindow, &msg);
}

int runMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (takeMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return int(msg.wParam);
}
