#include "app/open_document_win.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>

#include "app/command_line.h"
#include "app/contents_win.h"
#include "app/find_win.h"
#include "app/navigation_win.h"
#include "app/messages_win.h"
#include "app/open_dialogs_win.h"
#include "app/recent_menu_win.h"
#include "app/title_menu_win.h"
#include "import/kept_path_win.h"
#include "settings/recent_files.h"
#include "settings/settings_win.h"
#include "base/app_state_win.h"
#include "base/system_libraries_win.h"
#include "view/autoscroll_win.h"
#include "view/fullscreen_win.h"

namespace {

// The shell's recent documents, which the program's jump list shows, in the system's UTF-16 form.
void addToShellRecentDocuments(const char* path) {
    wchar_t wide[kPathSize * 2];
    if (widePath(path, wide, kPathSize * 2)) late::SHAddToRecentDocs(SHARD_PATHW, wide);
}

// What an open is followed by: autoscroll switched (as the panel's button switches it) and full screen
// asked for after its delay, as the options say; then the messages, the title and the recent list.
void showOpenReport(const OpenReport& report) {
    if (report.outcome == OpenOutcome::Opened) {
        if (options.autoStart) toggleAutoscroll();
        if (options.autoFullScreen) startFullScreenTimer();
    }
    if (report.settingsUnsaved) showUnsavedSettingsMessage();
    tellOfUnsavedSettings();  // a move of the settings the open's save made
    switch (report.outcome) {
    case OpenOutcome::Opened:
        clearJumpHistory();
        forgetFindMatch();
        makeChapters();
        setDocumentTitle(appState.shownPath);
        addRecentFile(appState.shownPath);
        addToShellRecentDocuments(appState.shownPath);
        return;
    case OpenOutcome::CannotOpen:
        if (report.failure == LoadTooLarge) {
            showTooLarge(report.refusedPath);
        } else {
            showCannotOpen(report.refusedPath);
        }
        return;
    }
}

void openFromDialog() {
    FileChoice choice;
    wchar_t unkept[kPathSize] = {};
    switch (chooseFileToOpen(choice, unkept)) {
    case FileChoiceOutcome::Chosen: showOpenReport(openCommand(OpenOrigin::Dialog, &choice)); return;
    case FileChoiceOutcome::Cancelled: openCancelled(); return;
    case FileChoiceOutcome::NameNotKept:
        openCancelled();
        refuseUnkeptPath(unkept);
        return;
    }
}

}  // namespace

void openDocument(OpenOrigin origin) {
    if (origin == OpenOrigin::Dialog)
        openFromDialog();
    else
        showOpenReport(openCommand(origin));
}

void onDropFiles(HDROP drop) {
    UINT count = late::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    if (count != 1) {
        late::DragFinish(drop);  // released on this way out too: the handle is the program's to free
        MessageBoxA(appState.mainWindow, "Программа может открыть одновременно только один файл!",
                    kMessageCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // currentPath holds 255 characters; a longer path is refused before it reaches currentPath, which
    // keeps the shown document's path, and the message names it whole. The name is taken in UTF-16,
    // whole, and then kept as the program keeps paths; currentPath changes only when it is kept.
    UINT length = late::DragQueryFileW(drop, 0, nullptr, 0);
    if (length >= kPathSize) {
        auto* refused = static_cast<wchar_t*>(calloc(length + 1, sizeof(wchar_t)));
        if (refused) late::DragQueryFileW(drop, 0, refused, length + 1);
        late::DragFinish(drop);
        showCannotOpen(refused ? refused : L"");
        free(refused);
        return;
    }
    wchar_t path[kPathSize];
    late::DragQueryFileW(drop, 0, path, kPathSize);
    late::DragFinish(drop);
    openDroppedPath(path);
}

void openDroppedPath(const wchar_t* path) {
    if (lstrlenW(path) >= int(kPathSize)) {
        showCannotOpen(path);
        return;
    }
    char kept[kPathSize];
    if (!keepPath(path, kept, sizeof kept)) {
        refuseUnkeptPath(path);
        return;
    }
    memcpy(appState.currentPath, kept, sizeof kept);
    PostMessageA(appState.mainWindow, kOpenDroppedMessage, 0, 0);
}

// A file named on the command line is opened; otherwise, with the option on, the last one. A named
// file always takes the last one's place, even when it cannot be opened or its path does not fit.
// The line is read in UTF-16, so that a name the code page cannot spell reaches the program whole.
// The program's own path is measured in a buffer that holds any path, so that a long one (257 to
// 259 characters, or more) is skipped whole rather than cut into the argument.
void openStartupDocument() {
    wchar_t programPath[kLongestPath];  // 64 KB, on this routine's stack for the moment it is read
    GetModuleFileNameW(nullptr, programPath, kLongestPath);
    const wchar_t* line = appState.commandLine ? appState.commandLine : GetCommandLineW();
    wchar_t named[kPathSize];
    wchar_t refused[kRefusedPathSize] = {};
    switch (parseCommandLine(line, programPath, appState.programDirWide, named, refused, kRefusedPathSize)) {
    case kPathTaken:
        if (!keepPath(named, appState.currentPath, sizeof appState.currentPath)) {
            refuseUnkeptPath(named);
            return;
        }
        openDocument(OpenOrigin::CommandLine);
        return;
    case kPathTooLong: showCannotOpen(refused); return;
    case kNoPath: break;
    }
    if (options.autoOpenLastFile) openRecentFile(0);
}

void openRecentFile(uint32_t slot) {
    switch (copyRecentPath(recentFiles, slot, appState.currentPath, sizeof appState.currentPath)) {
    case kRecentEmpty: return;
    case kRecentTooLong: {
        char whole[kRecentSlotSize + 1] = {};
        memcpy(whole, recentFiles.slots[slot], kRecentSlotSize);
        showCannotOpen(whole);
        return;
    }
    case kRecentCopied: break;
    }
    openDocument(OpenOrigin::RecentSlot);
}

namespace {

// After a reload: the message when the file could not be read. (The menu's marks of what is now in
// force are set when the menu next opens.)
void showReload(bool reloaded) {
    if (reloaded) makeChapters();
    if (!reloaded) showCannotOpen(appState.currentPath);
}

}  // namespace

void chooseEncoding(Encoding encoding) { showReload(encodingCommand(encoding)); }

void chooseFormat() { showReload(selectFormatCommand(chooseFormatInDialog())); }
