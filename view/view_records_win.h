// The reading view's process-wide records: the view's placement, drawing and scrolling state and the
// text on screen, and the view window's class name. They sit at the
// bottom of the view's layers: every view module and the windows above read them. The records are
// laid out like their Win32 counterparts, and toLogFont and fromLogFont convert the font.
#pragma once

#include <windows.h>

#include <cstring>

#include "view/view_state.h"

extern ViewState viewState;
extern DocumentText documentText;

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

// The view window's client rectangle, read into viewState.clientRect.
void fetchClientRect();
