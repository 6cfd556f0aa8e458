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
#include <thread>
#include <vector>

#include "app/open_document_win.h"
#include "base/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

std::vector<std::string> closedFolders;

// The program's file calls take paths in UTF-16, in the long-path form past the short limit.
bool insideClosed(const wchar_t* path) {
    if (!path) return false;
    std::wstring plain = path;
    if (plain.rfind(L"\\\\?\\UNC\\", 0) == 0)
        plain = L"\\\\" + plain.substr(8);
    else if (plain.rfind(L"\\\\?\\", 0) == 0)
        plain = plain.substr(4);
    wchar_t full[MAX_PATH * 2] = {};
    if (!GetFullPathNameW(plain.c_str(), MAX_PATH * 2, full, nullptr)) return false;
    for (const std::string& folder : closedFolders) {
        std::wstring closed = wide(folder);
        size_t n = closed.size();
        if (wcslen(full) >= n &&
            CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, full, int(n), closed.c_str(), int(n)) ==
                CSTR_EQUAL &&
            (full[n] == L'\\' || full[n] == 0))
            return true;
    }
    return false;
}

BOOL refuse() {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

decltype(&CreateFileW) realCreateFile;
decltype(&MoveFileExW) realMoveFileEx;
decltype(&CopyFileW) realCopyFile;
decltype(&CreateDirectoryW) realCreateDirectory;
decltype(&DeleteFileW) realDeleteFile;

HANDLE WINAPI closedCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile) {
    bool writes = (access & (GENERIC_WRITE | GENERIC_ALL | DELETE)) || disposition != OPEN_EXISTING;
    if (writes && insideClosed(path)) {
        refuse();
        return INVALID_HANDLE_VALUE;
    }
    return realCreateFile(path, access, share, security, disposition, flags, templateFile);
}
BOOL WINAPI closedMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
    return insideClosed(from) || insideClosed(to) ? refuse() : realMoveFileEx(from, to, flags);
}
BOOL WINAPI closedCopyFile(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
    return insideClosed(to) ? refuse() : realCopyFile(from, to, failIfExists);
}
BOOL WINAPI closedCreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
    return insideClosed(path) ? refuse() : realCreateDirectory(path, security);
}
BOOL WINAPI closedDeleteFile(LPCWSTR path) { return insideClosed(path) ? refuse() : realDeleteFile(path); }

bool installClosedFolders() {
    bool all = true;
    all &= replaceImport("kernel32.dll", "CreateFileW", reinterpret_cast<void*>(closedCreateFile),
                         reinterpret_cast<void**>(&realCreateFile));
    all &= replaceImport("kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(closedMoveFileEx),
                         reinterpret_cast<void**>(&realMoveFileEx));
    all &= replaceImport("kernel32.dll", "CopyFileW", reinterpret_cast<void*>(closedCopyFile),
                         reinterpret_cast<void**>(&realCopyFile));
    all &= replaceImport("kernel32.dll", "CreateDirectoryW", reinterpret_cast<void*>(closedCreateDirectory),
                         reinterpret_cast<void**>(&realCreateDirectory));
    all &= replaceImport("kernel32.dll", "DeleteFileW", reinterpret_cast<void*>(closedDeleteFile),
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
    settingsStore.fields.speedByMode[0] = 7;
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
// the documents read before come along, also when %APPDATA% already holds an older settings file of
// its own (left there by an earlier run), which the move replaces.
TEST_F(SettingsPlace, SettingsThatCannotBeReplacedMoveWithTheirRecords) {
    for (bool olderFileThere : {false, true}) {
        SCOPED_TRACE(olderFileThere);
        TempFolder folder;
        closedFolders.clear();
        DeleteFileA(appDataIni.c_str());
        if (olderFileThere) {
            CreateDirectoryA((appData.path + "\\Tevrano").c_str(), nullptr);
            writeFile(appDataIni, "[H]\r\nN=Tevrano ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nML=31");
            Sleep(20);  // older than the file beside the program, on any file system's clock
        }
        copyCorpusFile("txt/vimtutor.ru.cp1251.crlf.txt", folder, "book.txt");
        copyCorpusFile("txt/fortunes-ru_love.cp1251.crlf.txt", folder, "other.txt");
        ASSERT_NE(startMainWindow(folder.path, "other.txt"), nullptr);
        viewState.topLineOffset = lineStart(viewState.lineTable, 5);
        const uint32_t otherOffset = viewState.topLineOffset;
        EXPECT_EQ(closeMainWindow(), 0);
        ASSERT_TRUE(exists(folder.file("tevrano.ini")));
        std::string beside = readFile(folder.file("tevrano.ini"));

        closedFolders = {folder.path};
        Sleep(20);  // a later write time than the file beside the program's, on any file system's clock
        ASSERT_NE(startMainWindow(folder.path, "book.txt"), nullptr);
        viewState.marginLeft = 9;
        EXPECT_EQ(closeMainWindow(), 0);
        EXPECT_EQ(readFile(folder.file("tevrano.ini")), beside) << "the file beside the program as it was";
        ASSERT_TRUE(exists(appDataIni));

        // The next start takes the settings from %APPDATA%, written after the older file beside the
        // program, which cannot be replaced: the change of the last run is there, and so is the place
        // in other.txt, carried over.
        ASSERT_NE(startMainWindow(folder.path, "other.txt"), nullptr);
        EXPECT_EQ(viewState.marginLeft, 9);
        EXPECT_EQ(viewState.topLineOffset, otherOffset);
        EXPECT_EQ(closeMainWindow(), 0);
    }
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

// Holds a file open with no sharing, as a backup tool or a virus scanner may, and lets it go after
// the given time.
struct FileLock {
    HANDLE file;
    std::thread release;
    FileLock(const std::string& path, DWORD milliseconds)
        : file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr)),
          release([this, milliseconds] {
              Sleep(milliseconds);
              CloseHandle(file);
          }) {}
    ~FileLock() { release.join(); }
};

// A settings file held by another program at the close: a lock of a few seconds is waited out and
// the settings are saved beside the program; one that outlasts ten seconds sends them to %APPDATA%,
// and the user is told where they are. The next start reads the newer file, the one in %APPDATA%,
// and its close puts the settings back beside the program, whole.
TEST_F(SettingsPlace, LockAtCloseIsWaitedOutOrTheSettingsGoToAppData) {
    copyCorpusFile("txt/fortunes-ru_love.cp1251.crlf.txt", program, "other.txt");
    ASSERT_NE(startMainWindow(program.path, "other.txt"), nullptr);
    viewState.topLineOffset = lineStart(viewState.lineTable, 5);
    const uint32_t otherOffset = viewState.topLineOffset;
    EXPECT_EQ(closeMainWindow(), 0);
    ASSERT_TRUE(exists(program.file("tevrano.ini")));

    struct Case {
        DWORD lockedMs;
        int32_t margin;
        bool moved;
    };
    for (const Case& c : {Case{3000, 12, false}, Case{11500, 14, true}}) {
        SCOPED_TRACE(c.lockedMs);
        ASSERT_NE(startMainWindow(program.path, "book.txt"), nullptr);
        viewState.marginLeft = c.margin;
        viewState.topLineOffset = lineStart(viewState.lineTable, 30);
        const uint32_t bookOffset = viewState.topLineOffset;
        MessageWatcher watcher;
        {
            FileLock lock(program.file("tevrano.ini"), c.lockedMs);
            ASSERT_NE(lock.file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(closeMainWindow(), 0);
        }
        const std::string saved = readFile(c.moved ? appDataIni : program.file("tevrano.ini"));
        EXPECT_EQ(iniValue(saved, "P1", "ML"), std::to_string(c.margin));
        EXPECT_EQ(exists(appDataIni), c.moved);
        const std::vector<std::string> texts = watcher.texts();
        ASSERT_EQ(texts.size(), c.moved ? 1u : 0u);
        if (c.moved) {
            EXPECT_NE(texts[0].find("%APPDATA%\\Tevrano"), std::string::npos) << texts[0];
        }

        // Started again with the file free, the program reads what the close saved, every record
        // with it.
        ASSERT_NE(startMainWindow(program.path, "book.txt"), nullptr);
        EXPECT_EQ(viewState.marginLeft, c.margin);
        EXPECT_EQ(viewState.topLineOffset, bookOffset);
        lstrcpyA(appState.currentPath, program.file("other.txt").c_str());
        openDocument(OpenOrigin::CommandLine);
        EXPECT_EQ(viewState.topLineOffset, otherOffset);
        EXPECT_EQ(closeMainWindow(), 0);
        const std::string beside = readFile(program.file("tevrano.ini"));
        EXPECT_EQ(iniValue(beside, "P1", "ML"), std::to_string(c.margin)) << "back beside the program";
        EXPECT_NE(beside.find("\r\nN=book.txt\r\n"), std::string::npos) << beside;
        EXPECT_NE(beside.find("\r\nN=other.txt\r\n"), std::string::npos) << beside;
        EXPECT_TRUE(watcher.texts().size() == texts.size());
    }
}

// A folder for the program at the given depth (the length of its path) inside base, made in the
// system's long-path form; its path in the plain form.
std::wstring deepFolder(const std::string& base, size_t length) {
    std::wstring dir = wide(base);
    while (dir.size() + 1 < length) {
        size_t part = std::min<size_t>(100, length - dir.size() - 1);
        dir += L"\\" + std::wstring(part, L'd');
        CreateDirectoryW((L"\\\\?\\" + dir).c_str(), nullptr);
    }
    return dir;
}

std::string readLong(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// A deep program folder: the settings file beside the program, and its temporary file, are named in
// the long-path form and live beside it, with no word to the user. A folder the program cannot name
// (deeper than its paths go) sends them to %APPDATA%, and the user is told, once: the next start finds
// them there.
TEST_F(SettingsPlace, DeepProgramFolderKeepsItsSettingsOrSaysWhere) {
    for (size_t length : {240u, 250u}) {
        SCOPED_TRACE(length);
        std::wstring dir = deepFolder(program.path, length);
        ASSERT_EQ(dir.size(), length);
        MessageWatcher watcher;
        ASSERT_NE(startMainWindow(narrow(dir)), nullptr);
        viewState.marginLeft = 13;
        EXPECT_EQ(closeMainWindow(), 0);
        const std::string ini = readLong(dir + L"\\tevrano.ini");
        EXPECT_EQ(iniValue(ini, "P1", "ML"), "13") << ini;
        EXPECT_FALSE(exists(appDataIni));
        EXPECT_TRUE(watcher.texts().empty());
    }
    MessageWatcher watcher;
    for (int run = 0; run < 2; ++run) {
        ASSERT_NE(startMainWindow(""), nullptr);
        EXPECT_EQ(viewState.marginLeft, run == 0 ? 5 : 19);
        viewState.marginLeft = 19;
        EXPECT_EQ(closeMainWindow(), 0);
        EXPECT_EQ(iniValue(readFile(appDataIni), "P1", "ML"), "19");
    }
    const std::vector<std::string> texts = watcher.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("%APPDATA%\\Tevrano"), std::string::npos) << texts[0];
}

}  // namespace
