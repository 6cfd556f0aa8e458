// Settings durability: whatever stops a save (a disk that fills halfway through the write, the process
// killed at any moment of it), tevrano.ini afterwards is the old file or the new one, whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/app_state_win.h"
#include "import/document_state_win.h"
#include "settings/settings_file.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/view_win.h"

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
        if (valueOf(ini, section.c_str(), "N") == "<none>" || valueOf(ini, section.c_str(), "C") == "<none>") return false;
    }
    return ini.size() >= 2 && ini.compare(ini.size() - 2, 2, "\r\n") != 0;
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
    failSettingsWriteHalfway = true;
    dropFile(folder.file("b.txt"), 20);  // the save of a.txt's record fails
    EXPECT_STREQ(documentState.documentName, "b.txt") << "the open itself goes on";
    EXPECT_EQ(readFile(folder.file("tevrano.ini")), old);
    EXPECT_EQ(GetFileAttributesA(folder.file("tevrano.ini.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    failSettingsWriteHalfway = false;
    viewState.marginLeft = 41;
    dropFile(folder.file("c.txt"), 20);  // this one succeeds: b.txt gets its record
    std::string next = readFile(folder.file("tevrano.ini"));
    EXPECT_TRUE(wholeSettingsFile(next)) << next;
    EXPECT_EQ(valueOf(next, "P1", "ML"), "41");
    EXPECT_NE(next.find("N=b.txt"), std::string::npos);
    failSettingsWriteHalfway = true;
    EXPECT_EQ(closeMainWindow(), 0);
    failSettingsWriteHalfway = false;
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
    std::printf("[durability] %d kills: %d left the old file, %d a whole new one\n", kRounds, oldKept, newWhole);
    EXPECT_GT(newWhole, 0) << "no kill came after a save: the test saw nothing";
}

}  // namespace
