/*
 * Opens the system's font and colour dialogs over the main window and copies the result into
 * viewState only after it was accepted, then has the view brought up to date.
 */
#include "app/font_dialogs_win.h"

#include <windows.h>

#include <commdlg.h>

#include "base/app_state_win.h"
#include "base/system_libraries_win.h"
#include "view/dpi_win.h"
#include "view/font_layout_win.h"
#include "view/layout.h"
#include "view/view_records_win.h"
#include "view/window_colours_win.h"

void chooseViewFont() {
    // The dialog counts points at the screen's resolution, the view's font is at its monitor's.
    UINT dialogDpi = screenDpi();
    LOGFONTA logFont = toLogFont(viewState.logFont);
    // Converted here and back after the dialog: a height of -24 in a 144 dpi view goes in as -16
    // at 96 dpi and returns as -24. Without this the dialog would show a wrong point size.
    logFont.lfHeight = scaleForDpi(logFont.lfHeight, viewState.dpi, dialogDpi);
    logFont.lfWidth = scaleForDpi(logFont.lfWidth, viewState.dpi, dialogDpi);
    CHOOSEFONTA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = appState.mainWindow;
    choice.lpLogFont = &logFont;
    choice.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    choice.rgbColors = viewState.textColor;
    choice.nFontType = SCREEN_FONTTYPE;
    if (!late::ChooseFontA(&choice)) return;
    logFont.lfHeight = scaleForDpi(logFont.lfHeight, dialogDpi, viewState.dpi);
    logFont.lfWidth = scaleForDpi(logFont.lfWidth, dialogDpi, viewState.dpi);
    viewState.logFont = fromLogFont(logFont);
    viewState.textColor = choice.rgbColors;
    applyFont();
}

bool chooseColour(uint32_t& colour, bool fromColour) {
    COLORREF custom[16];
    // The array is local, so custom colours the user mixes last only until this call returns.
    for (COLORREF& c : custom) c = RGB(255, 255, 255);
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = appState.mainWindow;
    choice.lpCustColors = custom;
    if (fromColour) {
        choice.rgbResult = colour;
        choice.Flags = CC_RGBINIT | CC_FULLOPEN;
    }
    if (!late::ChooseColorA(&choice)) return false;
    colour = choice.rgbResult;
    return true;
}

void chooseBackground() {
    // The 0 is only a placeholder: without fromColour the dialog is given no colour to start from.
    uint32_t colour = 0;
    if (!chooseColour(colour, false)) return;
    viewState.backColor = colour;
    refreshWindowColours(true);  // the title bar follows a dark or a light background
}
