// The settings on the Win32 side: real files behind the settings engine, the program's settings
// records, and the passes as the creation handler, the open command and the destroy handler run them.
// The passes read and write the shown document's record in the DocumentState they are given (its
// name, format and encoding); the open command owns that record.
#pragma once

#include "settings/document_types.h"
#include "settings/options.h"
#include "settings/recent_files.h"
#include "settings/settings_file.h"

extern Options options;
extern RecentFiles recentFiles;
extern SettingsFields settingsFields;
// What the settings passes keep of tevrano.ini from one pass to the next.
extern SettingsCache settingsCache;

// Test hook: the next saves fail halfway through writing, as on a full disk.
extern bool failSettingsWriteHalfway;

// Creation handler: the settings file, else the sibling program's file, else the defaults. Applies
// the window placement the settings give. False when neither file gave settings: the view's default
// font is then the caller's to set. The caller sets the panel's speed range afterwards.
bool loadStartupSettings(DocumentState& document);

// The load and save passes around an open and at shutdown. A settings file that another program
// holds is waited for a moment around an open, and at shutdown for up to ten seconds; then the
// settings go to %APPDATA%\Tevrano, and the next start brings them back. After a load the caller sets
// the panel's speed range.
bool loadSettingsPass(DocumentState& document);
bool saveSettingsPass(DocumentState& document);
bool saveSettingsAtClose(DocumentState& document);

// True once a run, after the settings could be written neither beside the program nor in
// %APPDATA%\Tevrano: the caller then tells the user.
bool takeUnsavedSettingsNotice();

// True once a run, after the settings went to %APPDATA%\Tevrano for a reason the user cannot see: the
// file beside the program still held by another program after the retries, or a program folder whose
// path the program cannot name. The caller then tells the user where they are.
bool takeSettingsMovedNotice();
