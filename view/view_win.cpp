/*
 * Holds the view window's class and procedure, the handling of a dropped file, and the busy flag
 * and defaults of the view's state. The window procedure hands painting and the mouse to other
 * routines; a drop is checked, its path stored and the opening left to a posted command. claimBusy
 * and releaseBusy bracket changes that must not mix with the timer thread's tick. Holding the
 * reading position claims the flag just briefly and leaves positionHeld set until the matching
 * release.
 */
#include "view/view_win.h"

#include <windows.h>
#include <shellapi.h>

#include <thread>

#include "app/ansi_path_win.h"
#include "view/app_state_win.h"
#include "app/messages_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "view/dpi_win.h"
#include "view/fullscreen_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/scrolling_win.h"

ViewState viewState;
DocumentText documentText;
CharWidths charWidths;

const char kViewClassName[] = "KELVIEWCLASS";

namespace {

// Each way out calls DragFinish once, after the last query on the handle and before a message box
// that waits for the user.
void onDropFiles(HDROP drop) {
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    if (count != 1) {
        DragFinish(drop);  // released on this way out too: the handle is the program's to free
        MessageBoxA(appState.mainWindow, "Программа может открыть одновременно только один файл!",
                    kMessageCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // currentPath holds 255 characters; a longer path is refused before it reaches currentPath, which
    // keeps the shown document's path, and the message names it whole. The name is taken in UTF-16,
    // whole, and then kept as the program keeps paths; currentPath changes only when it is kept.
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    // The length leaves out the terminator, so a length equal to the array's size is already one
    // too long.
    if (length >= kCurrentPathSize) {
        // If this allocation fails, the refusal is still shown, with an empty name.
        auto* refused = static_cast<wchar_t*>(calloc(length + 1, sizeof(wchar_t)));
        if (refused) DragQueryFileW(drop, 0, refused, length + 1);
        DragFinish(drop);
        showMessageFor(kMessageCannotOpen, MB_OK | MB_ICONHAND, refused ? refused : L"");
        free(refused);
        return;
    }
    wchar_t path[kCurrentPathSize];
    DragQueryFileW(drop, 0, path, kCurrentPathSize);
    DragFinish(drop);
    char kept[kCurrentPathSize];
    if (!keepPath(path, kept, sizeof kept)) {
        refuseUnkeptPath(path);
        return;
    }
    memcpy(appState.currentPath, kept, sizeof kept);
    // Path and flag are set before the command is posted, because the opening runs later from the
    // message queue, after this handler has returned.
    documentState.dropRequest = true;
    PostMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
}

}  // namespace

void registerViewClass() {
    WNDCLASSA wc = {};
    // CS_OWNDC gives the window one device context for its whole life, so objects selected into it
    // stay selected. The two redraw styles repaint the whole view when its size changes.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = viewWindowProc;
    wc.hInstance = appState.instance;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kViewClassName;
    RegisterClassA(&wc);
}

LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: releasePainter(); return 0;
    case WM_PAINT: paintView(); return 0;
    case kTickPaintMessage: paintTicks(); return 0;
    case WM_DROPFILES: onDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_MOUSEMOVE:
        onViewMouseMove();
        // The cast to short keeps the sign: a y of -5 would otherwise read as 65,531.
        trackMenuStrip(short(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN: onViewClick(short(HIWORD(lParam))); return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void resetViewDefaults() {
    // The defaults are counted at kBaseDpi, while viewState holds sizes at the monitor's
    // resolution, hence viewPixels. firstLineY is copied from marginTop and so must follow it.
    viewState.marginLeft = viewState.marginRight = viewPixels(kDefaultMargin);
    viewState.marginTop = viewState.marginBottom = viewPixels(kDefaultMargin);
    viewState.firstLineY = viewState.marginTop;
    viewState.textColor = 0;
    viewState.backColor = kWhite;
    setDefaultFont(viewState.logFont);
    viewState.topLineOffset = 0;
    viewState.firstLine = 0;
    viewState.autoscrollOn = false;
    viewState.scrollMode = Smooth;
    viewState.speed = kDefaultSpeed;
    viewState.fullScreen = false;
    viewState.scrollBarWidth = viewPixels(kScrollBarWidth);
}

void claimBusy() {
    for (;;) {
        // Set anew on each turn: a failed exchange writes the value it found into idle, and the
        // next try would then match a busy flag and take it from its holder. The weak form may
        // also fail on an idle flag, which the loop absorbs.
        uint8_t idle = kIdle;
        if (viewState.busy.compare_exchange_weak(idle, kPainting)) return;
        std::this_thread::yield();
    }
}

void releaseBusy() { viewState.busy.store(kIdle); }

// Sets the hold and reads the offset under one claim, so no tick can move the position between the
// two.
uint32_t holdReadingPosition() {
    claimBusy();
    viewState.positionHeld = true;
    uint32_t position = viewState.topLineOffset;
    releaseBusy();
    return position;
}

// With a null restore the position stays as it now stands; otherwise the given offset is put back
// before the hold ends, under the same claim, so a tick cannot step in between.
void releaseReadingPosition(const uint32_t* restore) {
    claimBusy();
    if (restore) viewState.topLineOffset = *restore;
    viewState.positionHeld = false;
    releaseBusy();
}

void releaseDocument() {
    releaseLineTable(viewState.lineTable);
    free(documentText.textBlock);
    // Leaves null pointers and a zero length, so a second call frees a null block, which does
    // nothing.
    documentText = DocumentText();
    viewState.lineCount = 0;
}
