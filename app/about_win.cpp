#include "app/about_win.h"

#include <shellapi.h>

#include <new>

#include "base/app_state_win.h"
#include "base/system_libraries_win.h"
#include "res/resource.h"
#include "view/layout.h"

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);
constexpr int kLinkTextSize = 255;  // 254 characters and the terminator
const int kLinks[] = {IDC_ABOUT_WEB, IDC_ABOUT_MAIL};

// What one opening of the dialog holds: the links' underlined font, made for it and deleted with it,
// and the pointing hand (the program's shared cursor resource). Made at WM_INITDIALOG, released when
// the dialog is gone (WM_NCDESTROY, after its links).
struct AboutRecord {
    HFONT linkFont = nullptr;
    HCURSOR linkCursor = nullptr;
};

AboutRecord* recordOf(HWND dialog) {
    return reinterpret_cast<AboutRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

bool isLink(int id) { return id == IDC_ABOUT_WEB || id == IDC_ABOUT_MAIL; }

// Opens the link's own text, which comes from the dialog template: nothing from outside the program
// ever reaches the shell through here. When no program is registered for it, nothing happens and
// nothing is said: the shell is asked to show no error of its own.
void openLink(HWND link) {
    char text[kLinkTextSize] = {};
    GetWindowTextA(link, text, sizeof text);
    SHELLEXECUTEINFOA request = {};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_FLAG_NO_UI;
    request.lpVerb = "open";
    request.lpFile = text;
    request.nShow = SW_SHOWNORMAL;
    late::ShellExecuteExA(&request);
}

LRESULT CALLBACK linkProc(HWND link, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST: return HTCLIENT;  // a plain static lets the mouse through to the dialog
    case WM_SETCURSOR:
        if (AboutRecord* record = recordOf(GetParent(link))) SetCursor(record->linkCursor);
        return 0;
    case WM_LBUTTONDOWN: openLink(link); return 0;
    }
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(link, GWLP_USERDATA));
    return CallWindowProcA(previous, link, message, wParam, lParam);
}

// The underlined twin of the links' own font, made once for this opening of the dialog.
HFONT makeLinkFont(HWND link) {
    auto font = reinterpret_cast<HFONT>(SendMessageA(link, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    LOGFONTA description = {};
    GetObjectA(font, sizeof description, &description);
    description.lfUnderline = TRUE;
    return CreateFontIndirectA(&description);
}

void initialise(HWND dialog) {
    auto* record = new (std::nothrow) AboutRecord;
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(record));
    SetDlgItemTextA(dialog, IDC_ABOUT_BANNER, kBannerText);
    for (int id : kLinks) {
        HWND link = GetDlgItem(dialog, id);
        // The replaced procedure is stored before the new one can be called.
        SetWindowLongPtrA(link, GWLP_USERDATA, GetWindowLongPtrA(link, GWLP_WNDPROC));
        SetWindowLongPtrA(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(linkProc));
    }
    if (!record) return;  // plain links, without the hand or the underline
    record->linkCursor = LoadCursorA(appState.instance, MAKEINTRESOURCEA(IDR_LINK_CURSOR));
    // A static control selects its own font after asking for its colours, so the links are given the
    // underlined font as theirs too; the colour request selects it as well.
    record->linkFont = makeLinkFont(GetDlgItem(dialog, IDC_ABOUT_WEB));
    for (int id : kLinks) SendDlgItemMessageA(dialog, id, WM_SETFONT, WPARAM(record->linkFont), FALSE);
}

// The dialog and its links are gone: nothing draws with the font any more.
void release(HWND dialog) {
    AboutRecord* record = recordOf(dialog);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    if (record && record->linkFont) DeleteObject(record->linkFont);
    delete record;
}

INT_PTR linkColours(HWND dialog, HDC dc) {
    if (AboutRecord* record = recordOf(dialog); record && record->linkFont)
        SelectObject(dc, record->linkFont);
    SetTextColor(dc, kLinkColour);
    SetBkColor(dc, GetSysColor(COLOR_MENU));
    return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
}

INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: initialise(dialog); return TRUE;
    case WM_CTLCOLORSTATIC:
        if (!isLink(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)))) return FALSE;
        return linkColours(dialog, reinterpret_cast<HDC>(wParam));
    case WM_NCDESTROY: release(dialog); return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_ABOUT_OK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

void aboutCommand() {
    DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_ABOUT), appState.viewWindow, aboutProc, 0);
}

HFONT aboutLinkFont(HWND dialog) {
    AboutRecord* record = dialog ? recordOf(dialog) : nullptr;
    return record ? record->linkFont : nullptr;
}
