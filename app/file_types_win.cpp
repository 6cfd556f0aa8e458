/*
 * Writes, checks and removes a per-user registry entry for opening documents with this program.
 * Registration and the start-up check both build the open command through openCommandOf from the
 * running program's path, so an unchanged path gives equal text and no write. Removal deletes the
 * subkeys and then looks whether the application's key is empty. Both writing and removal end by
 * telling the shell that associations changed.
 */
#include "app/file_types_win.h"

#include <shlobj.h>

#include <cwchar>
#include <string>

#include "app/messages_win.h"
#include "base/system_libraries_win.h"

const wchar_t kApplicationKey[] = L"Software\\Classes\\Applications\\tevrano.exe";
const wchar_t* const kSupportedTypes[7] = {L".txt", L".fb2", L".epub", L".rtf", L".htm", L".html", L".zip"};

namespace {

constexpr wchar_t kFriendlyName[] = L"Tevrano";
// Deepest first: RegDeleteKeyW refuses a key that still has subkeys, so command must go before
// open, and open before shell.
constexpr const wchar_t* kSubkeys[] = {L"\\shell\\open\\command", L"\\shell\\open", L"\\shell",
                                       L"\\SupportedTypes", L"\\DefaultIcon"};

bool setText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and counts the terminator: "Tevrano" is 7 characters, so (7 + 1) * 2 =
    // 16 bytes.
    LONG set = RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              DWORD(value.size() + 1) * DWORD(sizeof(wchar_t)));
    RegCloseKey(opened);
    return set == ERROR_SUCCESS;
}

// The program's own path, whole; empty when the system cannot give it.
std::wstring programPath() {
    std::wstring program(kLongestPath, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, &program[0], kLongestPath);
    // A result equal to the buffer size means the path was cut short, so it becomes empty like a
    // failure's 0, and no partial path is registered.
    program.resize(length < kLongestPath ? length : 0);
    return program;
}

// The command is the program's own path in quotes and the document's in quotes ("%1"), so that a
// path with blanks, the program's or the document's, stays one argument and nothing of it is read
// as anything else.
std::wstring openCommandOf(const std::wstring& program) { return L"\"" + program + L"\" \"%1\""; }

// The default value of a key, when it is a string; false when there is none.
bool readText(const std::wstring& key, std::wstring& value) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    bool read =
        RegQueryValueExW(opened, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
    if (read) {
        // One unit more than the stored size: 16 bytes give 9 units, the last staying zero,
        // because a registry string need not be stored with its terminator.
        value.assign(size / sizeof(wchar_t) + 1, L'\0');
        read = RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size) ==
                   ERROR_SUCCESS &&
               type == REG_SZ;
        value.resize(wcsnlen(value.c_str(), value.size()));
    }
    RegCloseKey(opened);
    return read;
}

}  // namespace

bool registerFileTypes() {
    const std::wstring program = programPath();
    if (program.empty()) return false;
    const std::wstring key = kApplicationKey;
    bool written = setText(key, L"FriendlyAppName", kFriendlyName);
    // The &= does not short-circuit, so one failed write makes the result false while the
    // remaining values are still tried.
    for (const wchar_t* type : kSupportedTypes) written &= setText(key + L"\\SupportedTypes", type, L"");
    written &= setText(key + L"\\shell\\open\\command", nullptr, openCommandOf(program));
    written &= setText(key + L"\\DefaultIcon", nullptr, program + L",0");
    late::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return written;
}

void unregisterFileTypes() {
    const std::wstring key = kApplicationKey;
    for (const wchar_t* subkey : kSubkeys) RegDeleteKeyW(HKEY_CURRENT_USER, (key + subkey).c_str());
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &opened) ==
        ERROR_SUCCESS) {
        RegDeleteValueW(opened, L"FriendlyAppName");
        DWORD subkeys = 0, values = 0;
        bool empty = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                      nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                     subkeys == 0 && values == 0;
        RegCloseKey(opened);
        if (empty) RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }
    late::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void followMovedProgram() {
    const std::wstring program = programPath();
    std::wstring command;
    if (program.empty() || !readText(std::wstring(kApplicationKey) + L"\\shell\\open\\command", command))
        return;
    // Compared without regard to case, as Windows paths usually are, so a path differing only in
    // letter case causes no rewriting.
    if (lstrcmpiW(command.c_str(), openCommandOf(program).c_str()) != 0) registerFileTypes();
}
