// One window for every book: the main window of this process stands for the running program, and
// tevrano.exe itself is the second start, in a folder of its own with the settings a case gives.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <set>
#include <string>

#include "app/single_instance_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "base/app_state_win.h"

namespace {

const char kHeader[] = "[H]\r\nN=Tevrano ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nAO=0";

struct OneInstance : MainWindowTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        becomeTheRunningProgram(appState.mainWindow);
    }
};

// Pumps this window's messages until the second start has ended; its exit code, and the time it ran.
DWORD waitPumping(Program& second, DWORD* ranMs) {
    DWORD start = GetTickCount();
    pumpUntil([&] { return second.wait(0) != STILL_ACTIVE; }, 10000);
    *ranMs = GetTickCount() - start;
    return second.wait(0);
}

// The settings of the second start decide, beside it or in %APPDATA% (when none are beside it): a new
// settings file hands over, and so does SI=1; SI=0, and a file written before the switch existed, run
// side by side as before.
TEST_F(OneInstance, TheSecondStartHandsItsDocumentOverOrRunsBesideIt) {
    struct Case {
        const char* name;
        const char* ini;  // nullptr: no settings file
        bool handsOver;
        bool inAppData;  // the file in %APPDATA%\Tevrano, none beside the program
    };
    const Case cases[] = {
        {"a new settings file", nullptr, true, false},
        {"SI=1", "\r\nSI=1", true, false},
        {"SI=0", "\r\nSI=0", false, false},
        {"a file without SI", "", false, false},
        {"SI=1 in %APPDATA%", "\r\nSI=1", true, true},
        {"SI=0 in %APPDATA%", "\r\nSI=0", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder other, appData;
        std::string settingsDir = other.path;
        if (c.inAppData) {
            settingsDir = appData.file("Tevrano");
            CreateDirectoryA(settingsDir.c_str(), nullptr);
        }
        if (c.ini) writeFile(settingsDir + "\\tevrano.ini", std::string(kHeader) + c.ini);
        const std::string name = "handed" + std::to_string(++n) + ".txt";
        writeFile(folder.file(name.c_str()), "a document handed over: " + name);
        Program second;
        char savedAppData[MAX_PATH] = {};
        DWORD saved = GetEnvironmentVariableA("APPDATA", savedAppData, MAX_PATH);
        SetEnvironmentVariableA("APPDATA", appData.path.c_str());  // the second start's, as it inherits it
        bool started = second.start(other.path, "\"" + folder.file(name.c_str()) + "\"");
        SetEnvironmentVariableA("APPDATA", saved && saved < MAX_PATH ? savedAppData : nullptr);
        ASSERT_TRUE(started);
        if (c.handsOver) {
            DWORD ranMs = 0;
            EXPECT_EQ(waitPumping(second, &ranMs), 0u);
            EXPECT_LT(ranMs, 1000u) << "the second start ends at once";
            EXPECT_TRUE(
                pumpUntil([&] { return windowText(appState.mainWindow) == "Tevrano - " + name; }, 5000))
                << windowText(appState.mainWindow);
        } else {
            // This window answers meanwhile, so that a second start that handed over would be taken
            // at once and not run on its own after its wait.
            HWND own = nullptr;
            pumpUntil([&] { return (own = second.findMainWindow(0)) != nullptr; }, 20000);
            ASSERT_NE(own, nullptr) << "a window of its own";
            EXPECT_TRUE(pumpUntil([&] { return quietWindowText(own) == "Tevrano - " + name; }, 10000));
            pumpMessages(100);
            EXPECT_NE(windowText(appState.mainWindow), "Tevrano - " + name);
            PostMessageA(own, WM_CLOSE, 0, 0);
            EXPECT_EQ(second.wait(), 0u);
        }
    }
}

// A name no code page spells, handed over whole in UTF-16; and a start with no document brings the
// running window back from the taskbar without opening anything.
TEST_F(OneInstance, UnicodeNamesAndStartsWithoutADocument) {
    const std::wstring name = L"\u0392\u03b9\u03b2\u03bb\u03af\u03bf \u4e66.txt";
    const std::wstring path = wide(folder.path) + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    WriteFile(file, "Unicode", 7, &wrote, nullptr);
    CloseHandle(file);
    TempFolder other;
    {
        Program second;
        ASSERT_TRUE(second.start(wide(other.path), L"\"" + path + L"\""));
        DWORD ranMs = 0;
        EXPECT_EQ(waitPumping(second, &ranMs), 0u);
        EXPECT_TRUE(
            pumpUntil([&] { return wideWindowText(appState.mainWindow) == L"Tevrano - " + name; }, 5000))
            << narrow(wideWindowText(appState.mainWindow));
    }
    const std::wstring title = wideWindowText(appState.mainWindow);
    ShowWindow(appState.mainWindow, SW_MINIMIZE);
    pumpMessages(50);
    ASSERT_TRUE(IsIconic(appState.mainWindow));
    Program second;
    ASSERT_TRUE(second.start(other.path, ""));
    DWORD ranMs = 0;
    EXPECT_EQ(waitPumping(second, &ranMs), 0u);
    EXPECT_TRUE(pumpUntil([&] { return !IsIconic(appState.mainWindow); }, 5000)) << "restored";
    EXPECT_EQ(wideWindowText(appState.mainWindow), title);
}

// The running program's thread stops answering (it pumps no messages): the second start gives up
// after its wait and runs on its own, with the document.
TEST_F(OneInstance, AHungRunningProgramDoesNotHangTheSecondStart) {
    TempFolder other;
    writeFile(folder.file("alone.txt"), "opened by the second start itself");
    Program second;
    ASSERT_TRUE(second.start(other.path, "\"" + folder.file("alone.txt") + "\""));
    HWND own = second.findMainWindow(20000);  // sleeps without pumping: this thread does not answer
    ASSERT_NE(own, nullptr);
    bool titled = false;
    for (DWORD start = GetTickCount(); !titled && GetTickCount() - start < 10000; Sleep(50))
        titled = quietWindowText(own) == "Tevrano - alone.txt";
    EXPECT_TRUE(titled) << quietWindowText(own);
    PostMessageA(own, WM_CLOSE, 0, 0);
    EXPECT_EQ(second.wait(), 0u);
    pumpMessages(100);  // whatever reached this window late
}

// A document handed over while a dialog of the program's is open waits until the dialog is closed.
TEST_F(OneInstance, AHandOverDuringADialogOpensAfterIt) {
    writeFile(folder.file("later.txt"), "opened once the dialog is closed");
    TempFolder other;
    std::string duringDialog;
    withDialog("Properties", CMD_PROPERTIES, [&](HWND dialog) {
        Program second;
        ASSERT_TRUE(second.start(other.path, "\"" + folder.file("later.txt") + "\""));
        DWORD ranMs = 0;
        EXPECT_EQ(waitPumping(second, &ranMs), 0u);
        pumpMessages(600);
        duringDialog = windowText(appState.mainWindow);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_NE(duringDialog, "Tevrano - later.txt");
    EXPECT_TRUE(pumpUntil([&] { return windowText(appState.mainWindow) == "Tevrano - later.txt"; }, 5000));
}

// Another program's WM_COPYDATA, or a damaged block, is not taken for a handed-over document.
TEST_F(OneInstance, OnlyAWellFormedHandOverIsTaken) {
    const wchar_t path[] = L"C:\\nothing\\there.txt";
    struct Case {
        const char* name;
        ULONG_PTR tag;
        DWORD bytes;
        bool taken;
    };
    const Case cases[] = {
        {"another tag", 1, sizeof path, false},
        {"an odd size", 0x54564F50, sizeof path - 1, false},
        {"a block larger than any path", 0x54564F50, 70000, false},
    };
    for (const Case& c : cases) {
        COPYDATASTRUCT data = {c.tag, c.bytes, const_cast<wchar_t*>(path)};
        EXPECT_EQ(SendMessageW(appState.mainWindow, WM_COPYDATA, 0, LPARAM(&data)), LRESULT(c.taken))
            << c.name;
    }
}

// What a second start costs is mostly the libraries the system loads before the program runs: the
// program imports only those a start that hands its document over needs, and loads the common
// controls and dialogs, the shell, COM and the multimedia timers when it first calls them.
TEST(SecondStart, ImportsOnlyTheLibrariesAHandOverNeeds) {
    HMODULE image = LoadLibraryExA(TEVRANO_EXE_PATH, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(image, nullptr) << GetLastError();
    auto* base = reinterpret_cast<const BYTE*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::set<std::string> names;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         imports.VirtualAddress && d->Name; ++d) {
        std::string name = reinterpret_cast<const char*>(base + d->Name);
        for (char& c : name) c = char(tolower(static_cast<unsigned char>(c)));
        names.insert(name);
    }
    FreeLibrary(image);
    EXPECT_EQ(names, (std::set<std::string>{"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
                                            "user32.dll"}));
}

}  // namespace
