// Start-up and shutdown of the shell: filling appState, the main window, the message loop.
#pragma once

#include <windows.h>

// Fills appState from the program file (folders, settings paths, the timer's longest period), loads the
// settings, prepares the libraries and registers the main window class. Safe to call more than once (tests
// do).
void initAppState(HINSTANCE instance);

// The first part of it: the program's folder and the settings paths, all a start needs to hand its
// document over to a running program (it loads none of the libraries the window needs).
void initProgramPaths(HINSTANCE instance);

// Creates and shows the main window, then loads the accelerators.
HWND createMainWindow();

// The message loop; returns the quit message's exit code.
// What the message loop does with a message before it is dispatched: the Find dialog's, the
// accelerators, the panel's dialog keys. True when the message was taken there.
bool takeMessage(MSG& msg);
int runMessageLoop();
