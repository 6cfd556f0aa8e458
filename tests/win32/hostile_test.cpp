// Hostile documents: files a user may find anywhere, opened in the real program. Each must end within
// a time bound in a shown document or in message 3 (message 7, which names the limits, for a file or
// an archive's text too large), with the window still answering and painting.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "../zip_writer.h"
#include "app/messages_win.h"
#include "base/app_state_win.h"
#include "import/containers/zip.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/view_records_win.h"

namespace {

enum Outcome { kShown, kMessage, kTooLarge, kEither };

std::string randomBytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return s;
}

// A file of the given size that holds no data: sparse where the file system allows it.
struct HostileCase {
    const char* name;  // the file's name in the test folder
    Outcome outcome;
    DWORD boundMs;  // the open must end within this
};

// Makes the file of a case; false when the machine cannot hold it.
bool makeCase(const TempFolder& folder, const std::string& name) {
    std::string path = folder.file(name.c_str());
    if (name == "random.bin") {
        writeFile(path, randomBytes(1 << 20, 7));
    } else if (name == "truncated.rtf") {
        std::string rtf = readFile(corpusPath("rtf/pandoc-test_formatting.rtf"));
        writeFile(path, rtf.substr(0, rtf.size() / 2));
    } else if (name == "nested.rtf") {
        const char* depth = getenv("TEVRANO_NESTING");
        size_t n = depth && *depth ? size_t(atoi(depth)) : 200000;
        writeFile(path,
                  "{\\rtf1\\ansi " + std::string(n, '{') + "deep" + std::string(n < 1000 ? n : 1000, '}'));
    } else if (name == "no-gt.html") {
        writeFile(path, "<html><body><p>start <p" + std::string(2 << 20, 'a'));
    } else if (name == "endless-skip.html") {
        std::string body = "<html><body><p>before<script>";
        for (int i = 0; i < 100000; ++i) body += "if (a < b) { x = \"<p>\"; } ";
        writeFile(path, body);
    } else if (name == "endless-binary.fb2") {
        writeFile(path, "<?xml version=\"1.0\"?><FictionBook><body><p>text</p></body><binary id=\"a\">" +
                            std::string(1 << 20, 'Q'));
    } else if (name == "long-line.txt") {
        writeFile(path, std::string(50u << 20, 'x'));
    } else if (name == "4gb.txt") {
        return makeLargeFile(path, 0x100000000ull);
    } else if (name == "almost-4gb.txt") {
        // Passes the size check, then no 32-bit process can allocate its blocks.
        return makeLargeFile(path, 0xFFFFFFFFull - 30000);
    } else if (name == "large-member.zip") {
        // A member that declares more than the loader takes from an archive.
        ZipRawMember member;
        member.name = "book.txt";
        member.method = 0;
        member.data = "small";
        member.crc = crcOf(member.data);
        member.size = kMaxMemberSize + 1;
        writeFile(path, makeRawZip({member}).bytes);
    } else if (name == "empty.txt") {
        writeFile(path, "");
    } else if (name == "a folder") {
        return CreateDirectoryA(path.c_str(), nullptr) != 0;
    }
    return true;
}

const HostileCase kCases[] = {
    {"random.bin", kShown, 10000},        {"truncated.rtf", kEither, 10000},
    {"nested.rtf", kShown, 20000},        {"no-gt.html", kShown, 10000},
    {"endless-skip.html", kShown, 10000}, {"endless-binary.fb2", kShown, 10000},
    {"long-line.txt", kShown, 30000},     {"4gb.txt", kTooLarge, 10000},
    {"almost-4gb.txt", kMessage, 10000},  {"large-member.zip", kTooLarge, 5000},
    {"empty.txt", kShown, 5000},          {"a folder", kMessage, 5000},
};

struct Hostile : ::testing::Test {
    TempFolder folder;
    void TearDown() override { closeMainWindow(); }
};

TEST_F(Hostile, EveryDocumentEndsShownOrInMessageThree) {
    std::string shown = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "shown.txt");
    ASSERT_NE(startMainWindow(folder.path, "shown.txt"), nullptr);
    // TEVRANO_HOSTILE=name runs one case alone, for looking into it.
    const char* only = getenv("TEVRANO_HOSTILE");
    for (const HostileCase& c : kCases) {
        if (only && *only && strcmp(only, c.name) != 0) continue;
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(makeCase(folder, c.name));
        std::string before = windowText(appState.mainWindow);
        MessageWatcher watcher;
        DWORD start = GetTickCount();
        dropFile(folder.file(c.name), 50);
        DWORD elapsed = GetTickCount() - start;
        size_t messages = watcher.texts().size();
        bool isShown = windowText(appState.mainWindow) == std::string("Tevrano - ") + c.name;
        std::printf("[hostile] %-20s %-8s %6lu ms, %u lines\n", c.name,
                    isShown    ? "shown"
                    : messages ? "message"
                               : "neither",
                    (unsigned long)elapsed, viewState.lineCount);
        EXPECT_LE(elapsed, c.boundMs);
        EXPECT_TRUE(answers(appState.mainWindow));
        if (isShown) {
            EXPECT_EQ(messages, 0u);
            EXPECT_GT(documentText.textLength, 0u);
            EXPECT_GT(viewState.lineCount, 0u);
        } else {
            ASSERT_EQ(messages, 1u);
            // Message 3, or message 7 for a file too large: its first line, then the path of the file
            // that failed. A damaged file or memory that ran out is no file too large.
            char first[256] = {};
            UINT number = c.outcome == kTooLarge ? kMessageTooLarge : kMessageCannotOpen;
            LoadStringA(GetModuleHandleA(nullptr), IDS_MESSAGE_BASE + number, first, sizeof first);
            std::string expected(first, strcspn(first, "\n"));
            std::string text = watcher.texts()[0];
            EXPECT_EQ(text.substr(0, text.find('\n')), expected) << text;
            if (c.outcome == kTooLarge) {
                // The limits it names are the loader's: the 32-bit file and an archive's member.
                EXPECT_NE(text.find("4 ГБ"), std::string::npos) << text;
                EXPECT_NE(text.find(std::to_string(kMaxMemberSize >> 20) + " МБ"), std::string::npos) << text;
            }
            EXPECT_NE(text.find(c.name), std::string::npos) << text;
            EXPECT_EQ(windowText(appState.mainWindow), before) << "a failed open keeps the shown document";
        }
        if (c.outcome == kShown) {
            EXPECT_TRUE(isShown);
        } else if (c.outcome == kMessage || c.outcome == kTooLarge) {
            EXPECT_FALSE(isShown);
        }
        // The painter goes over the document's first page and its last.
        ViewPicture first = captureView();
        EXPECT_GT(first.width, 0);
        SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_END, 0);
        pumpMessages(20);
        captureView();
        SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_HOME, 0);
        if (c.name == std::string("long-line.txt")) DeleteFileA(folder.file(c.name).c_str());
    }
    EXPECT_TRUE(answers(appState.mainWindow));
}

// The program itself, as a user starts it with a hostile file on the command line: it shows the
// document or message 3, keeps answering, and closes normally with exit code 0.
TEST(HostileProgram, CommandLineDocumentsEndShownOrInMessageThree) {
    const HostileCase programCases[] = {
        {"random.bin", kShown, 20000}, {"nested.rtf", kShown, 30000}, {"4gb.txt", kTooLarge, 20000}};
    for (const HostileCase& c : programCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_TRUE(makeCase(folder, c.name));
        Program program;
        DWORD start = GetTickCount();
        ASSERT_TRUE(program.start(folder.path, "\"" + folder.file(c.name) + "\""));
        ProgramWindows windows{program.info.dwProcessId};
        bool boxSeen = false, shown = false;
        while (GetTickCount() - start < c.boundMs) {
            windows.main = windows.box = nullptr;
            EnumWindows(findProgramWindows, LPARAM(&windows));
            if (windows.box) {
                boxSeen = true;
                break;
            }
            if (windows.main && windowText(windows.main) == std::string("Tevrano - ") + c.name) {
                shown = true;
                break;
            }
            Sleep(50);
        }
        std::printf("[hostile program] %-12s %-8s %6lu ms\n", c.name,
                    shown     ? "shown"
                    : boxSeen ? "message"
                              : "neither",
                    (unsigned long)(GetTickCount() - start));
        ASSERT_TRUE(shown || boxSeen) << "neither a document nor a message within the bound";
        if (c.outcome == kShown) {
            EXPECT_TRUE(shown);
        } else if (c.outcome == kMessage || c.outcome == kTooLarge) {
            EXPECT_TRUE(boxSeen);
        }
        if (boxSeen) {
            PostMessageA(windows.box, WM_COMMAND, IDOK, 0);
            windows.main = nullptr;
            windows.main = program.findMainWindow(10000);
        }
        ASSERT_NE(windows.main, nullptr);
        EXPECT_TRUE(answers(windows.main));
        PostMessageA(windows.main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.wait(15000), 0u);
    }
}

}  // namespace
