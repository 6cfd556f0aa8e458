// Settings durability: whatever stops a save (a disk that fills halfway through the write, the process
// killed at any moment of it), tevrano.ini afterwards is the old file or the new one, whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "import/document_state_win.h"
#include "settings/settings_file.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/view_records_win.h"

namespace {

std::string sampleText(size_t length, char letter) {
    std::string text;
    while (text.size() < length) text += std::string(60, letter) + " \xFD\xF2\xEE \xF2\xE5\xEA\xF1\xF2.\r\n";
    text.resize(length);
    return text;
}

std::string valueOf(const std::string& ini, const char* section, const char* key) {
    SettingsText text;
    text.bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(ini.data()));
    text.length = uint32_t(ini.size());
    char out[400];
    getValue(text, section, key, "<none>", out, sizeof out);
    return out;
}

// A whole settings file as the save pass writes it: the header, the profile down to its last key,
// and every record listed in SFN down to its last key.
bool wholeSettingsFile(const std::string& ini) {
    if (valueOf(ini, "H", "N") != "Tevrano ini" || valueOf(ini, "P1", "MB") == "<none>") return false;
    uint32_t records = uint32_t(atoi(valueOf(ini, "P1", "SFN").c_str()));
    for (uint32_t k = 1; k <= records; ++k) {
        std::string section = "F1-" + std::to_string(k);
        if (valueOf(ini, section.c_str(), "N") == "<none>" || valueOf(ini, section.c_str(), "C") == "<none>")
            return false;
    }
    return ini.size() >= 2 && ini.compare(ini.size() - 2, 2, "\r\n") != 0;
}

// The name of a temporary file that a save left in the folder, or "".
std::string temporaryLeft(const TempFolder& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.file("*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    return found.cFileName;
}

// The saves at an open (the outgoing document's record) and at the close fail halfway: the file stays
// as it was, no temporary file is left, and the next save that succeeds writes the whole new file.
TEST(Durability, SavesFailingHalfwayKeepTheOldFileThenTheNextSaveIsWhole) {
    TempFolder folder;
    writeFile(folder.file("a.txt"), sampleText(30000, 'a'));
    writeFile(folder.file("b.txt"), sampleText(20000, 'b'));
    writeFile(folder.file("c.txt"), sampleText(10000, 'c'));
    ASSERT_NE(startMainWindow(folder.path, "a.txt"), nullptr);
    ASSERT_EQ(closeMainWindow(), 0);
    std::string old = readFile(folder.file("tevrano.ini"));
    ASSERT_TRUE(wholeSettingsFile(old)) << old;

    ASSERT_NE(startMainWindow(folder.path, "a.txt"), nullptr);
    failSettingsWritesHalfway(true);
    dropFile(folder.file("b.txt"), 20);  // the save of a.txt's record fails
    EXPECT_STREQ(documentState.documentName, "b.txt") << "the open itself goes on";
    EXPECT_EQ(readFile(folder.file("tevrano.ini")), old);
    EXPECT_EQ(temporaryLeft(folder), "");
    failSettingsWritesHalfway(false);
    viewState.marginLeft = 41;
    dropFile(folder.file("c.txt"), 20);  // this one succeeds: b.txt gets its record
    std::string next = readFile(folder.file("tevrano.ini"));
    EXPECT_TRUE(wholeSettingsFile(next)) << next;
    EXPECT_EQ(valueOf(next, "P1", "ML"), "41");
    EXPECT_NE(next.find("N=b.txt"), std::string::npos);
    failSettingsWritesHalfway(true);
    EXPECT_EQ(closeMainWindow(), 0);
    failSettingsWritesHalfway(false);
    EXPECT_EQ(readFile(folder.file("tevrano.ini")), next) << "the failed close keeps the last whole file";
}

// tevrano.exe killed at random moments of its shutdown save, over and over: each time the file is the
// one before that run or a whole new one, never a part.
TEST(Durability, ProgramKilledDuringItsSavesLeavesAWholeFile) {
    TempFolder folder;
    const int kRounds = 16;
    for (int i = 0; i < kRounds; ++i) {
        std::string name = "doc" + std::to_string(i) + ".txt";
        writeFile(folder.file(name.c_str()), sampleText(5000 + 100 * size_t(i), char('a' + i)));
    }
    uint32_t seed = 12345;
    int oldKept = 0, newWhole = 0;
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE(i);
        std::string before = readFile(folder.file("tevrano.ini"));
        Program program;
        ASSERT_TRUE(program.start(folder.path, "doc" + std::to_string(i) + ".txt"));
        HWND window = program.findMainWindow();
        ASSERT_NE(window, nullptr);
        seed = seed * 1664525u + 1013904223u;
        DWORD delay = (seed >> 16) % 120;  // milliseconds into the close, around its save
        PostMessageA(window, WM_CLOSE, 0, 0);
        Sleep(delay);
        TerminateProcess(program.info.hProcess, 7);
        program.wait(5000);
        std::string after = readFile(folder.file("tevrano.ini"));
        if (after == before) {
            ++oldKept;
        } else {
            EXPECT_TRUE(wholeSettingsFile(after)) << "killed " << delay << " ms into the close:\n" << after;
            ++newWhole;
        }
    }
    std::printf("[durability] %d kills: %d left the old file, %d a whole new one\n", kRounds, oldKept,
                newWhole);
    EXPECT_GT(newWhole, 0) << "no kill came after a save: the test saw nothing";
}

// tevrano.exe started from `folder`, which holds a copy of it already (a running copy cannot be
// copied over, so two instances share one).
bool startInstance(const TempFolder& folder, const std::string& document, PROCESS_INFORMATION* info) {
    std::string exe = folder.file("tevrano.exe");
    std::string commandLine = "\"" + exe + "\" " + document;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.path.c_str(), &startup, info) != 0;
}

struct WindowOf {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findVisibleMainWindow(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<WindowOf*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (pid != state->processId || lstrcmpA(name, kMainClassName) != 0 || !IsWindowVisible(window))
        return TRUE;
    state->found = window;
    return FALSE;
}

// The main window of a process once its title names the document it opened.
HWND openedWindow(DWORD processId, const std::string& document) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(20)) {
        WindowOf state = {processId, nullptr};
        EnumWindows(findVisibleMainWindow, LPARAM(&state));
        char title[300] = {};
        if (state.found && GetWindowTextA(state.found, title, sizeof title) &&
            std::string(title).find(document) != std::string::npos)
            return state.found;
    }
    return nullptr;
}

// The names of the document records of a settings file.
std::vector<std::string> recordNames(const std::string& ini) {
    std::vector<std::string> names;
    uint32_t records = uint32_t(atoi(valueOf(ini, "P1", "SFN").c_str()));
    for (uint32_t k = 1; k <= records; ++k)
        names.push_back(valueOf(ini, ("F1-" + std::to_string(k)).c_str(), "N"));
    return names;
}

// Two instances on one settings file closing at the same moment: each save reads, changes and writes
// the file, and neither may lose the other's record. Both are held still while their close requests
// are posted and let go together, so that their saves start within a moment of each other.
TEST(Durability, TwoInstancesClosingTogetherKeepBothRecords) {
    TempFolder folder;
    std::string exe = TEVRANO_EXE_PATH;
    std::replace(exe.begin(), exe.end(), '/', '\\');
    ASSERT_TRUE(CopyFileA(exe.c_str(), folder.file("tevrano.exe").c_str(), FALSE));
    const uint32_t kEarlierRecords = 3000;
    std::string ini =
        "[H]\r\nN=Tevrano ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nFNC=16777215\r\nSAP=20\r\nAO=0\r\n"
        "ML=5\r\nMT=5\r\nMR=5\r\nMB=5\r\nSFN=" +
        std::to_string(kEarlierRecords);
    for (uint32_t k = 1; k <= kEarlierRecords; ++k)
        ini += "\r\n\r\n[F1-" + std::to_string(k) + "]\r\nN=earlier " + std::to_string(k) +
               ".txt\r\nL=" + std::to_string(1000 + k) + "\r\nP=0\r\nT=0\r\nC=0";
    writeFile(folder.file("tevrano.ini"), ini);
    const int kRounds = 30;
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::string names[2] = {"a" + std::to_string(round) + ".txt", "b" + std::to_string(round) + ".txt"};
        PROCESS_INFORMATION info[2] = {};
        HWND windows[2] = {};
        for (int i = 0; i < 2; ++i) {
            writeFile(folder.file(names[i].c_str()), sampleText(3000 + 10 * size_t(round) + size_t(i), 'r'));
            ASSERT_TRUE(startInstance(folder, names[i], &info[i]));
        }
        for (int i = 0; i < 2; ++i) {
            windows[i] = openedWindow(info[i].dwProcessId, names[i]);
            EXPECT_NE(windows[i], nullptr) << names[i];
        }
        for (PROCESS_INFORMATION& p : info) SuspendThread(p.hThread);
        for (HWND window : windows) PostMessageA(window, WM_CLOSE, 0, 0);
        for (PROCESS_INFORMATION& p : info) ResumeThread(p.hThread);
        for (PROCESS_INFORMATION& p : info) {
            if (WaitForSingleObject(p.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(p.hProcess, 9);
            CloseHandle(p.hProcess);
            CloseHandle(p.hThread);
        }
        std::vector<std::string> records = recordNames(readFile(folder.file("tevrano.ini")));
        for (const std::string& name : names) {
            bool kept = std::find(records.begin(), records.end(), name) != records.end();
            EXPECT_TRUE(kept) << name << " lost";
            lost += kept ? 0 : 1;
        }
    }
    std::printf("[durability] %d rounds of two instances closing together: %d records lost\n", kRounds, lost);
    EXPECT_EQ(temporaryLeft(folder), "");
}

}  // namespace
