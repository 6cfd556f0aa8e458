// The settings on the Win32 side: real files behind the settings engine, the program's settings
// records, and the passes as the creation handler, the open command and the destroy handler run them.
// The passes read and write the shown document's record in the DocumentState they are given (its
// name, format and encoding); the open command owns that record.
#pragma once

#include "settings/bookmarks.h"
#include "settings/document_types.h"
#include "settings/options.h"
#include "settings/recent_files.h"
#include "settings/settings_file.h"

extern Options options;
extern RecentFiles recentFiles;
// What the settings passes keep from one pass to the next, and where the settings live. One instance.
struct SettingsStore {
    SettingsFields fields;  // the profile's own fields, which the passes read and write
    SettingsCache cache;    // of tevrano.ini
    // A settings file that existed at start-up but could not be read even after the retries: this run
    // goes on with the defaults and leaves the file alone, neither read again nor written.
    bool leftAlone = false;
    // The settings live beside the program unless they cannot be written there (a folder under
    // Program Files, a read-only medium): then in %APPDATA%\Tevrano. Set at start-up when the program's
    // folder has no settings file and that one has, and by a save that cannot place the file where it
    // was.
    bool inAppData = false;
    // Neither place could be written: the user is told once a run (takeUnsavedSettingsNotice).
    bool unsavedNoticeDue = false, unsavedNoticeGiven = false;
    // The settings went to %APPDATA%\Tevrano this run for a reason the user does not see (a lock that
    // outlasted the retries, a program folder the program cannot name): the user is told once a run.
    bool movedNoticeDue = false, movedNoticeGiven = false;
    // The program's folder cannot be named and %APPDATA% held no settings at start-up: the first save
    // there is a move the user hears of.
    bool unnamedFolderNoticePending = false;
    // The settings were read from %APPDATA% at start-up although the program's folder can be named:
    // the first save tries to bring them back beside the program.
    bool writeBackDue = false;
    uint32_t saves = 0;  // the saves of this run, which name their temporary files
    // The seam the tests install: every settings file's access is handed to it before a pass uses it,
    // and it may wrap the routines (a full disk, say). Null in the program.
    void (*ioSeam)(SettingsFileIo& io) = nullptr;
    // The bookmarks of the document shown, read and written with its record, and the ones an open
    // holds while its lookup reads the incoming document's.
    Bookmarks bookmarks;
    Bookmarks heldBookmarks;
};
extern SettingsStore settingsStore;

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

// The one-instance switch (SI) of the settings the start-up is about to read, read before the main
// window exists: on for a new settings file.
bool singleInstanceSetting();

// Around an open's lookup, which reads the incoming document's bookmarks: the shown document's are
// held, and given back when the open fails.
void holdBookmarks();
void restoreHeldBookmarks();

// True once a run, after the settings could be written neither beside the program nor in
// %APPDATA%\Tevrano: the caller then tells the user.
bool takeUnsavedSettingsNotice();

// True once a run, after the settings went to %APPDATA%\Tevrano for a reason the user cannot see: the
// file beside the program still held by another program after the retries, or a program folder whose
// path the program cannot name. The caller then tells the user where they are.
bool takeSettingsMovedNotice();
