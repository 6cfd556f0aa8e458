/*
 * Settles which colours the view shows from one cached flag, viewHandles.highContrast, so a change
 * of the system setting reaches the two colour getters only once refreshWindowColours has run.
 */
#include "view/window_colours_win.h"

#include "base/app_state_win.h"
#include "base/system_libraries_win.h"
#include "view/contrast.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE, which headers for older systems do not name.
constexpr DWORD kDarkModeAttribute = 20;

void askForTitleBar(bool dark) {
    BOOL value = dark ? TRUE : FALSE;
    if (appState.mainWindow)
        late::DwmSetWindowAttribute(appState.mainWindow, kDarkModeAttribute, &value, sizeof value);
}

}  // namespace

COLORREF shownTextColor() {
    return viewHandles.highContrast ? GetSysColor(COLOR_WINDOWTEXT) : viewState.textColor;
}

COLORREF shownBackColor() {
    return viewHandles.highContrast ? GetSysColor(COLOR_WINDOW) : viewState.backColor;
}

void refreshWindowColours(bool redraw) {
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    // Set before the steps below, which read it through the getters; a failed query counts as no
    // high contrast.
    viewHandles.highContrast = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
                               (contrast.dwFlags & HCF_HIGHCONTRASTON);
    if (appState.viewDC) SetTextColor(appState.viewDC, shownTextColor());
    // Judged by the shown background, not the stored one: in high contrast with a black system
    // window, a stored white still gets a dark bar.
    askForTitleBar(isDarkColour(shownBackColor()));
    if (redraw && appState.viewWindow) InvalidateRect(appState.viewWindow, nullptr, FALSE);
}
