#include "app/prompter_dialogs_win.h"

#include <windows.h>
#include <commdlg.h>

#include "base/app_state_win.h"
#include "base/system_libraries_win.h"
#include "view/prompter_commands_win.h"
#include "view/view_records_win.h"

void chooseReadingLineColour() {
    COLORREF custom[16];
    for (COLORREF& c : custom) c = RGB(255, 255, 255);
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = appState.mainWindow;
    choice.lpCustColors = custom;
    choice.rgbResult = viewState.prompter.readingLineColour;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (late::ChooseColorA(&choice)) setReadingLineColour(choice.rgbResult);
}
