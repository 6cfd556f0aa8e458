// One window for every book. With the one-instance switch on (SI), the running program marks its main
// window and holds a named mutex; a second start finds them, hands over the document its command line
// names (WM_COPYDATA, the path in UTF-16) and ends, and the running program opens it as a drop would,
// restored and in front. A running program that does not answer in time is left alone: the new start
// then runs on its own. A handed-over path is only ever opened as a file.
#pragma once

#include <windows.h>

// The second start's side: true when the running program took the command line's document (or the
// request to come forward); the start then ends with exit code 0.
bool handOverToRunningProgram();

// The first start's side: its main window is the one later starts hand over to, until it goes.
void becomeTheRunningProgram(HWND mainWindow);
void leaveTheRunningProgram(HWND mainWindow);

// The main window's WM_COPYDATA: a handed-over path is kept and opened once the message has returned
// (kOpenHandedOverMessage), so the second start never waits for the open. TRUE when it was one.
LRESULT onCopyData(const COPYDATASTRUCT* data);
void openHandedOver();
