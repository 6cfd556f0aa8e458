// The main window's commands, read from the command table (res/commands.inc): the dispatch of their
// numbers (menu, accelerator, panel, full-screen strip), the key presses the table names, and the
// menu's check marks and greyed items. Adding a command is one row in the table and one handler in
// commands_win.cpp. User-interface thread.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

enum class KeyKind : uint8_t {
    Accelerator,  // an entry of the accelerator table: its modifiers must match exactly
    Press,        // a WM_KEYDOWN the main window takes, whatever modifiers are down
};

struct CommandKey {
    KeyKind kind;
    BYTE modifiers;  // FCONTROL, FALT or 0
    WORD key;        // virtual-key code
};

constexpr int kMostKeysPerCommand = 2;

// One row of the table: the numbers first .. last (one command, or the recent list's range), the
// handler and its argument (a range's handler gets argument + (number - first)), the routines that say
// whether it is enabled and whether its item is checked (null: always enabled, never checked), its
// keys, the panel's button that posts it (0 for none) and its menu text (null for a range).
struct CommandRow {
    WORD first, last;
    void (*handler)(int argument);
    int argument;
    bool (*enabled)(int argument);
    bool (*checked)(int argument);
    CommandKey keys[kMostKeysPerCommand];
    WORD button;
    const char* text;
};

extern const CommandRow kCommandRows[];
extern const size_t kCommandRowCount;

// WM_COMMAND's number: a row's number, or its number plus ACCELERATOR_OFFSET when the row has an
// accelerator, runs the row's handler unless the row is disabled. False for any other number, which
// the main window leaves to the default procedure.
bool runCommand(WORD number);

// WM_KEYDOWN: a key press of the table runs its command. False for any other key.
bool runKeyPress(WPARAM key);

// WM_INITMENUPOPUP of the main window (and of the full-screen strip, which forwards it): every
// checked and enabled state of the table set on the menu before it shows.
void updateMenuMarks();
