// The command line as users, batch files and file managers write it: the program started through
// CreateProcessW with no application name (the system finds the program from the line's first token)
// and through cmd.exe, each form opening the document it names.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "support_win.h"

namespace {

// `parent` and the copies of the program it started (cmd.exe starts the program as its child, beside
// a console host of its own).
std::vector<DWORD> familyOf(DWORD parent) {
    std::vector<DWORD> family = {parent};
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return family;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && lstrcmpiW(entry.szExeFile, L"tevrano.exe") == 0)
            family.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return family;
}

// What a start showed: the title of its main window once it names a document, or the first message
// box; then everything it started is closed (and ended, if it does not go).
struct StartResult {
    std::string title;
    bool box = false;
};

StartResult runLine(const std::wstring& line, const std::string& folder, const std::string& expectedTitle) {
    StartResult result;
    // The system looks for a program named without its folder in the starting process's current
    // folder, so that is the test's folder while the process starts.
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(wide(folder).c_str());
    std::wstring text = line;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    BOOL started = CreateProcessW(nullptr, &text[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                  wide(folder).c_str(), &startup, &info);
    SetCurrentDirectoryW(saved);
    if (!started) {
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return result;
    }
    std::vector<DWORD> family;
    pumpUntil(
        [&] {
            family = familyOf(info.dwProcessId);
            for (DWORD id : family) {
                ProgramWindows windows{id};
                EnumWindows(findProgramWindows, LPARAM(&windows));
                if (windows.box) result.box = true;
                if (windows.main) result.title = quietWindowText(windows.main);
            }
            return result.box || result.title == expectedTitle;
        },
        20000);
    for (DWORD id : familyOf(info.dwProcessId)) {
        if (id == info.dwProcessId) continue;
        ProgramWindows windows{id};
        EnumWindows(findProgramWindows, LPARAM(&windows));
        if (windows.box) PostMessageA(windows.box, WM_COMMAND, IDOK, 0);
        if (windows.main) PostMessageA(windows.main, WM_CLOSE, 0, 0);
        HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
        if (child) {
            if (WaitForSingleObject(child, 10000) != WAIT_OBJECT_0) TerminateProcess(child, 99);
            CloseHandle(child);
        }
    }
    ProgramWindows own{info.dwProcessId};
    EnumWindows(findProgramWindows, LPARAM(&own));
    if (own.box) PostMessageA(own.box, WM_COMMAND, IDOK, 0);
    if (own.main) PostMessageA(own.main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return result;
}

TEST(CommandLine, EveryFormOfTheProgramsNameOpensTheDocument) {
    TempFolder folder;
    ASSERT_TRUE(CopyFileA(TEVRANO_EXE_PATH, folder.file("tevrano.exe").c_str(), FALSE));
    writeFile(folder.file("probe.txt"), "the document named on the command line");
    writeFile(folder.file("my book.txt"), "a document whose name has a blank");
    const std::wstring dir = wide(folder.path);
    writeFile(folder.file("quoted.bat"), "@\"tevrano.exe\" \"my book.txt\"\r\n");
    writeFile(folder.file("bare.bat"), "@tevrano probe.txt\r\n");
    writeFile(folder.file("full.bat"), "@tevrano.exe \"" + folder.file("my book.txt") + "\"\r\n");
    struct Case {
        std::wstring line;
        const char* title;
    };
    const Case cases[] = {
        {L"tevrano.exe probe.txt", "Tevrano - probe.txt"},
        {L"tevrano probe.txt", "Tevrano - probe.txt"},
        {L"\"tevrano.exe\" \"my book.txt\"", "Tevrano - my book.txt"},
        {L"tevrano.exe \"" + dir + L"\\my book.txt\"", "Tevrano - my book.txt"},
        {dir + L"\\tevrano.exe probe.txt", "Tevrano - probe.txt"},
        {L"\"" + dir + L"\\tevrano.exe\" probe.txt", "Tevrano - probe.txt"},
        {L"cmd.exe /c tevrano.exe probe.txt", "Tevrano - probe.txt"},
        {L"cmd.exe /c tevrano probe.txt", "Tevrano - probe.txt"},
        {L"cmd.exe /c quoted.bat", "Tevrano - my book.txt"},
        {L"cmd.exe /c bare.bat", "Tevrano - probe.txt"},
        {L"cmd.exe /c full.bat", "Tevrano - my book.txt"},
    };
    for (const Case& c : cases) {
        DeleteFileA(folder.file("tevrano.ini").c_str());  // no last file to reopen instead
        StartResult shown = runLine(c.line, folder.path, c.title);
        EXPECT_EQ(shown.title, c.title) << narrow(c.line);
        EXPECT_FALSE(shown.box) << "a message for " << narrow(c.line);
    }
}

}  // namespace
