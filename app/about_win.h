// The about box (IDD_ABOUT): the program's icon, the banner text and two links (the web page and the mail
// address in the dialog template) that the system shell opens when clicked. The links' underlined
// font is made when the dialog opens and deleted when it closes; nothing outlives the dialog.
#pragma once

#include <windows.h>

// The About command.
void aboutCommand();

// The links' underlined font of the open about box `dialog`; null when it has none.
HFONT aboutLinkFont(HWND dialog);
