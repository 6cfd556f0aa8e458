#include "app/title_menu_win.h"

#include <windows.h>

#include "import/kept_path_win.h"
#include "base/app_state_win.h"

void setMainTitle(const wchar_t* name) {
    wchar_t title[kPathSize + 32];
    wsprintfW(title, L"%hs - %ls", kProductName, name);
    WideCharToMultiByte(CP_ACP, 0, title, -1, appState.windowTitle, int(sizeof appState.windowTitle), nullptr,
                        nullptr);
    appState.windowTitle[sizeof appState.windowTitle - 1] = 0;
    // The main window is an ANSI window: SetWindowTextW would hand its procedure the title converted
    // to the code page. The default procedure in its UTF-16 form stores the text as it is given, and
    // the caption is drawn from that.
    DefWindowProcW(appState.mainWindow, WM_SETTEXT, 0, LPARAM(title));
}

void setDocumentTitle(const char* path) {
    wchar_t name[kPathSize];
    shownFileName(path, name, kPathSize);
    setMainTitle(name);
}
