// "Open with": Service > "Register file types" and "Unregister file types" write and remove the
// program's entry under HKCU\Software\Classes, read back through the registry itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <set>
#include <string>
#include <vector>

#include "app/file_types_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "base/app_state_win.h"

namespace {

// Every key and value under HKCU\Software\Classes, one line each: "key" or "key|name=value".
void dumpKey(HKEY parent, const std::wstring& path, std::set<std::wstring>& lines) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    lines.insert(path);
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        BYTE data[4096];
        DWORD nameLength = 512, dataLength = sizeof data, type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS)
            break;
        std::wstring value = type == REG_SZ ? std::wstring(reinterpret_cast<wchar_t*>(data)) : L"(binary)";
        lines.insert(path + L"|" + name + L"=" + value);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        dumpKey(parent, path + L"\\" + name, lines);
    }
    RegCloseKey(key);
}

std::set<std::wstring> classes() {
    std::set<std::wstring> lines;
    dumpKey(HKEY_CURRENT_USER, L"Software\\Classes", lines);
    return lines;
}

TEST_F(MainWindowTest, RegisteringFileTypesWritesExactlyTheApplicationsEntryAndUnregisteringRemovesIt) {
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_UNREGISTER_TYPES, 0);  // none left by an earlier run
    const std::set<std::wstring> before = classes();
    wchar_t program[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, program, MAX_PATH * 2);
    const std::wstring key = L"Software\\Classes\\Applications\\tevrano.exe";
    std::set<std::wstring> expected = before;
    // The keys above the entry are made when missing (a new profile has neither).
    for (const wchar_t* parent : {L"Software\\Classes", L"Software\\Classes\\Applications"})
        expected.insert(parent);
    for (const wchar_t* line :
         {L"", L"|FriendlyAppName=Tevrano", L"\\SupportedTypes", L"\\SupportedTypes|.txt=",
          L"\\SupportedTypes|.fb2=", L"\\SupportedTypes|.epub=", L"\\SupportedTypes|.rtf=",
          L"\\SupportedTypes|.htm=", L"\\SupportedTypes|.html=", L"\\SupportedTypes|.zip=", L"\\shell",
          L"\\shell\\open", L"\\shell\\open\\command", L"\\DefaultIcon"})
        expected.insert(key + line);
    expected.insert(key + L"\\shell\\open\\command|=\"" + program + L"\" \"%1\"");
    expected.insert(key + L"\\DefaultIcon|=" + program + L",0");

    for (int pass = 0; pass < 2; ++pass) {  // registering again changes nothing
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_REGISTER_TYPES, 0);
        const std::set<std::wstring> after = classes();
        for (const std::wstring& line : expected)
            EXPECT_TRUE(after.count(line)) << "missing " << narrow(line);
        for (const std::wstring& line : after) EXPECT_TRUE(expected.count(line)) << "more: " << narrow(line);
    }
    // No type's own key names the program: it is never made a default.
    for (const wchar_t* type : kSupportedTypes) {
        wchar_t value[MAX_PATH] = {};
        LONG size = sizeof value;
        RegQueryValueW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Classes\\") + type).c_str(), value,
                       &size);
        EXPECT_EQ(std::wstring(value).find(L"tevrano"), std::wstring::npos) << narrow(type);
    }

    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_UNREGISTER_TYPES, 0);
    std::set<std::wstring> after = classes();
    std::set<std::wstring> was = before;
    for (const wchar_t* parent : {L"Software\\Classes", L"Software\\Classes\\Applications"}) {
        after.erase(parent);  // the keys every program's entries share may stay
        was.erase(parent);
    }
    EXPECT_EQ(after, was);
}

// Unregistering leaves whatever else is under the program's key, and the key with it.
TEST_F(MainWindowTest, UnregisteringKeepsWhatOthersWroteUnderTheKey) {
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_REGISTER_TYPES, 0);
    const std::wstring key = L"Software\\Classes\\Applications\\tevrano.exe";
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(opened, L"NoOpenWith", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    RegCloseKey(opened);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_UNREGISTER_TYPES, 0);
    const std::set<std::wstring> after = classes();
    EXPECT_TRUE(after.count(key + L"|NoOpenWith="));
    EXPECT_FALSE(after.count(key + L"|FriendlyAppName=Tevrano"));
    EXPECT_FALSE(after.count(key + L"\\shell"));
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

// A counting layer in front of the shell's recent documents: every document opened is added, by its
// path, and a file that cannot be opened is not.
std::vector<std::wstring> recentDocuments;
void WINAPI countingAddToRecentDocs(UINT flags, LPCVOID path) {
    if (flags == SHARD_PATHW && path) recentDocuments.push_back(static_cast<const wchar_t*>(path));
}

TEST_F(MainWindowTest, EveryOpenedDocumentGoesToTheShellsRecentDocuments) {
    void* real = nullptr;
    ASSERT_TRUE(replaceImport("shell32.dll", "SHAddToRecentDocs",
                              reinterpret_cast<void*>(countingAddToRecentDocs), &real));
    recentDocuments.clear();
    writeFile(folder.file("first.txt"), "one");
    writeFile(folder.file("second.txt"), "two");
    {
        MessageWatcher watcher;  // the missing file's message
        dropFile(folder.file("first.txt"), 50);
        dropFile(folder.file("missing.txt"), 50);
        dropFile(folder.file("second.txt"), 50);
    }
    void* ours = nullptr;
    replaceImport("shell32.dll", "SHAddToRecentDocs", real, &ours);
    ASSERT_EQ(recentDocuments.size(), 2u);
    EXPECT_EQ(recentDocuments[0], wide(folder.file("first.txt")));
    EXPECT_EQ(recentDocuments[1], wide(folder.file("second.txt")));
}

// A key's default value as a string, or "" when there is none.
std::wstring defaultValue(const std::wstring& key) {
    wchar_t value[2048] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return L"";
    return value;
}

// The program registered at a place it has left: its next start, from where it is now, writes the
// entry again for itself; a program never registered writes nothing at its start.
TEST(FileTypes, AMovedProgramWritesItsEntryAgainWhenItStarts) {
    const std::wstring key = kApplicationKey;
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "registered at its old place" : "never registered");
        unregisterFileTypes();
        if (registered) {
            HKEY opened = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (key + L"\\shell\\open\\command").c_str(), 0,
                                      nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
                      ERROR_SUCCESS);
            const wchar_t old[] = L"\"C:\\Old place\\tevrano.exe\" \"%1\"";
            RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old), sizeof old);
            RegCloseKey(opened);
        }
        const std::set<std::wstring> before = classes();
        TempFolder folder;
        Program program;
        ASSERT_TRUE(program.start(folder.path, ""));
        HWND window = program.findMainWindow();
        ASSERT_NE(window, nullptr);
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.wait(), 0u);
        const std::wstring exe = wide(folder.path) + L"\\tevrano.exe";
        if (registered) {
            EXPECT_EQ(narrow(defaultValue(key + L"\\shell\\open\\command")),
                      narrow(L"\"" + exe + L"\" \"%1\""));
            EXPECT_EQ(narrow(defaultValue(key + L"\\DefaultIcon")), narrow(exe + L",0"));
            EXPECT_TRUE(classes().count(key + L"\\SupportedTypes|.epub="));
        } else {
            EXPECT_EQ(classes(), before);
        }
    }
    unregisterFileTypes();
}

}  // namespace
