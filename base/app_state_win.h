// The shell's process-wide record: handles of the program's windows, paths, the current path and the
// window placement. It sits at the bottom of the view's layers, since every window of every folder
// reads its handles; the start-up (app/startup_win.h) fills it. One instance, created empty at load
// and never freed.
#pragma once

#include <windows.h>

#include "base/path_size.h"

constexpr UINT kDefaultMaxTimerPeriod = 30000;

struct AppState {
    HINSTANCE instance = nullptr;
    // The program's folder as the program keeps paths (import/kept_path_win.h); empty when that folder
    // has no form the code page spells. programDirWide is the folder as the system names it.
    char programDir[MAX_PATH] = {};
    wchar_t programDirWide[MAX_PATH] = {};
    char settingsPath[MAX_PATH + 16] = {};
    char siblingSettingsPath[MAX_PATH + 16] = {};
    // Where the settings live when they cannot be written beside the program: %APPDATA%\Tevrano and
    // the tevrano.ini in it (both empty when the system names no such folder the program can keep).
    char appDataSettingsDir[MAX_PATH + 16] = {};
    char appDataSettingsPath[MAX_PATH + 32] = {};
    UINT maxTimerPeriod = kDefaultMaxTimerPeriod;
    HMENU mainMenu = nullptr;
    HWND mainWindow = nullptr;
    HACCEL accelerators = nullptr;
    HWND viewWindow = nullptr;
    HWND panelWindow = nullptr;
    HWND scrollBar = nullptr;
    HDC viewDC = nullptr;
    char currentPath[kPathSize] = {};
    // The path of the document on screen (empty for the banner), what a failed open returns
    // currentPath to: the command line, a drop and the recent list write currentPath before the open.
    char shownPath[kPathSize] = {};
    char windowTitle[kPathSize + 32] = {};
    WINDOWPLACEMENT windowPlacement = {sizeof(WINDOWPLACEMENT), 0, 0, {}, {}, {}};
    // The 3-D controls library, loaded at run time: there is no import library for it, and the
    // program goes on without it.
    HMODULE ctl3dModule = nullptr;
    // The one-instance mutex this program holds while its window is the one a second start hands
    // over to (app/single_instance_win.h).
    HANDLE instanceMutex = nullptr;
    // The command-line text the creation handler reads; null means the process's own (tests set it).
    const wchar_t* commandLine = nullptr;
};

extern AppState appState;

extern const char kMainClassName[];
extern const char kProductName[];
extern const char kMessageCaption[];  // "Message from Tevrano", the caption of every message box
