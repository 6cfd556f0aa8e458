#include "app/title_menu_win.h"

#include <windows.h>

#include "import/document_state_win.h"
#include "import/kept_path_win.h"
#include "res/resource.h"
#include "view/app_state_win.h"
#include "view/view_records_win.h"
#include "view/view_state.h"

namespace {

constexpr int kEncodingMenu = 1;   // the main menu's second item
constexpr int kEncodingItems = 4;  // ANSI, ASCII, KOI8-R, UTF-8: the positions are the Encoding values

}  // namespace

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

void updateMenuMarks() {
    int32_t encoding = documentState.documentEncoding == EncodingNone ? ANSI : documentState.documentEncoding;
    HMENU encodings = GetSubMenu(appState.mainMenu, kEncodingMenu);
    for (int i = 0; i < kEncodingItems; ++i)
        CheckMenuItem(encodings, UINT(i), MF_BYPOSITION | (i == encoding ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(appState.mainMenu, CMD_FULL_SCREEN,
                  MF_BYCOMMAND | (viewState.fullScreen ? MF_CHECKED : MF_UNCHECKED));
}
