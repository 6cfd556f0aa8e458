#include "settings/disk_file_win.h"

#include <cwchar>

namespace {

// How long a pass waits for another instance's pass on the same settings file before it goes on
// without it: a pass takes milliseconds, so only a program that hangs in one makes this run out.
constexpr DWORD kSettingsLockWaitMs = 10000;

// Past this length a path goes to the file calls in the long-path form. The short limit is MAX_PATH
// for a file, twelve less for a folder (room for an 8.3 name inside it).
constexpr size_t kShortPathLimit = MAX_PATH - 12;

bool isLockError(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// A path the system gave in full (a drive letter and a backslash, or a share) goes long as it stands:
// the long-path form takes the path as it is, without the system's normalising, and the program's
// paths come from the system already whole. Any other is left to the short limit.
bool toFileCall(const wchar_t* plain, wchar_t* out, size_t capacity) {
    size_t length = wcslen(plain);
    const wchar_t* prefix = L"";
    const wchar_t* rest = plain;
    if (length >= kShortPathLimit) {
        bool drive = length > 2 && plain[1] == L':' && plain[2] == L'\\';
        bool share = plain[0] == L'\\' && plain[1] == L'\\' && plain[2] != L'?' && plain[2] != L'.';
        if (drive) prefix = L"\\\\?\\";
        if (share) {
            prefix = L"\\\\?\\UNC\\";
            rest = plain + 2;
        }
    }
    if (wcslen(prefix) + wcslen(rest) + 1 > capacity) {
        out[0] = 0;
        return false;
    }
    wcscpy(out, prefix);
    wcscat(out, rest);
    return true;
}

// Readers share the file for deletion too, so that another instance's save can put its new file in
// the place of this one while it is being read.
HANDLE openForReading(const char* path) {
    wchar_t name[kFileCallPathSize];
    if (!fileCallPath(path, name, kFileCallPathSize)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

FileOpenResult diskOpen(void* context, uint64_t* size) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->leftAlone) return kFileUnreadable;
    if (!f->path[0]) return kFileMissing;  // a place the program cannot name has no file
    f->reading = openForReading(f->path);
    if (f->reading == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        f->locked = isLockError(error);
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kFileMissing
                                                                              : kFileUnreadable;
    }
    LARGE_INTEGER length = {};
    GetFileSizeEx(f->reading, &length);
    *size = uint64_t(length.QuadPart);
    return kFileOpened;
}

bool readWhole(HANDLE file, uint8_t* buffer, uint32_t length, bool* locked) {
    uint32_t total = 0;
    while (total < length) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + total, length - total, &got, nullptr) || got == 0) {
            *locked = isLockError(GetLastError());
            return false;
        }
        total += got;
    }
    return true;
}

bool diskReadAll(void* context, uint8_t* buffer, uint32_t length) {
    auto* f = static_cast<DiskFile*>(context);
    return readWhole(f->reading, buffer, length, &f->locked);
}

void diskCloseReading(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    if (f->reading != INVALID_HANDLE_VALUE) CloseHandle(f->reading);
    f->reading = INVALID_HANDLE_VALUE;
}

// The temporary file of a save is named after the settings file, the process and the save, so that
// no two saves ever share one, in one instance or in two.
bool createTemporary(const char* path, wchar_t* temporaryPath, HANDLE* temporary, uint32_t* saves) {
    wchar_t plain[kFileCallPathSize];
    int units = MultiByteToWideChar(CP_ACP, 0, path, -1, plain, int(kFileCallPathSize) - 32);
    if (units <= 0) return false;
    wsprintfW(plain + units - 1, L".%lu-%lu.tmp", GetCurrentProcessId(), DWORD(++*saves));
    if (!toFileCall(plain, temporaryPath, kFileCallPathSize)) return false;
    *temporary =
        CreateFileW(temporaryPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return *temporary != INVALID_HANDLE_VALUE;
}

// A read-only settings file is never replaced: the save stops here and the file stays exactly as it is.
bool diskCreateTemporary(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (settingsFileData(f->path, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) return false;
    f->cannotPlace = !createTemporary(f->path, f->temporaryPath, &f->temporary, f->saves);
    return !f->cannotPlace;
}

bool writeWhole(HANDLE file, const uint8_t* bytes, uint32_t length) {
    uint32_t total = 0;
    while (total < length) {
        DWORD wrote = 0;
        if (!WriteFile(file, bytes + total, length - total, &wrote, nullptr) || wrote == 0) return false;
        total += wrote;
    }
    return true;
}

bool diskWriteTemporary(void* context, const uint8_t* bytes, uint32_t length) {
    return writeWhole(static_cast<DiskFile*>(context)->temporary, bytes, length);
}

// The temporary file, flushed, takes the settings file's place in one step. When that fails although
// the temporary file could be made beside it, the folder can be written: another program holds the
// file.
bool replaceWithTemporary(const char* path, const wchar_t* temporaryPath, HANDLE* temporary, bool* locked) {
    bool flushed = FlushFileBuffers(*temporary) != 0;
    CloseHandle(*temporary);
    *temporary = INVALID_HANDLE_VALUE;
    wchar_t name[kFileCallPathSize];
    if (!flushed || !fileCallPath(path, name, kFileCallPathSize)) return false;
    if (MoveFileExW(temporaryPath, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    *locked = true;
    return false;
}

bool diskReplace(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    // On failure the engine discards the temporary file (diskDiscard deletes it).
    return replaceWithTemporary(f->path, f->temporaryPath, &f->temporary, &f->locked);
}

void discardTemporary(const wchar_t* temporaryPath, HANDLE* temporary) {
    if (*temporary != INVALID_HANDLE_VALUE) CloseHandle(*temporary);
    *temporary = INVALID_HANDLE_VALUE;
    if (temporaryPath[0]) DeleteFileW(temporaryPath);
}

void diskDiscard(void* context) {
    auto* f = static_cast<DiskFile*>(context);
    discardTemporary(f->temporaryPath, &f->temporary);
}

}  // namespace

bool fileCallPath(const char* path, wchar_t* out, size_t capacity) {
    wchar_t plain[kFileCallPathSize];
    if (!path[0] || MultiByteToWideChar(CP_ACP, 0, path, -1, plain, int(kFileCallPathSize)) <= 0) {
        out[0] = 0;
        return false;
    }
    return toFileCall(plain, out, capacity);
}

SettingsFileIo diskIo(DiskFile& file) {
    return {&file,       diskOpen,   diskReadAll, diskCloseReading, diskCreateTemporary, diskWriteTemporary,
            diskReplace, diskDiscard};
}

// The lock is a mutex named after the file's full path (letter case ignored), so instances of other
// program folders do not wait.
HANDLE lockSettingsFile(const char* path) {
    char lower[MAX_PATH + 64];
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

bool settingsFileData(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
    wchar_t name[kFileCallPathSize];
    return fileCallPath(path, name, kFileCallPathSize) &&
           GetFileAttributesExW(name, GetFileExInfoStandard, data);
}

bool settingsFileExists(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return settingsFileData(path, &data);
}

void createSettingsFolder(const char* path) {
    wchar_t name[kFileCallPathSize];
    if (fileCallPath(path, name, kFileCallPathSize)) CreateDirectoryW(name, nullptr);
}

bool seedSettingsFile(const char* from, const char* to, const uint8_t* fallback, uint32_t length,
                      uint32_t* saves, bool* cannotPlace) {
    *cannotPlace = false;
    const uint8_t* seed = fallback && length ? fallback : nullptr;
    uint32_t seedLength = length;
    uint8_t* bytes = nullptr;
    HANDLE source = openForReading(from);
    if (source == INVALID_HANDLE_VALUE) {
        // A file that is not there has nothing to carry over, whatever was read of it before.
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) seed = nullptr;
    } else {
        LARGE_INTEGER size = {};
        bool locked = false;
        if (GetFileSizeEx(source, &size) && size.QuadPart < 0x7FFFFFFF) {
            auto whole = uint32_t(size.QuadPart);
            bytes = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, whole ? whole : 1));
            if (bytes && readWhole(source, bytes, whole, &locked)) {
                seed = bytes;
                seedLength = whole;
            }
        }
        CloseHandle(source);
    }
    bool seeded = seed == nullptr;  // nothing known of the file: the other place stays as it is
    if (seed) {
        wchar_t temporaryPath[kFileCallPathSize] = {};
        HANDLE temporary = INVALID_HANDLE_VALUE;
        bool locked = false;
        if (!createTemporary(to, temporaryPath, &temporary, saves))
            *cannotPlace = true;
        else
            seeded = writeWhole(temporary, seed, seedLength) &&
                     replaceWithTemporary(to, temporaryPath, &temporary, &locked);
        if (!seeded) discardTemporary(temporaryPath, &temporary);
    }
    if (bytes) HeapFree(GetProcessHeap(), 0, bytes);
    return seeded;
}
