// The reading view's Win32 side: the process-wide view records, the view window, painting, the view
// font and every re-layout. All of it runs on the user-interface thread, except what the autoscroll
// tick touches under viewState.busy.
#pragma once

#include <windows.h>

#include <cstring>

#include "view/view_state.h"

extern ViewState viewState;
extern DocumentText documentText;
extern CharWidths charWidths;

extern const char kViewClassName[];

// FontSpec and Placement are laid out like LOGFONTA and WINDOWPLACEMENT.
static_assert(sizeof(FontSpec) == sizeof(LOGFONTA), "FontSpec is laid out like LOGFONTA");
static_assert(sizeof(Placement) == sizeof(WINDOWPLACEMENT), "Placement is laid out like WINDOWPLACEMENT");
inline LOGFONTA toLogFont(const FontSpec& font) {
    LOGFONTA logFont;
    memcpy(&logFont, static_cast<const void*>(&font), sizeof logFont);
    return logFont;
}
inline FontSpec fromLogFont(const LOGFONTA& logFont) {
    FontSpec font;
    memcpy(static_cast<void*>(&font), &logFont, sizeof logFont);
    return font;
}

void registerViewClass();

// The view fields a first start begins with: margins, colours, font, speed and mode.
void resetViewDefaults();
LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Claims viewState.busy for the user-interface thread, waiting out a tick that is stepping (a tick
// never waits for this thread while it holds the flag). Pair with releaseBusy.
void claimBusy();
void releaseBusy();

// Painting.
void paintView();
void drawLine(uint32_t start, uint32_t end, int32_t y);
// The rows a tick's one-pixel step brings into view: the last row of the text band. The tick asks for
// just these to be repainted, so that the paint can tell a step from every other change and move the
// picture instead of drawing it all again. False when the view has no such row (a repaint of the
// whole view is then asked for). Call while holding busy.
bool tickRows(RECT* rows);

// Font, colours and layout.
enum class Relayout { Size, Font, Load };
void selectViewFont();
void applyFont();
void relayout(Relayout variant);
void showBanner();
void onMainWindowSize(int width, int height);
void chooseViewFont();
void chooseBackground();
void stepFont(int delta);

// The scroll bar (range 0 .. lineCount, the given page, position firstLine) and the position field.
void setScrollBar(UINT page);
void showPosition();

// Releases the text and its line table (shutdown, or before a new text is installed).
void releaseDocument();
