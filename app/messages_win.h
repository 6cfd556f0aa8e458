// Message boxes: the program tells the user of trouble only through these, with one OK button.
#pragma once

#include <windows.h>

// Message numbers: n selects the string-table entry IDS_MESSAGE_BASE + n.
constexpr UINT kMessageCannotOpen = 3;
// A file or folder name that the ANSI code page cannot spell and that has no short 8.3 form.
constexpr UINT kMessageUnkeptName = 4;
// The settings could be written neither beside the program nor in %APPDATA%\Tevrano.
constexpr UINT kMessageSettingsUnsaved = 5;
// The settings were written to %APPDATA%\Tevrano instead of the program's folder.
constexpr UINT kMessageSettingsMoved = 6;
// A file that cannot be opened because it is larger than the program takes, with the limits.
constexpr UINT kMessageTooLarge = 7;
// "Register file types" could not write the program's entry in the user's registry.
constexpr UINT kMessageTypesUnregistered = 8;

// Shows message number with the current document's path inserted for every file marker; no owner.
int showMessage(UINT number, UINT type);

// The same with another path inserted: one that was refused before it became currentPath (a path
// too long for it). The UTF-16 form is shown as far as the code page spells it.
int showMessageFor(UINT number, UINT type, const char* path);
int showMessageFor(UINT number, UINT type, const wchar_t* path);

// The cannot-open message (kMessageCannotOpen) naming path: a file the program was asked to open and
// cannot open or read.
void showCannotOpen(const char* path);
void showCannotOpen(const wchar_t* path);

// The too-large message (kMessageTooLarge) naming path: a file or the text in an archive beyond what
// the loader takes (LoadTooLarge).
void showTooLarge(const char* path);

// After a settings pass: the unsaved-settings message when the settings could be written nowhere,
// and the moved-settings message when they went to %APPDATA%\Tevrano for a lock or an unnamed
// folder; each once a run.
void tellOfUnsavedSettings();
void showUnsavedSettingsMessage();  // the message itself, for a pass whose caller took the notice

// Tells the user that the file's name cannot be kept (kMessageUnkeptName, the name shown as far as
// the code page spells it), or that it cannot be opened (kMessageCannotOpen) when no such file
// exists; currentPath is as it was afterwards.
void refuseUnkeptPath(const wchar_t* path);

// The longest path the system knows, and the room kept for naming a refused path in a message.
constexpr DWORD kLongestPath = 32768;
constexpr UINT kRefusedPathSize = 1024;
