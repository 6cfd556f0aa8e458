// The main window procedure: a short switch handing each message to its handler, and the commands
// of the menu, the accelerators and the panel.
#pragma once

#include <windows.h>

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
