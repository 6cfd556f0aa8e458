// File and folder names the ANSI code page cannot spell: every way a document comes in, the title,
// the recent list and the start-up reopening, and a program installed in such a folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include "base/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

struct NamedFile {
    const wchar_t* name;
    const char* corpus;  // distinct documents, so that each has a record of its own
};
// Greek and Chinese letters, Latin letters with diacritics that code page 1251 lacks, and Cyrillic,
// which it has.
const NamedFile kNames[] = {
    {L"Βιβλίο ένα.txt", "txt/vimtutor.ru.cp1251.crlf.txt"},
    {L"书籍.txt", "txt/fortunes-ru_love.cp1251.crlf.txt"},
    {L"ćšž.txt", "txt/mc.hint.ru.cp1251.crlf.txt"},
    {L"Книга.txt", "txt/vimtutor.ru.koi8-r.txt"},
};
constexpr size_t kUnspelled = 3;  // the first three need another form

std::wstring place(const TempFolder& folder, const NamedFile& file) {
    std::wstring path = wide(folder.path) + L"\\" + file.name;
    EXPECT_TRUE(CopyFileW(wide(corpusPath(file.corpus)).c_str(), path.c_str(), FALSE));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return path;
}

std::wstring title() { return wideWindowText(appState.mainWindow); }

// The long form of a path the program keeps: the file as the user named it.
std::wstring longFormOf(const char* kept) {
    wchar_t out[MAX_PATH] = {};
    GetLongPathNameW(wide(kept).c_str(), out, MAX_PATH);
    return out;
}

// The document on screen is `path`: the program's path names that very file, the title shows its
// name, the text is there, and the recent list's top entry is the path the program holds.
void expectShown(const std::wstring& path, const NamedFile& file, const char* route) {
    SCOPED_TRACE(route);
    EXPECT_EQ(longFormOf(appState.currentPath), path);
    EXPECT_EQ(title(), std::wstring(L"Tevrano - ") + file.name);
    EXPECT_GT(viewState.lineCount, 20u);
    ASSERT_GT(recentFiles.count, 0u);
    EXPECT_STREQ(recentFiles.slots[0], appState.currentPath);
}

void typeNameAndConfirm(HWND dialog, void* context) {
    const auto* path = static_cast<const std::wstring*>(context);
    HWND box = GetDlgItem(dialog, cmb13);
    if (!box) box = GetDlgItem(dialog, edt1);
    SendMessageW(box, WM_SETTEXT, 0, LPARAM(path->c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST(Names, EveryWayInOpensTheFileAndShowsItsName) {
    TempFolder folder;
    for (const NamedFile& file : kNames) {
        SCOPED_TRACE(narrow(file.name));
        std::wstring path = place(folder, file);

        ASSERT_NE(startMainWindow(folder.path, L"\"" + path + L"\""), nullptr);
        expectShown(path, file, "command line");
        std::string kept = appState.currentPath;
        if (size_t(&file - kNames) >= kUnspelled) {
            EXPECT_EQ(kept, narrow(path)) << "a path the code page spells is kept as it stands";
        }

        installText("x\r\n");  // something else on screen, so that every route has to load
        dropFile(path, 100);
        expectShown(path, file, "drop");

        {
            installText("x\r\n");
            DialogDriver driver("Открыть", typeNameAndConfirm, &path);
            SendMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
            EXPECT_TRUE(driver.found());
        }
        expectShown(path, file, "dialog");
        EXPECT_EQ(std::string(appState.currentPath), kept) << "every way in gives one path";
        EXPECT_EQ(recentFiles.count, 1u + size_t(&file - kNames));
        EXPECT_EQ(closeMainWindow(), 0);
    }

    // The recent list holds all four; each comes back from it and at start-up, at its position.
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    expectShown(wide(folder.path) + L"\\" + kNames[3].name, kNames[3], "start-up reopening");
    ASSERT_EQ(recentFiles.count, 4u);
    for (uint32_t k = 0; k < 4; ++k) {
        const NamedFile& file = kNames[3 - k];
        std::wstring path = wide(folder.path) + L"\\" + file.name;
        wchar_t item[MAX_PATH] = {};
        GetMenuStringW(GetSubMenu(appState.mainMenu, 0), CMD_RECENT_FIRST + k, item, MAX_PATH, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(item), path) << "the menu names the file as the user did";
    }
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_RECENT_FIRST + 3, 0);  // the first one opened
    expectShown(wide(folder.path) + L"\\" + kNames[0].name, kNames[0], "recent list");
    const uint32_t line = 40, offset = lineStart(viewState.lineTable, line);  // the reading position
    viewState.topLineOffset = offset;
    EXPECT_EQ(closeMainWindow(), 0);

    ASSERT_NE(startMainWindow(folder.path), nullptr);
    expectShown(wide(folder.path) + L"\\" + kNames[0].name, kNames[0], "start-up reopening after the list");
    EXPECT_EQ(viewState.topLineOffset, offset);
    EXPECT_EQ(viewState.firstLine, line);
    EXPECT_EQ(closeMainWindow(), 0);
}

// A name the code page cannot spell that names no file has no short form either: by the command
// line and by a drop it is a file that cannot be opened (message 3), and the banner stays.
TEST(Names, AMissingFileOfSuchANameCannotBeOpened) {
    TempFolder folder;
    const std::wstring missing = wide(folder.path) + L"\\" + kNames[1].name;
    MessageWatcher watcher;
    ASSERT_NE(startMainWindow(folder.path, L"\"" + missing + L"\""), nullptr);
    dropFile(missing, 100);
    pumpUntil([&] { return watcher.texts().size() == 2; }, 2000);
    const std::vector<std::string> texts = watcher.texts();
    ASSERT_EQ(texts.size(), 2u);
    for (const std::string& text : texts) EXPECT_EQ(text.rfind("Не удаётся открыть файл\n", 0), 0u) << text;
    EXPECT_EQ(documentText.textLength, kBannerLength) << "the banner stays";
    EXPECT_EQ(recentFiles.count, 0u);
    EXPECT_EQ(title(), L"Tevrano - Без имени");
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST(Names, CyrillicPathsAreStoredAsBefore) {
    TempFolder folder;
    std::wstring path = place(folder, kNames[3]);
    ASSERT_NE(startMainWindow(folder.path, L"\"" + path + L"\""), nullptr);
    EXPECT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_NE(ini.find("\r\nP1=" + narrow(path) + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nN=Книга.txt\r\n"), std::string::npos) << ini;
}

// A program in a folder whose name the code page cannot spell finds its own folder: it opens a bare
// name given on its command line there, writes tevrano.ini there, and the next start takes the
// settings from it and reopens the document.
TEST(Names, ProgramInAFolderOutsideTheCodePageKeepsItsSettings) {
    const wchar_t* folders[] = {L"José\\Reader", L"书籍"};
    for (const wchar_t* sub : folders) {
        SCOPED_TRACE(narrow(sub));
        TempFolder base;
        std::wstring dir = wide(base.path);
        for (const wchar_t* p = sub;; ++p) {
            if (*p == L'\\' || !*p) CreateDirectoryW(dir.c_str(), nullptr);
            if (!*p) break;
            dir += *p;
        }
        CreateDirectoryW(dir.c_str(), nullptr);
        const std::wstring name = L"ćšž.txt", shown = L"Tevrano - " + name;
        std::wstring book = dir + L"\\" + name;
        ASSERT_TRUE(
            CopyFileW(wide(corpusPath("txt/vimtutor.ru.cp1251.crlf.txt")).c_str(), book.c_str(), FALSE));
        {
            Program program;
            ASSERT_TRUE(program.start(dir, name));
            HWND window = program.findMainWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(pumpUntil([&] { return wideWindowText(window) == shown; }, 5000))
                << narrow(wideWindowText(window));
            PostMessageA(window, WM_CLOSE, 0, 0);
            EXPECT_EQ(program.wait(), 0u);
        }
        HANDLE ini = CreateFileW((dir + L"\\tevrano.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(ini, INVALID_HANDLE_VALUE) << "tevrano.ini beside the program";
        CloseHandle(ini);
        {
            Program program;
            ASSERT_TRUE(program.start(dir, L""));
            HWND window = program.findMainWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(pumpUntil([&] { return wideWindowText(window) == shown; }, 5000))
                << narrow(wideWindowText(window));
            PostMessageA(window, WM_CLOSE, 0, 0);
            EXPECT_EQ(program.wait(), 0u);
        }
    }
}

}  // namespace
