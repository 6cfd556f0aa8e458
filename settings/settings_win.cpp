#include "settings/settings_win.h"

#include <windows.h>
#include <commctrl.h>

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

// One settings file on disk: the file being read, and the temporary file a save writes beside it.
struct DiskFile {
    const char* path;
    HANDLE reading = INVALID_HANDLE_VALUE;
    HANDLE temporary = INVALID_HANDLE_VALUE;
    char temporaryPath[MAX_PATH + 32] = {};
};

FileOpenResult diskOpen(void* context, uint64_t* size) {
    auto* f = static_cast<DiskFile*>(context);
    f->reading = CreateFileA(f->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool diskCreateTemporary(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    wsprintfA(f->temporaryPath, "%s.tmp", f->path);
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

void carryOut(const SettingsEffects& effects) {
    if (effects.applyPlacement) {
        appState.windowPlacement.length = sizeof appState.windowPlacement;
        SetWindowPlacement(appState.mainWindow, &appState.windowPlacement);
    }
    setSpeedTrackbar();
}

// True when the file opens for reading as a load pass opens it.
bool canRead(const char* path) {
    DiskFile file = {path};
    uint64_t size = 0;
    bool opened = diskOpen(&file, &size) == kFileOpened;
    diskCloseReading(&file);
    return opened;
}

}  // namespace

bool loadSettingsPass() {
    DiskFile file = {appState.settingsPath};
    SettingsFileIo io = diskIo(file);
    SettingsScope scope = programScope();
    SettingsEffects effects;
    fetchPlacement();
    bool loaded = loadSettings(io, scope, &effects);
    carryOut(effects);
    return loaded;
}

bool saveSettingsPass() {
    DiskFile file = {appState.settingsPath};
    SettingsFileIo io = diskIo(file);
    SettingsScope scope = programScope();
    if (!viewState.fullScreen) fetchPlacement();
    return saveSettings(io, scope);
}

void loadStartupSettings() {
    if (canRead(appState.settingsPath)) {
        loadSettingsPass();
        return;
    }
    if (canRead(appState.siblingSettingsPath)) {
        DiskFile sibling = {appState.siblingSettingsPath};
        DiskFile own = {appState.settingsPath};
        SettingsFileIo siblingIo = diskIo(sibling), ownIo = diskIo(own);
        SettingsScope scope = programScope();
        SettingsEffects effects;
        fetchPlacement();
        if (importSiblingSettings(siblingIo, ownIo, scope, &effects)) {
            carryOut(effects);
            return;
        }
    }
    setDefaultFont(viewState.logFont);
}
