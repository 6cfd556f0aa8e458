#include "app/properties_win.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "settings/settings_win.h"
#include "view/autoscroll.h"
#include "view/panel_win.h"
#include "view/layout.h"
#include "view/view_records_win.h"
#include "view/busy_win.h"
#include "view/font_layout_win.h"

namespace {

constexpr int kMarginDigits = 9;  // the box's text is cut to this many characters before conversion
constexpr int kUpDownMaximum = 32767;

struct OptionBox {
    int id;
    uint8_t Options::*field;
    bool onWhenNotZero;  // autoFullScreen and autoStart count as on for any byte but 0, the rest only for 1
};
const OptionBox kOptionBoxes[] = {
    {IDC_PROP_AUTO_OPEN_LAST, &Options::autoOpenLastFile, false},
    {IDC_PROP_ESCAPE_MINIMIZES, &Options::escapeMinimizes, false},
    {IDC_PROP_CLICK_SCROLLING, &Options::clickScrolling, false},
    {IDC_PROP_SMOOTH_NEW_LINE, &Options::smoothNewLine, false},
    {IDC_PROP_AUTO_START, &Options::autoStart, true},
    {IDC_PROP_AUTO_FULL_SCREEN, &Options::autoFullScreen, true},
    {IDC_PROP_INSTANT_HALF_SHIFT, &Options::instantHalfShift, false},
};

struct MarginBox {
    int edit, upDown;
    int32_t ViewState::*field;
};
const MarginBox kMarginBoxes[] = {
    {IDC_PROP_MARGIN_TOP, IDC_PROP_MARGIN_TOP_SPIN, &ViewState::marginTop},
    {IDC_PROP_MARGIN_LEFT, IDC_PROP_MARGIN_LEFT_SPIN, &ViewState::marginLeft},
    {IDC_PROP_MARGIN_BOTTOM, IDC_PROP_MARGIN_BOTTOM_SPIN, &ViewState::marginBottom},
    {IDC_PROP_MARGIN_RIGHT, IDC_PROP_MARGIN_RIGHT_SPIN, &ViewState::marginRight},
};

int32_t marginAt96(int32_t margin) { return scaleForDpi(margin, viewState.dpi, kBaseDpi); }

void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void initialise(HWND dialog) {
    ScrollMode mode = effectiveScrollMode(viewState.scrollMode);
    check(dialog,
          mode == Smooth       ? IDC_PROP_SMOOTH
          : mode == HalfScreen ? IDC_PROP_HALFSCREEN
                               : IDC_PROP_WAVE,
          true);
    for (const OptionBox& box : kOptionBoxes) {
        uint8_t value = options.*box.field;
        check(dialog, box.id, box.onWhenNotZero ? value != 0 : value == 1);
    }
    check(dialog, IDC_PROP_SHOW_TOOLBAR, true);  // ticked for the look of it; never read
    for (const MarginBox& box : kMarginBoxes) {
        char text[12];
        marginToText(marginAt96(viewState.*box.field), text);
        SetDlgItemTextA(dialog, box.edit, text);
    }
    for (const MarginBox& box : kMarginBoxes)
        SendDlgItemMessageA(dialog, box.upDown, UDM_SETRANGE32, 0, kUpDownMaximum);
}

int32_t readMargin(HWND dialog, int id) {
    char text[kMarginDigits + 2] = {};  // a minus sign, nine digits, the terminator
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return marginFromText(text);
}

void confirm(HWND dialog) {
    for (const OptionBox& box : kOptionBoxes) options.*box.field = ticked(dialog, box.id) ? 1 : 0;
    viewState.scrollMode = ticked(dialog, IDC_PROP_SMOOTH)       ? Smooth
                           : ticked(dialog, IDC_PROP_HALFSCREEN) ? HalfScreen
                                                                 : Wave;
    // The tick reads the margins and firstLineY while it steps; they change under the flag.
    claimBusy();
    uint32_t sidesBefore = uint32_t(viewState.marginLeft) + uint32_t(viewState.marginRight);
    for (const MarginBox& box : kMarginBoxes) {
        // The boxes count at 96 dpi, as the settings file does; a margin left as it was keeps its
        // own pixels, a changed one (or one below 0, shown as 0) is brought to the view's resolution.
        int32_t typed = readMargin(dialog, box.edit);
        int32_t& margin = viewState.*box.field;
        if (typed != marginAt96(margin)) margin = scaleForDpi(typed, kBaseDpi, viewState.dpi);
    }
    viewState.firstLineY = viewState.marginTop;
    // The size handler's fitting, but the text band is measured against the whole client height, where
    // fitMargins takes one pixel less: handing it height + 1 gives the same rule (unsigned, as it is).
    fitMargins(viewState, uint32_t(viewState.clientRect.right), uint32_t(viewState.clientRect.bottom) + 1);
    holdSidesAtZero(viewState.marginLeft, viewState.marginRight);
    bool sidesChanged = uint32_t(viewState.marginLeft) + uint32_t(viewState.marginRight) != sidesBefore;
    releaseBusy();
    if (sidesChanged) relayout(Relayout::Size);
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
}

INT_PTR CALLBACK propertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: initialise(dialog); return TRUE;  // the platform focuses the first control
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            confirm(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

void marginToText(int32_t margin, char* out) { wsprintfA(out, "%d", margin < 0 ? 0 : margin); }

int32_t marginFromText(const char* text) {
    if (text[0] == '-') return 0;  // pasted past the digits-only box
    char digits[kMarginDigits + 1] = {};
    lstrcpynA(digits, text, sizeof digits);
    return int32_t(textToNumber(digits));  // at most nine digits: below 2^31
}

void holdSidesAtZero(int32_t& left, int32_t& right) {
    if (left >= 0 && right >= 0) return;
    int64_t sum = int64_t(left) + right;
    if (sum <= 0) {
        left = right = 0;
    } else if (left < 0) {
        right = int32_t(sum);
        left = 0;
    } else {
        left = int32_t(sum);
        right = 0;
    }
}

void propertiesCommand() {
    settingsStore.fields.speedByMode[effectiveScrollMode(viewState.scrollMode)] = viewState.speed;
    DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_PROPERTIES), appState.viewWindow, propertiesProc,
                    0);
    viewState.speed = settingsStore.fields.speedByMode[effectiveScrollMode(viewState.scrollMode)];
    setSpeedTrackbar();
}
