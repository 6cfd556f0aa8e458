#include "settings/settings_win.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstring>

#include "res/resource.h"
#include "settings/settings_keys.h"
#include "settings/sibling_import.h"
#include "view/app_state_win.h"
#include "view/autoscroll.h"
#include "view/layout.h"
#include "view/panel_win.h"
#include "view/view_records_win.h"

Options options;
RecentFiles recentFiles;
SettingsFields settingsFields;
SettingsCache settingsCache;
bool failSettingsWriteHalfway = false;

namespace {

// A settings file that existed at start-up but could not be read even after the retries: this run
// goes on with the defaults and leaves the file alone, neither read again nor written.
bool settingsLeftAlone = false;

// The settings live beside the program unless they cannot be written there (a folder under Program
// Files, a read-only medium): then in %APPDATA%\Tevrano. Set at start-up when the program's folder
// has no settings file and that one has, and by a save that cannot place the file where it was.
bool settingsInAppData = false;

// Neither place could be written: the user is told once a run (takeUnsavedSettingsNotice).
bool unsavedNoticeDue = false, unsavedNoticeGiven = false;

const char* settingsFilePath() {
    return settingsInAppData ? appState.appDataSettingsPath : appState.settingsPath;
}
const char* otherSettingsFilePath() {
    return settingsInAppData ? appState.settingsPath : appState.appDataSettingsPath;
}

// At start-up a settings file that exists but cannot be opened (a virus scanner or a synchronising
// program holding it for a moment) is tried again this many times, this far apart: about a second.
constexpr int kStartupReadAttempts = 10;
constexpr DWORD kStartupRetryPauseMs = 100;

// How long a pass waits for another instance's pass on the same settings file before it goes on
// without it: a pass takes milliseconds, so only a program that hangs in one makes this run out.
constexpr DWORD kSettingsLockWaitMs = 10000;

// One settings file on disk: the file being read, and the temporary file a save writes beside it.
struct DiskFile {
    const char* path;
    bool leftAlone = false;  // reads as a file that cannot be opened, and so is never written
    // A save could not create its temporary file or put it in the file's place: the folder cannot be
    // written (no access, a read-only medium). Not set for a read-only settings file, which the user
    // keeps as it is on purpose, nor for a write that failed halfway.
    bool cannotPlace = false;
    HANDLE reading = INVALID_HANDLE_VALUE;
    HANDLE temporary = INVALID_HANDLE_VALUE;
    char temporaryPath[MAX_PATH + 64] = {};
    // A full disk, for the tests (failSettingsWriteHalfway): a save writes only the first half of the
    // text to the temporary file and fails, and the temporary file is never put in the file's place.
    bool failWriteHalfway = false;
};

// Readers share the file for deletion too, so that another instance's save can put its new file in
// the place of this one while it is being read.
FileOpenResult diskOpen(void* context, uint64_t* size) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->leftAlone) return kFileUnreadable;
    if (!f->path[0]) return kFileMissing;  // a place the program cannot name has no file
    f->reading = CreateFileA(f->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f->reading == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kFileMissing
                                                                              : kFileUnreadable;
    }
    LARGE_INTEGER length = {};
    GetFileSizeEx(f->reading, &length);
    *size = uint64_t(length.QuadPart);
    return kFileOpened;
}

bool diskReadAll(void* context, uint8_t* buffer, uint32_t length) {
    auto* f = static_cast<DiskFile*>(context);
    uint32_t total = 0;
    while (total < length) {
        DWORD got = 0;
        if (!ReadFile(f->reading, buffer + total, length - total, &got, nullptr) || got == 0) return false;
        total += got;
    }
    return true;
}

void diskCloseReading(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->reading != INVALID_HANDLE_VALUE) CloseHandle(f->reading);
    f->reading = INVALID_HANDLE_VALUE;
}

// The temporary file of a save is named after the settings file, the process and the save, so that
// no two saves ever share one, in one instance or in two. A read-only settings file is never
// replaced: the save stops here and the file stays exactly as it is.
bool diskCreateTemporary(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    DWORD attributes = GetFileAttributesA(f->path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    static DWORD saves = 0;
    wsprintfA(f->temporaryPath, "%s.%lu-%lu.tmp", f->path, GetCurrentProcessId(), ++saves);
    f->temporary = CreateFileA(f->temporaryPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    f->cannotPlace = f->temporary == INVALID_HANDLE_VALUE;
    return f->temporary != INVALID_HANDLE_VALUE;
}

bool diskWriteTemporary(void* context, const uint8_t* bytes, uint32_t length) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->failWriteHalfway) length /= 2;
    uint32_t total = 0;
    while (total < length) {
        DWORD wrote = 0;
        if (!WriteFile(f->temporary, bytes + total, length - total, &wrote, nullptr) || wrote == 0)
            return false;
        total += wrote;
    }
    return !f->failWriteHalfway;
}

bool diskReplace(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->failWriteHalfway) return false;  // the engine discards the temporary file
    bool flushed = FlushFileBuffers(f->temporary) != 0;
    CloseHandle(f->temporary);
    f->temporary = INVALID_HANDLE_VALUE;
    // On failure the engine discards the temporary file (diskDiscard deletes it).
    if (!flushed) return false;
    f->cannotPlace =
        !MoveFileExA(f->temporaryPath, f->path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return !f->cannotPlace;
}

void diskDiscard(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->temporary != INVALID_HANDLE_VALUE) CloseHandle(f->temporary);
    f->temporary = INVALID_HANDLE_VALUE;
    DeleteFileA(f->temporaryPath);
}

SettingsFileIo diskIo(DiskFile& file) {
    file.failWriteHalfway = failSettingsWriteHalfway;
    return {&file,       diskOpen,   diskReadAll, diskCloseReading, diskCreateTemporary, diskWriteTemporary,
            diskReplace, diskDiscard};
}

SettingsScope programScope(DocumentState& document) {
    SettingsScope scope;
    scope.view = &viewState;
    scope.options = &options;
    scope.recent = &recentFiles;
    scope.placement = reinterpret_cast<Placement*>(&appState.windowPlacement);
    scope.document = &document;
    scope.fields = &settingsFields;
    scope.pixelsPerInch = int32_t(viewState.dpi);
    scope.cache = &settingsCache;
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
    viewState.clickScrolling = options.clickScrolling;
    if (effects.applyPlacement) {
        appState.windowPlacement.length = sizeof appState.windowPlacement;
        fitOntoNearestMonitor(appState.windowPlacement.rcNormalPosition);
        SetWindowPlacement(appState.mainWindow, &appState.windowPlacement);
    }
    setSpeedTrackbar();
}

// A pass holds the settings file's lock from its read to its write, so that two instances never
// interleave their read-change-write and lose one another's changes. The lock is a mutex named after
// the file's full path (letter case ignored), so instances of other program folders do not wait.
HANDLE lockSettingsFile(const char* path) {
    char lower[MAX_PATH + 16];
    lstrcpynA(lower, path, sizeof lower);
    CharLowerBuffA(lower, DWORD(lstrlenA(lower)));
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char* p = lower; *p; ++p) hash = (hash ^ uint8_t(*p)) * 0x100000001B3ull;
    char name[64];
    wsprintfA(name, "Tevrano.settings.%08lx%08lx", DWORD(hash >> 32), DWORD(hash));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex) WaitForSingleObject(mutex, kSettingsLockWaitMs);  // an abandoned lock is taken over
    return mutex;
}

void unlockSettingsFile(HANDLE mutex) {
    if (!mutex) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

SettingsEffects loadPass(DocumentState& document) {
    DiskFile file = {settingsFilePath(), settingsLeftAlone};
    SettingsFileIo io = diskIo(file);
    SettingsScope scope = programScope(document);
    SettingsEffects effects;
    fetchPlacement();
    HANDLE lock = lockSettingsFile(file.path);
    loadSettings(io, scope, &effects);
    unlockSettingsFile(lock);
    carryOut(effects);
    return effects;
}

// Before the settings move to the other place, the file there starts as a copy of the one they
// leave (when there is none yet), so that no document's record stays behind.
void prepareOtherPlace() {
    if (!settingsInAppData) CreateDirectoryA(appState.appDataSettingsDir, nullptr);
    CopyFileA(settingsFilePath(), otherSettingsFilePath(), TRUE);
}

// A save pass on the file at path; *cannotPlace tells why it failed.
bool savePassTo(const char* path, bool* cannotPlace, DocumentState& document) {
    *cannotPlace = true;
    if (!path[0]) return false;  // a place the program cannot name
    DiskFile file = {path, settingsLeftAlone};
    SettingsFileIo io = diskIo(file);
    SettingsScope scope = programScope(document);
    HANDLE lock = lockSettingsFile(path);
    bool saved = saveSettings(io, scope);
    unlockSettingsFile(lock);
    *cannotPlace = file.cannotPlace;
    return saved;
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
    SettingsFileIo siblingIo = diskIo(sibling);
    if (!readSiblingSettings(siblingIo, scope, &effects, &held)) return false;
    carryOut(effects);
    bool holding = true;  // writeImportedSettings releases what it was given
    for (int place = 0; place < 2; ++place) {
        if (place == 1) {
            if (!otherSettingsFilePath()[0]) break;
            prepareOtherPlace();
            settingsInAppData = !settingsInAppData;
            SettingsEffects again;
            if (!holding && !readSiblingSettings(siblingIo, scope, &again, &held)) return true;
            holding = true;
        }
        fetchPlacement();
        DiskFile own = {settingsFilePath()};
        if (!own.path[0]) continue;
        SettingsFileIo ownIo = diskIo(own);
        HANDLE lock = lockSettingsFile(own.path);
        bool written = writeImportedSettings(held, ownIo, scope);
        holding = false;
        unlockSettingsFile(lock);
        if (written || !own.cannotPlace) return true;
    }
    if (holding) releaseSettingsText(held.file);
    if (!unsavedNoticeGiven) unsavedNoticeDue = true;
    return true;
}

}  // namespace

bool loadSettingsPass(DocumentState& document) { return loadPass(document).source == kSettingsRead; }

// A file that cannot be placed where the settings live goes to the other place (beside the program,
// or %APPDATA%\Tevrano), and the settings live there from then on. When neither can be written the
// user is told, once a run. A save that failed otherwise (a read-only or unreadable settings file, a
// full disk) leaves the file as it was, as before.
bool saveSettingsPass(DocumentState& document) {
    if (!viewState.fullScreen) fetchPlacement();
    bool cannotPlace = false;
    if (savePassTo(settingsFilePath(), &cannotPlace, document)) return true;
    if (!cannotPlace) return false;
    if (otherSettingsFilePath()[0]) {
        prepareOtherPlace();
        settingsInAppData = !settingsInAppData;
        bool otherCannotPlace = false;
        if (savePassTo(settingsFilePath(), &otherCannotPlace, document)) return true;
        settingsInAppData = !settingsInAppData;
    }
    if (!unsavedNoticeGiven) unsavedNoticeDue = true;
    return false;
}

bool takeUnsavedSettingsNotice() {
    if (!unsavedNoticeDue) return false;
    unsavedNoticeDue = false;
    unsavedNoticeGiven = true;
    return true;
}

namespace {

// The settings are read from %APPDATA%\Tevrano when the file there was written after the one beside
// the program, or there is none beside it: an earlier run could not write beside the program, so
// what is there is older. A settings file the user made read-only is the user's choice and is read.
bool appDataWrittenLater() {
    WIN32_FILE_ATTRIBUTE_DATA appData = {}, beside = {};
    if (!appState.appDataSettingsPath[0] ||
        !GetFileAttributesExA(appState.appDataSettingsPath, GetFileExInfoStandard, &appData))
        return false;
    if (!GetFileAttributesExA(appState.settingsPath, GetFileExInfoStandard, &beside)) return true;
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
void loadStartupSettings(DocumentState& document) {
    settingsLeftAlone = false;
    settingsInAppData = !appState.settingsPath[0] || appDataWrittenLater();
    unsavedNoticeDue = unsavedNoticeGiven = false;
    SettingsSource source = kSettingsMissing;
    for (int attempt = 1;; ++attempt) {
        source = loadPass(document).source;
        if (source == kSettingsMissing && !settingsInAppData && appState.appDataSettingsPath[0] &&
            GetFileAttributesA(appState.appDataSettingsPath) != INVALID_FILE_ATTRIBUTES) {
            settingsInAppData = true;
            attempt = 0;
            continue;
        }
        if (source != kSettingsUnreadable || attempt == kStartupReadAttempts) break;
        Sleep(kStartupRetryPauseMs);
    }
    if (source == kSettingsRead) return;
    if (source == kSettingsUnreadable) {
        settingsLeftAlone = true;
    } else if (importSibling(document)) {
        return;
    }
    setDefaultFont(viewState.logFont);
}
