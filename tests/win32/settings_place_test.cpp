// Where the settings live: beside the program, or in %APPDATA%\Tevrano when the program's folder
// cannot be written (a folder under Program Files, a read-only medium), and a message when neither can.
//
// The tests run as the system's administrator would, for whom no folder is closed; a layer in front of
// the file calls the program makes (as the system answers a user without write access to a folder)
// refuses every creation, change, move and removal inside the folders a test closes, and lets reading
// through.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/open_document_win.h"
#include "view/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

std::vector<std::string> closedFolders;

bool insideClosed(const char* path) {
    if (!path) return false;
    char full[MAX_PATH * 2] = {};
    if (!GetFullPathNameA(path, sizeof full, full, nullptr)) return false;
    for (const std::string& folder : closedFolders) {
        size_t n = folder.size();
        if (strlen(full) >= n &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, full, int(n), folder.c_str(), int(n)) ==
                CSTR_EQUAL &&
            (full[n] == '\\' || full[n] == 0))
            return true;
    }
    return false;
}

BOOL refuse() {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

decltype(&CreateFileA) realCreateFile;
decltype(&MoveFileExA) realMoveFileEx;
decltype(&CopyFileA) realCopyFile;
decltype(&CreateDirectoryA) realCreateDirectory;
decltype(&DeleteFileA) realDeleteFile;

HANDLE WINAPI closedCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile) {
    bool writes = (access & (GENERIC_WRITE | GENERIC_ALL | DELETE)) || disposition != OPEN_EXISTING;
    if (writes && insideClosed(path)) {
        refuse();
        return INVALID_HANDLE_VALUE;
    }
    return realCreateFile(path, access, share, security, disposition, flags, templateFile);
}
BOOL WINAPI closedMoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    return insideClosed(from) || insideClosed(to) ? refuse() : realMoveFileEx(from, to, flags);
}
BOOL WINAPI closedCopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    return insideClosed(to) ? refuse() : realCopyFile(from, to, failIfExists);
}
BOOL WINAPI closedCreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
    return insideClosed(path) ? refuse() : realCreateDirectory(path, security);
}
BOOL WINAPI closedDeleteFile(LPCSTR path) { return insideClosed(path) ? refuse() : realDeleteFile(path); }

bool installClosedFolders() {
    bool all = true;
    all &= replaceImport("kernel32.dll", "CreateFileA", reinterpret_cast<void*>(closedCreateFile),
                         reinterpret_cast<void**>(&realCreateFile));
    all &= replaceImport("kernel32.dll", "MoveFileExA", reinterpret_cast<void*>(closedMoveFileEx),
                         reinterpret_cast<void**>(&realMoveFileEx));
    all &= replaceImport("kernel32.dll", "CopyFileA", reinterpret_cast<void*>(closedCopyFile),
                         reinterpret_cast<void**>(&realCopyFile));
    all &= replaceImport("kernel32.dll", "CreateDirectoryA", reinterpret_cast<void*>(closedCreateDirectory),
                         reinterpret_cast<void**>(&realCreateDirectory));
    all &= replaceImport("kernel32.dll", "DeleteFileA", reinterpret_cast<void*>(closedDeleteFile),
                         reinterpret_cast<void**>(&realDeleteFile));
    return all;
}

// The names in a folder, sorted as the system lists them.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each test has a program folder and a folder of its own for %APPDATA%, both opened again after it.
struct SettingsPlace : ::testing::Test {
    TempFolder program, appData;
    std::string book, appDataIni;
    char savedAppData[MAX_PATH] = {};
    DWORD savedLength = 0;
    void SetUp() override {
        static bool installed = installClosedFolders();
        ASSERT_TRUE(installed);
        savedLength = GetEnvironmentVariableA("APPDATA", savedAppData, MAX_PATH);
        SetEnvironmentVariableA("APPDATA", appData.path.c_str());
        appDataIni = appData.path + "\\Tevrano\\tevrano.ini";
        book = copyCorpusFile("txt/vimtutor.ru.cp1251.crlf.txt", program, "book.txt");
    }
    void TearDown() override {
        if (IsWindow(appState.mainWindow)) closeMainWindow();
        closedFolders.clear();
        SetEnvironmentVariableA("APPDATA", savedLength ? savedAppData : nullptr);
    }
};

TEST_F(SettingsPlace, ReadOnlyProgramFolderKeepsTheSettingsInAppData) {
    closedFolders = {program.path};
    const std::vector<std::string> before = namesIn(program.path);
    MessageWatcher watcher;
    ASSERT_NE(startMainWindow(program.path, "book.txt"), nullptr);
    ASSERT_GT(viewState.lineCount, 100u);
    viewState.marginLeft = 17;
    viewState.speed = 7;
    settingsFields.speedByMode[0] = 7;
    const uint32_t line = 40, offset = lineStart(viewState.lineTable, line);
    viewState.topLineOffset = offset;
    EXPECT_EQ(closeMainWindow(), 0);

    EXPECT_EQ(namesIn(program.path), before) << "nothing written beside the program";
    std::string ini = readFile(appDataIni);
    EXPECT_EQ(ini.rfind("[H]\r\nN=Tevrano ini\r\n", 0), 0u) << ini;
    EXPECT_NE(ini.find("\r\nML=17\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nP1=" + book + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nN=book.txt\r\n"), std::string::npos) << "the document's record";

    // The next start finds no settings beside the program and takes them from %APPDATA%: the last
    // document comes back at its place.
    ASSERT_NE(startMainWindow(program.path), nullptr);
    EXPECT_STREQ(appState.currentPath, book.c_str());
    EXPECT_EQ(viewState.marginLeft, 17);
    EXPECT_EQ(viewState.speed, 7u);
    EXPECT_EQ(viewState.topLineOffset, offset);
    EXPECT_EQ(viewState.firstLine, line);
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_EQ(namesIn(program.path), before);
    EXPECT_TRUE(watcher.texts().empty()) << watcher.texts()[0];
}

// Settings beside the program that can no longer be replaced move to %APPDATA% whole: the records of
// the documents read before come along.
TEST_F(SettingsPlace, SettingsThatCannotBeReplacedMoveWithTheirRecords) {
    std::string other = copyCorpusFile("txt/fortunes-ru_love.cp1251.crlf.txt", program, "other.txt");
    ASSERT_NE(startMainWindow(program.path, "other.txt"), nullptr);
    viewState.topLineOffset = lineStart(viewState.lineTable, 5);
    const uint32_t otherOffset = viewState.topLineOffset;
    EXPECT_EQ(closeMainWindow(), 0);
    ASSERT_TRUE(exists(program.file("tevrano.ini")));
    std::string beside = readFile(program.file("tevrano.ini"));

    closedFolders = {program.path};
    Sleep(20);  // a later write time than the file beside the program's, on any file system's clock
    ASSERT_NE(startMainWindow(program.path, "book.txt"), nullptr);
    viewState.marginLeft = 9;
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_EQ(readFile(program.file("tevrano.ini")), beside) << "the file beside the program as it was";
    ASSERT_TRUE(exists(appDataIni));

    // The next start takes the settings from %APPDATA%, written after the older file beside the
    // program, which cannot be replaced: the change of the last run is there, and so is the place in
    // other.txt, carried over.
    ASSERT_NE(startMainWindow(program.path, "other.txt"), nullptr);
    EXPECT_EQ(viewState.marginLeft, 9);
    EXPECT_EQ(viewState.topLineOffset, otherOffset);
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST_F(SettingsPlace, NeitherPlaceWritableTellsTheUserOnce) {
    copyCorpusFile("txt/fortunes-ru_love.cp1251.crlf.txt", program, "other.txt");
    closedFolders = {program.path, appData.path};
    MessageWatcher watcher;
    ASSERT_NE(startMainWindow(program.path, "book.txt"), nullptr);  // a save before the open
    lstrcpyA(appState.currentPath, program.file("other.txt").c_str());
    openDocument(OpenOrigin::CommandLine);  // and another
    EXPECT_STREQ(documentState.documentName, "other.txt");
    EXPECT_EQ(closeMainWindow(), 0);  // and the one at the end
    pumpUntil([&] { return !watcher.texts().empty(); }, 2000);
    pumpMessages(200);
    const std::vector<std::string> texts = watcher.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("%APPDATA%\\Tevrano"), std::string::npos) << texts[0];
    EXPECT_EQ(namesIn(appData.path), std::vector<std::string>());
}

// A settings file the user made read-only stays exactly as it is, and the settings do not go to
// %APPDATA% instead; it is the one read, even beside a later one there.
TEST_F(SettingsPlace, ReadOnlySettingsFileIsTheUsersChoice) {
    const std::string fixed = "[H]\r\nN=Tevrano ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nML=23";
    writeFile(program.file("tevrano.ini"), fixed);
    SetFileAttributesA(program.file("tevrano.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    MessageWatcher watcher;
    ASSERT_NE(startMainWindow(program.path, "book.txt"), nullptr);
    EXPECT_EQ(viewState.marginLeft, 23);
    viewState.marginLeft = 4;
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_EQ(readFile(program.file("tevrano.ini")), fixed);
    EXPECT_FALSE(exists(appData.path + "\\Tevrano"));
    EXPECT_TRUE(watcher.texts().empty());

    Sleep(20);
    CreateDirectoryA((appData.path + "\\Tevrano").c_str(), nullptr);
    writeFile(appDataIni, "[H]\r\nN=Tevrano ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nML=31");
    ASSERT_NE(startMainWindow(program.path), nullptr);
    EXPECT_EQ(viewState.marginLeft, 23);
    EXPECT_EQ(closeMainWindow(), 0);
}

// At a first start beside the sibling program's file in a folder that cannot be written, its
// settings are taken over into %APPDATA%; the sibling file is still looked for beside the program.
TEST_F(SettingsPlace, SiblingImportIntoAReadOnlyFolderGoesToAppData) {
    std::string sibling =
        readFile(std::string(TEVRANO_SOURCE_DIR_WIN) + "\\tests\\host\\fixtures\\settings\\brenvikor.cfg");
    ASSERT_GT(sibling.size(), 189u);
    writeFile(program.file("brenvikor.cfg"), sibling);
    closedFolders = {program.path};
    const std::vector<std::string> before = namesIn(program.path);
    MessageWatcher watcher;  // the sibling's last file is not here: the reopening reports it
    ASSERT_NE(startMainWindow(program.path), nullptr);
    EXPECT_EQ(viewState.scrollMode, uint32_t(HalfScreen));
    std::string ini = readFile(appDataIni);
    EXPECT_EQ(ini.rfind("[H]\r\nN=Tevrano ini\r\n", 0), 0u) << "written at once";
    EXPECT_NE(ini.find("\r\n[F1-1]\r\n"), std::string::npos) << "the imported records";
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_EQ(namesIn(program.path), before);
}

}  // namespace
