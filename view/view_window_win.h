// The view window: its class and its window procedure, the top of the view's layers. It hands the
// paint, the tick paint, the mouse and the dropped files to the modules below.
#pragma once

#include <windows.h>

// Registers the view's window class (kViewClassName) with viewWindowProc.
void registerViewClass();

LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
