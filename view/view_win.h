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

// The open command holds the reading position from its record lookup until the next document is laid
// out, so that a tick of the outgoing text cannot overwrite the incoming position. hold returns the
// position it found (the outgoing document's); release puts `restore` back when one is given (a
// failed open), and lets the ticks move the position again.
uint32_t holdReadingPosition();
void releaseReadingPosition(const uint32_t* restore = nullptr);

// Painting. WM_PAINT always draws the whole view.
void paintView();
void drawLine(uint32_t start, uint32_t end, int32_t y);
// The autoscroll tick's request for its picture, made on the timer thread after the step: a tick
// paint is posted to the view unless one is already waiting.
void askForTickPaint();
// The view's tick paint: the picture moved up by the tick steps since the last one and the rows they
// bring into view drawn, or, when the view changed otherwise, a full repaint asked for.
constexpr UINT kTickPaintMessage = WM_USER + 11;
void paintTicks();
// The view window is going: no picture of it is kept, no tick paint waits (a message posted to it is
// lost with it), and the entering line's bitmap is released. The next view window starts afresh.
void releasePainter();

// Font, colours and layout.
// Dpi: after a change of resolution, with the given line at the top and the moving text restarted
// from the top margin.
enum class Relayout { Size, Font, Load, Dpi };
void selectViewFont();
void applyFont();
void relayout(Relayout variant);

// A change of the monitor's resolution: margins, the font's pixel size and the scroll bar's strip
// brought to dpi (from the one the view had) and the font made anew; no re-layout yet.
// topLineStart is the offset of the line at the top, taken before the window changes size, and
// relayoutKeepingTop lays the view out again with that line at the top.
uint32_t topLineStart();
void rescaleView(UINT dpi);
void relayoutKeepingTop(uint32_t offset);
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
