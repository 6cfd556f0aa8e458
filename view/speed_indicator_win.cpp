/*
 * Shows the reading speed in a small popup over the bottom of the view and hides it when a timer
 * runs out. Each showing makes the window if there is none, renews its font when the resolution
 * changed, puts the speed in the window's title and the note in its record, then measures, places
 * and repaints it. Measuring and painting both use the record's font and note, so these must be
 * ready first. Hiding keeps the window, its record and its font for the next showing.
 */
#include "view/speed_indicator_win.h"

#include <cstdio>
#include <new>

#include "base/app_state_win.h"
#include "view/autoscroll.h"
#include "view/busy_win.h"
#include "view/dpi_win.h"
#include "view/view_handles_win.h"
#include "view/reading_note_win.h"
#include "view/view_records_win.h"

namespace {

const char kIndicatorClassName[] = "TEVRANOSPEEDCLASS";
constexpr UINT_PTR kHideTimer = 1;
constexpr int kFontPoints = 12;
// Sizes at 96 dpi, drawn at the view's resolution.
constexpr int kPaddingX = 14, kPaddingY = 6;
constexpr int kBottomGap = 24;  // between the indicator and the view's bottom edge
constexpr COLORREF kFace = RGB(48, 48, 48), kInk = RGB(255, 255, 255), kEdge = RGB(128, 128, 128);

// The indicator window's own record, made with the window and released when it goes: its font, and
// the second line it shows, words per minute and the time left (view/reading_note_win.h), in UTF-16.
struct IndicatorRecord {
    HFONT font = nullptr;
    UINT fontDpi = 0;  // the resolution font was made for
    // An empty note gives a one-line indicator, both when it is measured and when it is painted.
    wchar_t note[320] = {};
};

IndicatorRecord* recordOf(HWND window) {
    return reinterpret_cast<IndicatorRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void paintIndicator(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HGDIOBJ brush = GetStockObject(DC_BRUSH);
    // The stock DC_BRUSH takes its colour from the context, so both fills need no brush that would
    // have to be deleted.
    SetDCBrushColor(dc, kEdge);
    FrameRect(dc, &client, HBRUSH(brush));
    RECT face = {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    SetDCBrushColor(dc, kFace);
    FillRect(dc, &face, HBRUSH(brush));
    char text[96];
    // The speed line is kept as the window's title, set by showSpeedIndicatorWith.
    GetWindowTextA(window, text, sizeof text);
    const IndicatorRecord& record = *recordOf(window);
    HGDIOBJ previous = SelectObject(dc, record.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    if (record.note[0]) {
        // Two lines: the speed above, the note below, each centred in its half.
        RECT upper = face, lower = face;
        // The upper line sits on the middle and the lower hangs from it, so they meet there: in a
        // window 52 high the face runs from 1 to 51 and the middle is 26.
        upper.bottom = lower.top = (face.top + face.bottom) / 2;
        DrawTextA(dc, text, -1, &upper, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
        DrawTextW(dc, record.note, -1, &lower, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        DrawTextA(dc, text, -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The record's font must not stay selected, since makeIndicatorFont may delete it later.
    SelectObject(dc, previous);
    EndPaint(window, &paint);
}

LRESULT CALLBACK indicatorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paintIndicator(window); return 0;
    case WM_ERASEBKGND: return 1;             // the paint fills every pixel
    case WM_NCHITTEST: return HTTRANSPARENT;  // clicks go to the view below
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_TIMER:
        // hideSpeedIndicator also kills the timer, so it fires once for a showing.
        if (wParam == kHideTimer) hideSpeedIndicator();
        return 0;
    case WM_CREATE: {
        auto* record = new (std::nothrow) IndicatorRecord;
        if (!record) return -1;  // no window
        SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(record));
        return 0;
    }
    case WM_DESTROY: {
        IndicatorRecord* record = recordOf(window);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        // The record is null when WM_CREATE could not allocate it.
        if (record && record->font) DeleteObject(record->font);
        delete record;
        if (viewHandles.speedIndicator == window) viewHandles.speedIndicator = nullptr;
        return 0;
    }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void makeIndicatorFont(IndicatorRecord& record) {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTA font = {};
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = metrics.lfMessageFont;
    else
        lstrcpynA(font.lfFaceName, "MS Shell Dlg", LF_FACESIZE);
    // A negative height asks for a character height rather than a cell height. 12 points give 16
    // pixels at 96 dpi and 24 at 144.
    font.lfHeight = -MulDiv(kFontPoints, int(viewState.dpi), 72);
    record.fontDpi = viewState.dpi;
    font.lfWidth = 0;
    font.lfWeight = FW_BOLD;
    // GDI reads the bytes of ANSI text by the font's character set, so this makes them
    // Windows-1251.
    font.lfCharSet = RUSSIAN_CHARSET;
    if (record.font) DeleteObject(record.font);
    record.font = CreateFontIndirectA(&font);
}

bool createIndicator() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = indicatorProc;
    wc.hInstance = appState.instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kIndicatorClassName;
    WNDCLASSEXA known = {};
    known.cbSize = sizeof known;
    if (!GetClassInfoExA(appState.instance, kIndicatorClassName, &known) && !RegisterClassExA(&wc))
        return false;
    // Created hidden and without size; showSpeedIndicatorWith gives it both place and size. The
    // main window owns it, so Windows destroys it together with that window.
    HWND indicator =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kIndicatorClassName, "",
                        WS_POPUP, 0, 0, 0, 0, appState.mainWindow, nullptr, appState.instance, nullptr);
    if (!indicator) return false;
    viewHandles.speedIndicator = indicator;
    // The record exists by now, because WM_CREATE ran inside CreateWindowExA.
    makeIndicatorFont(*recordOf(indicator));
    return true;
}

// The text's size in the indicator's font, with its padding and edge.
SIZE indicatorSize(HWND indicator, const char* text) {
    HDC dc = GetDC(indicator);
    const IndicatorRecord& record = *recordOf(indicator);
    HGDIOBJ previous = SelectObject(dc, record.font);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &extent);
    if (record.note[0]) {
        SIZE note = {};
        GetTextExtentPoint32W(dc, record.note, lstrlenW(record.note), &note);
        // The wider line sets the width, and the heights add up.
        if (note.cx > extent.cx) extent.cx = note.cx;
        extent.cy += note.cy;
    }
    SelectObject(dc, previous);
    ReleaseDC(indicator, dc);
    // Padding goes on both sides: at 96 dpi a text of 100 by 20 pixels gives a window of 128 by
    // 32.
    return {extent.cx + 2 * viewPixels(kPaddingX), extent.cy + 2 * viewPixels(kPaddingY)};
}

}  // namespace

void speedIndicatorText(uint32_t scrollMode, uint32_t speed, uint32_t maxTimerPeriod, char* out, size_t size,
                        const WordsShown& words) {
    int n = 0;
    if (words.held != 0) {
        n = snprintf(out, size, "Темп %u сл./мин", words.held);
    } else {
        uint32_t step = clampSpeed(speed, scrollMode);
        uint32_t period = tickPeriodFor(scrollMode, step, maxTimerPeriod);
        // The period is the milliseconds for one pixel. Doubling before the division and halving
        // after it rounds to the nearest whole: 15 ms gives 2000 / 15 = 133, then 134 / 2 = 67
        // pixels per second. Above a second the seconds are rounded instead, so 1400 ms shows 1
        // and 1500 ms shows 2.
        if (period <= 1000)
            n = snprintf(out, size, "Скорость %u · %u пикс./с", step, (2000 / period + 1) / 2);
        else
            n = snprintf(out, size, "Скорость %u · 1 пикс. за %u с", step, (period + 500) / 1000);
    }
    // snprintf returns the length it wanted to write, so a text that was cut has n at or above
    // size. Nothing is appended then, and size - n cannot wrap around.
    if (words.counted != 0 && n > 0 && size_t(n) < size)
        snprintf(out + n, size - size_t(n), " · %u сл./мин", words.counted);
}

void showSpeedIndicator() { showSpeedIndicatorWith(false); }

void showSpeedIndicatorWith(bool whereAmI) {
    if (IsIconic(appState.mainWindow)) return;  // nothing to show it over
    if (!viewHandles.speedIndicator && !createIndicator()) return;
    HWND indicator = viewHandles.speedIndicator;
    IndicatorRecord& record = *recordOf(indicator);
    if (record.fontDpi != viewState.dpi) makeIndicatorFont(record);  // the view moved to another resolution
    WordsShown words;
    // A held rate is shown in Smooth mode; in other modes the step appears even if a rate is set.
    if (viewState.prompter.wordsPerMinute != 0 && effectiveScrollMode(viewState.scrollMode) == Smooth)
        words.held = viewState.prompter.wordsPerMinute;
    if (viewState.autoscrollOn) {
        // The count is read under busy, which keeps the autoscroll tick out meanwhile.
        claimBusy();
        words.counted = shownWordsPerMinute(viewState.prompterRun.wordCount, GetTickCount());
        releaseBusy();
    }
    char text[96];
    speedIndicatorText(viewState.scrollMode, viewState.speed, appState.maxTimerPeriod, text, sizeof text,
                       words);
    // The capacity is passed in characters, 320, not in bytes.
    readingNote(whereAmI, record.note, sizeof record.note / sizeof record.note[0]);
    SetWindowTextA(indicator, text);
    SIZE size = indicatorSize(indicator, text);
    RECT view = {};
    GetClientRect(appState.viewWindow, &view);
    // Centred, with the gap below, in the view's client coordinates: at 96 dpi a 200 by 40
    // indicator in an 800 by 600 view stands at 300, 536. A view too low for it gets it at its top
    // edge.
    POINT at = {(view.right - size.cx) / 2, view.bottom - viewPixels(kBottomGap) - size.cy};
    if (at.y < 0) at.y = 0;
    ClientToScreen(appState.viewWindow, &at);
    SetWindowPos(indicator, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The text may change while place and size stay the same, and then moving the window would not
    // repaint it.
    InvalidateRect(indicator, nullptr, FALSE);
    SetTimer(indicator, kHideTimer, kSpeedIndicatorMs, nullptr);  // a running one starts again
}

void hideSpeedIndicator() {
    HWND indicator = viewHandles.speedIndicator;
    if (!indicator) return;
    // Needed when it is hidden early, or the old timer would still fire.
    KillTimer(indicator, kHideTimer);
    ShowWindow(indicator, SW_HIDE);
}

HWND speedIndicatorWindow() { return viewHandles.speedIndicator; }
