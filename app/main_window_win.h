// The main window procedure: a short switch handing each message to its handler.
#pragma once

#include <windows.h>

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the check mark of the Encoding menu on the item at position (0 ANSI .. 3 UTF-8).
void markEncoding(int position);

// Makes "Tevrano - name" the main window's title, in UTF-16 so that any file name shows as it is.
void setMainTitle(const wchar_t* name);
