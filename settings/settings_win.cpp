#include "settings/settings_win.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstring>

#include "app/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_keys.h"
#include "settings/sibling_import.h"
#include "view/autoscroll.h"
#include "view/panel_win.h"
#include "view/view_win.h"

Options options;
RecentFiles recentFiles;
SettingsFields settingsFields;
bool failSettingsWriteHalfway = false;

namespace {

// A settings file that existed at start-up but could not be read even after the retries: this run
// goes on with the defaults and leaves the file alone, neither read again nor written.
bool settingsLeftAlone = false;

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
    bool leftAlone = false; // reads as a file that cannot be opened, and so is never written
    HANDLE reading = INVALID_HANDLE_VALUE;
    HANDLE temporary = INVALID_HANDLE_VALUE;
    char temporaryPath[MAX_PATH + 64] = {};
};

// Readers share the file for deletion too, so that another instance's save can put its new file in
// the place of this one while it is being read.
FileOpenResult diskOpen(void* context, uint64_t* size) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->leftAlone) return kFileUnreadable;
    f->reading = CreateFileA(f->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f->reading == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kFileMissing : kFileUnreadable;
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
    f->temporary = CreateFileA(f->temporaryPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    return f->temporary != INVALID_HANDLE_VALUE;
}

bool diskWriteTemporary(void* context, const uint8_t* bytes, uint32_t length) {
    auto* f = static_cast<DiskFile*>(context);
    uint32_t total = 0;
    while (total < length) {
        DWORD wrote = 0;
        if (!WriteFile(f->temporary, bytes + total, length - total, &wrote, nullptr) || wrote == 0) return false;
        total += wrote;
    }
    return true;
}

bool diskReplace(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    bool flushed = FlushFileBuffers(f->temporary) != 0;
    CloseHandle(f->temporary);
    f->temporary = INVALID_HANDLE_VALUE;
    // On failure the engine discards the temporary file (diskDiscard deletes it).
    return flushed &&
           MoveFileExA(f->temporaryPath, f->path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void diskDiscard(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->temporary != INVALID_HANDLE_VALUE) CloseHandle(f->temporary);
    f->temporary = INVALID_HANDLE_VALUE;
    DeleteFileA(f->temporaryPath);
}

SettingsFileIo diskIo(DiskFile& file) {
    SettingsFileIo io;
    io.context = &file;
    io.openForReading = diskOpen;
    io.readAll = diskReadAll;
    io.closeReading = diskCloseReading;
    io.createTemporary = diskCreateTemporary;
    io.writeTemporary = diskWriteTemporary;
    io.replaceWithTemporary = diskReplace;
    io.discardTemporary = diskDiscard;
    io.failWriteHalfway = failSettingsWriteHalfway;
    return io;
}

SettingsScope programScope() {
    SettingsScope scope;
    scope.view = &viewState;
    scope.options = &options;
    scope.recent = &recentFiles;
    scope.placement = reinterpret_cast<Placement*>(&appState.windowPlacement);
    scope.document = &documentState;
    scope.fields = &settingsFields;
    scope.pixelsPerInch = GetDeviceCaps(appState.viewDC, LOGPIXELSY);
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
    for (const char* p = lower; *p; ++p)
        hash = (hash ^ uint8_t(*p)) * 0x100000001B3ull;
    char name[64];
    wsprintfA(name, "Tevrano.settings.%08lx%08lx", DWORD(hash >> 32), DWORD(hash));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex) WaitForSingleObject(mutex, kSettingsLockWaitMs); // an abandoned lock is taken over
    return mutex;
}

void unlockSettingsFile(HANDLE mutex) {
    if (!mutex) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

SettingsEffects loadPass() {
    DiskFile file = {appState.settingsPath, settingsLeftAlone};
    SettingsFileIo io = diskIo(file);
    SettingsScope scope = programScope();
    SettingsEffects effects;
    fetchPlacement();
    HANDLE lock = lockSettingsFile(appState.settingsPath);
    loadSettings(io, scope, &effects);
    unlockSettingsFile(lock);
    carryOut(effects);
    return effects;
}

// The sibling program's file, read when this program has no settings of its own; the window gets the
// placement it gives, and the file written is the placement as the window took it.
bool importSibling() {
    DiskFile sibling = {appState.siblingSettingsPath};
    DiskFile own = {appState.settingsPath};
    SettingsFileIo siblingIo = diskIo(sibling), ownIo = diskIo(own);
    SettingsScope scope = programScope();
    SettingsEffects effects;
    SiblingImport held;
    fetchPlacement();
    if (!readSiblingSettings(siblingIo, scope, &effects, &held)) return false;
    carryOut(effects);
    fetchPlacement();
    HANDLE lock = lockSettingsFile(appState.settingsPath);
    writeImportedSettings(held, ownIo, scope);
    unlockSettingsFile(lock);
    return true;
}

}  // namespace

bool loadSettingsPass() {
    return loadPass().source == kSettingsRead;
}

bool saveSettingsPass() {
    DiskFile file = {appState.settingsPath, settingsLeftAlone};
    SettingsFileIo io = diskIo(file);
    SettingsScope scope = programScope();
    if (!viewState.fullScreen) fetchPlacement();
    HANDLE lock = lockSettingsFile(appState.settingsPath);
    bool saved = saveSettings(io, scope);
    unlockSettingsFile(lock);
    return saved;
}

// The settings file, else the sibling program's file, else the defaults. A settings file that exists
// is never replaced by either: one that cannot be read is tried again for a moment, and if it still
// cannot be read the program runs on the defaults and leaves it alone. An empty file counts as none.
void loadStartupSettings() {
    settingsLeftAlone = false;
    SettingsSource source = kSettingsMissing;
    for (int attempt = 1;; ++attempt) {
        source = loadPass().source;
        if (source != kSettingsUnreadable || attempt == kStartupReadAttempts) break;
        Sleep(kStartupRetryPauseMs);
    }
    if (source == kSettingsRead) return;
    if (source == kSettingsUnreadable) {
        settingsLeftAlone = true;
    } else if (importSibling()) {
        return;
    }
    setDefaultFont(viewState.logFont);
}
