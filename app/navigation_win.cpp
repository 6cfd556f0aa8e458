/*
 * Turns jumps, history steps and go-to requests into one kind of move: a display-text offset is
 * looked up as a line, and placeTopLine makes that line the first one shown. jumpTo and
 * noteJumpFrom push the old top offset into the history held by the main record; back and forward
 * take their target from it. Without a main record nothing is pushed, yet jumps still work. The
 * go-to dialog gets its offset from goToOffset and passes it to jumpTo.
 */
#include "app/navigation_win.h"

#include <windows.h>

#include "app/main_record_win.h"
#include "res/resource.h"
#include "base/app_state_win.h"
#include "view/autoscroll.h"
#include "view/busy_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/position_win.h"
#include "view/view_records_win.h"

namespace {

// The main window's, while there is one.
PositionHistory* jumpHistory() {
    MainRecord* record = mainRecord();
    return record ? &record->history : nullptr;
}

// Puts line `line` (clamped, the bottom row kept free at the end) at the top, as a scroll does.
void placeTopLine(uint32_t line) {
    // The scroll fields change together under the busy flag, so that a tick does not step from a
    // half-updated position.
    claimBusy();
    uint32_t count = viewState.lineCount;
    if (line >= count) line = count ? count - 1 : 0;
    line = limitFirstLine(line, count, viewState.visibleLines);
    viewState.firstLine = line;
    viewState.firstLineY = viewState.marginTop;
    if (count) viewState.topLineOffset = lineStart(viewState.lineTable, line);
    if (effectiveScrollMode(viewState.scrollMode) == Wave) {
        viewState.waveRow = 1;
        viewState.waveNextLine = line + viewState.visibleLines;
    }
    releaseBusy();
    refreshPosition();
}

uint32_t topOffset() { return viewState.lineCount ? lineStart(viewState.lineTable, viewState.firstLine) : 0; }

// The offset a history entry stands for, and the line it goes to the top with.
void returnTo(uint32_t offset) { placeTopLine(lineForOffset(viewState.lineTable, offset)); }

}  // namespace

void jumpTo(uint32_t offset, JumpPlace place) {
    if (!viewState.documentReady || viewState.lineCount == 0) return;
    // Pushed before placeTopLine overwrites firstLine, from which topOffset reads the position
    // being left.
    if (PositionHistory* history = jumpHistory()) pushJump(*history, topOffset());
    uint32_t line = lineForOffset(viewState.lineTable, offset);
    if (place == JumpPlace::ReadingPosition) {
        uint32_t above = viewState.visibleLines / 3;
        line = line > above ? line - above : 0;
    }
    placeTopLine(line);
}

void noteJumpFrom() {
    PositionHistory* history = jumpHistory();
    if (history && viewState.documentReady && viewState.lineCount) pushJump(*history, topOffset());
}

void clearJumpHistory() {
    if (PositionHistory* history = jumpHistory()) clearHistory(*history);
}

void goBackCommand() {
    PositionHistory* history = jumpHistory();
    uint32_t target = 0;
    // returnTo bypasses jumpTo, so a step through the history does not push a new jump.
    if (history && viewState.documentReady && goBack(*history, topOffset(), &target)) returnTo(target);
}

void goForwardCommand() {
    PositionHistory* history = jumpHistory();
    uint32_t target = 0;
    if (history && viewState.documentReady && goForward(*history, topOffset(), &target)) returnTo(target);
}

bool goToOffset(const GoToRequest& request, uint32_t* offset) {
    if (!viewState.documentReady || viewState.lineCount == 0) return false;
    if (request.kind == GoToKind::Percent) {
        *offset = offsetForMillionths(documentText.textLength, request.millionths);
        return true;
    }
    if (request.kind != GoToKind::Line) return false;
    // Typed lines count from 1, table lines from 0: in a document of 200 lines, 1 gives 0 and 500
    // gives 199.
    uint32_t line = request.line - 1 < viewState.lineCount ? request.line - 1 : viewState.lineCount - 1;
    *offset = lineStart(viewState.lineTable, line);
    return true;
}

namespace {

INT_PTR CALLBACK goToProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    // 32 characters and the terminator fit the 40-element buffer read on OK.
    case WM_INITDIALOG: SendDlgItemMessageW(dialog, IDC_GOTO_TEXT, EM_LIMITTEXT, 32, 0); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
            wchar_t text[40] = {};
            UINT length = GetDlgItemTextW(dialog, IDC_GOTO_TEXT, text, 40);
            bool asLine = IsDlgButtonChecked(dialog, IDC_GOTO_LINE) == BST_CHECKED;
            GoToRequest request = parseGoTo(reinterpret_cast<const char16_t*>(text), length, asLine);
            uint32_t offset = 0;
            // Unusable input keeps the dialog open, with the whole text selected so that typing
            // replaces it.
            if (request.kind == GoToKind::Invalid || !goToOffset(request, &offset)) {
                MessageBeep(MB_ICONEXCLAMATION);
                SendDlgItemMessageW(dialog, IDC_GOTO_TEXT, EM_SETSEL, 0, -1);
                SetFocus(GetDlgItem(dialog, IDC_GOTO_TEXT));
                return TRUE;
            }
            EndDialog(dialog, 1);
            jumpTo(offset, JumpPlace::Top);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

void goToCommand() {
    if (!viewState.documentReady) return;
    DialogBoxParamW(appState.instance, MAKEINTRESOURCEW(IDD_GO_TO), appState.mainWindow, goToProc, 0);
}
