#include "settings/settings_win.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstring>

#include "res/resource.h"
#include "settings/disk_file_win.h"
#include "settings/settings_keys.h"
#include "settings/sibling_import.h"
#include "base/app_state_win.h"
#include "view/view_state.h"
#include "base/scale.h"
#include "view/hyphenation_win.h"
#include "view/view_records_win.h"

Options options;
RecentFiles recentFiles;
SettingsStore settingsStore;

namespace {

// A settings file's access as the passes use it: the disk's, counted among the run's saves, handed to
// the tests' seam when one is installed.
SettingsFileIo fileIo(DiskFile& file) {
    file.saves = &settingsStore.saves;
    SettingsFileIo io = diskIo(file);
    if (settingsStore.ioSeam) settingsStore.ioSeam(io);
    return io;
}

const char* settingsFilePath() {
    return settingsStore.inAppData ? appState.appDataSettingsPath : appState.settingsPath;
}
const char* otherSettingsFilePath() {
    return settingsStore.inAppData ? appState.settingsPath : appState.appDataSettingsPath;
}

// At start-up a settings file that exists but cannot be opened (a virus scanner or a synchronising
// program holding it for a moment) is tried again this many times, this far apart: about a second.
constexpr int kStartupReadAttempts = 10;
constexpr DWORD kStartupRetryPauseMs = 100;

// A save that finds the file held by another program tries again this far apart, for this long: at
// an open for a moment, at the close for as long as a backup tool or a scanner holds a file. Then the
// settings go to the other place.
constexpr DWORD kLockRetryPauseMs = 200;
constexpr DWORD kOpenLockWaitMs = 1000, kCloseLockWaitMs = 10000;

SettingsScope programScope(DocumentState& document) {
    SettingsScope scope;
    scope.view = &viewState;
    scope.options = &options;
    scope.recent = &recentFiles;
    scope.placement = reinterpret_cast<Placement*>(&appState.windowPlacement);
    scope.document = &document;
    scope.fields = &settingsStore.fields;
    scope.pixelsPerInch = int32_t(viewState.dpi);
    scope.cache = &settingsStore.cache;
    scope.prompter = &viewState.prompter;
    scope.bookmarks = &settingsStore.bookmarks;
    return scope;
}

void fetchPlacement() {
    appState.windowPlacement.length = sizeof appState.windowPlacement;
    GetWindowPlacement(appState.mainWindow, &appState.windowPlacement);
}

int32_t saturated(int64_t value) {
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// The normal rectangle of a placement is in workspace coordinates, whose origin is the top left of
// the primary monitor's work area; the monitors' work areas are in screen coordinates.
void fitOntoNearestMonitor(RECT& normal) {
    MONITORINFO primary = {};
    primary.cbSize = sizeof primary;
    POINT origin = {0, 0};
    if (!GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &primary)) return;
    LONG dx = primary.rcWork.left, dy = primary.rcWork.top;
    RECT screen = {saturated(int64_t(normal.left) + dx), saturated(int64_t(normal.top) + dy),
                   saturated(int64_t(normal.right) + dx), saturated(int64_t(normal.bottom) + dy)};
    MONITORINFO nearest = {};
    nearest.cbSize = sizeof nearest;
    if (!GetMonitorInfoA(MonitorFromRect(&screen, MONITOR_DEFAULTTONEAREST), &nearest)) return;
    Rect area;
    area.left = nearest.rcWork.left - dx;
    area.top = nearest.rcWork.top - dy;
    area.right = nearest.rcWork.right - dx;
    area.bottom = nearest.rcWork.bottom - dy;
    Rect wanted;
    wanted.left = normal.left;
    wanted.top = normal.top;
    wanted.right = normal.right;
    wanted.bottom = normal.bottom;
    Rect fitted = fitWindowRect(wanted, area);
    normal = {fitted.left, fitted.top, fitted.right, fitted.bottom};
}

void carryOut(const SettingsEffects& effects) {
    viewHandles.hyphenation.on = options.hyphenation == 1;
    if (effects.applyPlacement) {
        appState.windowPlacement.length = sizeof appState.windowPlacement;
        fitOntoNearestMonitor(appState.windowPlacement.rcNormalPosition);
        SetWindowPlacement(appState.mainWindow, &appState.windowPlacement);
    }
}

SettingsEffects loadPass(DocumentState& document) {
    DiskFile file = {settingsFilePath(), settingsStore.leftAlone};
    SettingsFileIo io = fileIo(file);
    SettingsScope scope = programScope(document);
    SettingsEffects effects;
    fetchPlacement();
    HANDLE lock = lockSettingsFile(file.path);
    loadSettings(io, scope, &effects);
    unlockSettingsFile(lock);
    carryOut(effects);
    return effects;
}

enum class SaveResult : uint8_t { Saved, Failed, CannotPlace, Locked };

// A save pass on the file at path. A move of the settings names the file they leave (seedFrom): the
// file at path first becomes a copy of it, under the lock, so that no document's record stays
// behind in the place left, whatever an older file at path held.
SaveResult savePassTo(const char* path, const char* seedFrom, DocumentState& document) {
    if (!path[0]) return SaveResult::CannotPlace;  // a place the program cannot name
    HANDLE lock = lockSettingsFile(path);
    bool cannotPlace = false;
    if (seedFrom && !seedSettingsFile(seedFrom, path, settingsStore.cache.saved.bytes,
                                      settingsStore.cache.saved.length, &settingsStore.saves, &cannotPlace)) {
        unlockSettingsFile(lock);
        return cannotPlace ? SaveResult::CannotPlace : SaveResult::Locked;
    }
    DiskFile file = {path, settingsStore.leftAlone};
    SettingsFileIo io = fileIo(file);
    SettingsScope scope = programScope(document);
    bool saved = saveSettings(io, scope);
    unlockSettingsFile(lock);
    if (saved) return SaveResult::Saved;
    if (file.locked) return SaveResult::Locked;
    return file.cannotPlace ? SaveResult::CannotPlace : SaveResult::Failed;
}

SaveResult savePassRetrying(const char* path, const char* seedFrom, DocumentState& document, DWORD waitMs) {
    DWORD start = GetTickCount();
    for (;;) {
        SaveResult result = savePassTo(path, seedFrom, document);
        if (result != SaveResult::Locked || GetTickCount() - start >= waitMs) return result;
        Sleep(kLockRetryPauseMs);
    }
}

// The sibling program's file, read when this program has no settings of its own; the window gets the
// placement it gives, and the file written is the placement as the window took it. A file that
// cannot be placed beside the program is written in the other place.
bool importSibling(DocumentState& document) {
    DiskFile sibling = {appState.siblingSettingsPath};
    SettingsScope scope = programScope(document);
    SettingsEffects effects;
    SiblingImport held;
    fetchPlacement();
    SettingsFileIo siblingIo = fileIo(sibling);
    if (!readSiblingSettings(siblingIo, scope, &effects, &held)) return false;
    carryOut(effects);
    bool holding = true;  // writeImportedSettings releases what it was given
    for (int place = 0; place < 2; ++place) {
        if (place == 1) {
            if (!otherSettingsFilePath()[0]) break;
            if (!settingsStore.inAppData) createSettingsFolder(appState.appDataSettingsDir);
            settingsStore.inAppData = !settingsStore.inAppData;
            SettingsEffects again;
            if (!holding && !readSiblingSettings(siblingIo, scope, &again, &held)) return true;
            holding = true;
        }
        fetchPlacement();
        DiskFile own = {settingsFilePath()};
        if (!own.path[0]) continue;
        SettingsFileIo ownIo = fileIo(own);
        HANDLE lock = lockSettingsFile(own.path);
        bool written = writeImportedSettings(held, ownIo, scope);
        holding = false;
        unlockSettingsFile(lock);
        if (written || !own.cannotPlace) return true;
    }
    if (holding) releaseSettingsText(held.file);
    if (!settingsStore.unsavedNoticeGiven) settingsStore.unsavedNoticeDue = true;
    return true;
}

}  // namespace

bool loadSettingsPass(DocumentState& document) { return loadPass(document).source == kSettingsRead; }

namespace {

// The first save of a run whose settings came from %APPDATA% puts them back beside the program, the
// file there made a copy of the one in %APPDATA% first; where the program's folder still cannot be
// written they stay where they are, without a word.
bool writeBack(DocumentState& document) {
    if (!settingsStore.writeBackDue) return false;
    settingsStore.writeBackDue = false;
    if (savePassTo(appState.settingsPath, appState.appDataSettingsPath, document) != SaveResult::Saved)
        return false;
    settingsStore.inAppData = false;
    return true;
}

bool savePass(DocumentState& document, DWORD lockWaitMs) {
    if (!viewState.fullScreen) fetchPlacement();
    if (writeBack(document)) return true;
    if (settingsStore.inAppData) createSettingsFolder(appState.appDataSettingsDir);  // gone, or never made
    SaveResult result = savePassRetrying(settingsFilePath(), nullptr, document, lockWaitMs);
    if (result == SaveResult::Saved) {
        if (settingsStore.inAppData && settingsStore.unnamedFolderNoticePending &&
            !settingsStore.movedNoticeGiven)
            settingsStore.movedNoticeDue = true;
        settingsStore.unnamedFolderNoticePending = false;
        return true;
    }
    if (result == SaveResult::Failed) return false;
    if (otherSettingsFilePath()[0]) {
        const char* leaving = settingsFilePath();
        if (!settingsStore.inAppData) createSettingsFolder(appState.appDataSettingsDir);
        settingsStore.inAppData = !settingsStore.inAppData;
        if (savePassTo(settingsFilePath(), leaving, document) == SaveResult::Saved) {
            // A folder that cannot be written is no news: the settings of a program under Program
            // Files live in %APPDATA% as a matter of course. A lock is one.
            if (result == SaveResult::Locked && !settingsStore.movedNoticeGiven)
                settingsStore.movedNoticeDue = true;
            return true;
        }
        settingsStore.inAppData = !settingsStore.inAppData;
    }
    if (!settingsStore.unsavedNoticeGiven) settingsStore.unsavedNoticeDue = true;
    return false;
}

}  // namespace

// A file that cannot be placed where the settings live goes to the other place (beside the program,
// or %APPDATA%\Tevrano), and the settings live there from then on; so does one that another program
// still holds after the retries. When neither can be written the user is told, once a run. A save
// that failed otherwise (a read-only or unreadable settings file, a full disk) leaves the file as it
// was, as before.
bool saveSettingsPass(DocumentState& document) { return savePass(document, kOpenLockWaitMs); }

bool saveSettingsAtClose(DocumentState& document) { return savePass(document, kCloseLockWaitMs); }

bool takeSettingsMovedNotice() {
    if (!settingsStore.movedNoticeDue) return false;
    settingsStore.movedNoticeDue = false;
    settingsStore.movedNoticeGiven = true;
    return true;
}

bool takeUnsavedSettingsNotice() {
    if (!settingsStore.unsavedNoticeDue) return false;
    settingsStore.unsavedNoticeDue = false;
    settingsStore.unsavedNoticeGiven = true;
    return true;
}

namespace {

// The settings are read from %APPDATA%\Tevrano when the file there was written after the one beside
// the program, or there is none beside it: an earlier run could not write beside the program, so
// what is there is older. A settings file the user made read-only is the user's choice and is read.
bool appDataWrittenLater() {
    WIN32_FILE_ATTRIBUTE_DATA appData = {}, beside = {};
    if (!appState.appDataSettingsPath[0] || !settingsFileData(appState.appDataSettingsPath, &appData))
        return false;
    if (!settingsFileData(appState.settingsPath, &beside)) return true;
    if (beside.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return false;
    return CompareFileTime(&appData.ftLastWriteTime, &beside.ftLastWriteTime) > 0;
}

}  // namespace

// The settings file, else the sibling program's file, else the defaults. A settings file that exists
// is never replaced by either: one that cannot be read is tried again for a moment, and if it still
// cannot be read the program runs on the defaults and leaves it alone. An empty file counts as none.
// The settings file is the one in %APPDATA%\Tevrano when that one is the later (above), and always
// when the program's folder is one the program cannot name. The sibling program's file is looked
// for beside the program only.
bool loadStartupSettings(DocumentState& document) {
    settingsStore.leftAlone = false;
    settingsStore.inAppData = !appState.settingsPath[0] || appDataWrittenLater();
    settingsStore.unsavedNoticeDue = settingsStore.unsavedNoticeGiven = settingsStore.movedNoticeDue =
        settingsStore.movedNoticeGiven = false;
    settingsStore.unnamedFolderNoticePending = !appState.settingsPath[0] && appState.appDataSettingsPath[0] &&
                                               !settingsFileExists(appState.appDataSettingsPath);
    SettingsSource source = kSettingsMissing;
    for (int attempt = 1;; ++attempt) {
        source = loadPass(document).source;
        if (source == kSettingsMissing && !settingsStore.inAppData && appState.appDataSettingsPath[0] &&
            settingsFileExists(appState.appDataSettingsPath)) {
            settingsStore.inAppData = true;
            attempt = 0;
            continue;
        }
        if (source != kSettingsUnreadable || attempt == kStartupReadAttempts) break;
        Sleep(kStartupRetryPauseMs);
    }
    settingsStore.writeBackDue =
        settingsStore.inAppData && appState.settingsPath[0] && source == kSettingsRead;
    if (source == kSettingsRead) return true;
    if (source == kSettingsUnreadable) {
        settingsStore.leftAlone = true;
        return false;
    }
    return importSibling(document);
}

// The file the start-up would read (the later of the two places, or the one that exists), read on
// its own before any window is made: an empty or missing one is a new settings file, and one that
// cannot be read leaves the program to run on its own.
bool singleInstanceSetting() {
    bool inAppData = !appState.settingsPath[0] || appDataWrittenLater() ||
                     (!settingsFileExists(appState.settingsPath) && appState.appDataSettingsPath[0]);
    DiskFile file = {inAppData ? appState.appDataSettingsPath : appState.settingsPath};
    SettingsFileIo io = diskIo(file);
    SettingsText text;
    bool read = loadSettingsText(text, io, 0, nullptr);
    uint8_t on = Options().singleInstance;
    if (read && text.length) {
        char profile[kNameSize];
        profileSectionName(profile, getNumber(text, "H", "CP"));
        on = uint8_t(getNumber(text, profile, "SI"));
    } else if (text.unreadable) {
        on = 0;
    }
    releaseSettingsText(text);
    return on != 0;
}

void holdBookmarks() { settingsStore.heldBookmarks = settingsStore.bookmarks; }

void restoreHeldBookmarks() { settingsStore.bookmarks = settingsStore.heldBookmarks; }
