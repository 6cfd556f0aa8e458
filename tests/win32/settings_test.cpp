// The settings through the real program: records per document, the recent list and its menu, a
// restart, the sibling program's file, and a save that fails halfway.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "base/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/recent_files.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

std::string textOfLength(size_t length) {
    std::string text;
    while (text.size() < length) text += "Это строка текста для проверки позиции чтения.\r\n";
    text.resize(length);
    return text;
}

// The name of a temporary file that a save left in the folder, or "".
std::string temporaryLeft(const TempFolder& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.file("*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    return found.cFileName;
}

std::string fileMenuItem(int position) {
    char text[400] = {};
    GetMenuStringA(GetSubMenu(appState.mainMenu, 0), position, text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST(Settings, RecordsFollowTheDocumentByNameAndSize) {
    TempFolder folder, other;
    writeFile(folder.file("Book.txt"), textOfLength(1000));
    writeFile(folder.file("next.txt"), textOfLength(3000));
    ASSERT_NE(startMainWindow(folder.path, "Book.txt"), nullptr);
    ASSERT_STREQ(documentState.documentName, "Book.txt");
    setViewClientSize(300, 200);
    // Read on to a later line, in another encoding than the guess.
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_KOI8R, 0);
    viewState.topLineOffset = lineStart(viewState.lineTable, 5);
    uint32_t position = viewState.topLineOffset;
    dropFile(folder.file("next.txt"), 20);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(iniValue(ini, "F1-1", "N"), "Book.txt");
    EXPECT_EQ(iniValue(ini, "F1-1", "L"), "1000");
    EXPECT_EQ(iniValue(ini, "F1-1", "P"), std::to_string(position));
    EXPECT_EQ(iniValue(ini, "F1-1", "C"), "2");
    EXPECT_EQ(iniValue(ini, "P1", "SFN"), "1");
    EXPECT_EQ(closeMainWindow(), 0);

    // The same name in other letter case and the same size, in another folder: the same document.
    writeFile(other.file("BOOK.TXT"), textOfLength(1000));
    CopyFileA(folder.file("tevrano.ini").c_str(), other.file("tevrano.ini").c_str(), FALSE);
    ASSERT_NE(startMainWindow(other.path, "BOOK.TXT"), nullptr);
    EXPECT_EQ(viewState.topLineOffset, position);
    EXPECT_EQ(documentState.documentEncoding, KOI8R);
    EXPECT_EQ(documentState.documentFormat, TXT);
    EXPECT_TRUE(documentState.formatFixed);
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST(Settings, NoneChosenEncodingInARecordLeavesItToTheGuess) {
    TempFolder folder;
    std::string text =
        "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xDD\xF2\xEE \xF2\xE5\xEA\xF1\xF2.";  // Windows-1251
    writeFile(folder.file("doc.txt"), text);
    writeFile(folder.file("tevrano.ini"),
              "[H]\r\nCP=1\r\n\r\n[P1]\r\nSFN=1\r\nFNC=16777215\r\nWR=600\r\nWB=400\r\n\r\n"
              "[F1-1]\r\nN=doc.txt\r\nL=" +
                  std::to_string(text.size()) + "\r\nP=0\r\nT=0\r\nC=4294967295");
    ASSERT_NE(startMainWindow(folder.path, "doc.txt"), nullptr);
    EXPECT_EQ(documentState.documentEncoding, ANSI) << "guessed";
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST(Settings, RecentListAndFileMenu) {
    TempFolder folder;
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(appState.mainMenu, 0)), 4) << "no list, no separator";
    std::vector<std::string> paths;
    for (int i = 0; i < 11; ++i) {
        paths.push_back(folder.file(("doc" + std::to_string(i) + ".txt").c_str()));
        writeFile(paths.back(), "text number " + std::to_string(i));
        dropFile(paths.back(), 20);
    }
    HMENU file = GetSubMenu(appState.mainMenu, 0);
    ASSERT_EQ(GetMenuItemCount(file), 15) << "four fixed items, a separator, ten entries";
    EXPECT_EQ(fileMenuItem(5), paths[10]);
    EXPECT_EQ(fileMenuItem(14), paths[1]) << "the oldest was dropped";
    EXPECT_EQ(GetMenuItemID(file, 14), UINT(CMD_RECENT_LAST));

    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_RECENT_FIRST + 4, 0);  // paths[6]
    EXPECT_EQ(std::string(appState.currentPath), paths[6]);
    EXPECT_EQ(fileMenuItem(5), paths[6]);
    EXPECT_EQ(fileMenuItem(6), paths[10]);
    EXPECT_EQ(fileMenuItem(10), paths[5]);
    EXPECT_EQ(fileMenuItem(11), paths[4]);
    EXPECT_EQ(GetMenuItemCount(file), 15);

    // A recent file that is gone stays in the list and gets message 3.
    DeleteFileA(paths[9].c_str());
    MessageWatcher watcher;
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_RECENT_FIRST + 2, 0);
    pumpMessages(100);
    EXPECT_EQ(watcher.texts().size(), 1u);
    EXPECT_EQ(recentFiles.count, 10u);
    EXPECT_EQ(std::string(appState.currentPath), paths[6]);
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST(Settings, RestartRestoresWhatTheUserSet) {
    TempFolder folder;
    writeFile(folder.file("a.txt"), textOfLength(5000));
    ASSERT_NE(startMainWindow(folder.path, "a.txt"), nullptr);
    SetWindowPos(appState.mainWindow, nullptr, -40, 30, 700, 500, SWP_NOZORDER);
    pumpMessages();
    viewState.logFont.height = -MulDiv(15, GetDeviceCaps(appState.viewDC, LOGPIXELSY), 72);
    lstrcpyA(viewState.logFont.faceName, "DejaVu Serif");
    viewState.textColor = RGB(10, 20, 30);
    viewState.backColor = RGB(250, 240, 200);
    viewState.marginLeft = 17;
    viewState.marginTop = 9;
    viewState.speed = 7;
    settingsStore.fields.speedByMode[0] = 7;
    options.clickScrolling = 1;
    FontSpec font = viewState.logFont;
    EXPECT_EQ(closeMainWindow(), 0);

    ASSERT_NE(startMainWindow(folder.path), nullptr);  // reopens a.txt as the last file
    EXPECT_STREQ(documentState.documentName, "a.txt");
    EXPECT_EQ(viewState.logFont.height, font.height);
    EXPECT_STREQ(viewState.logFont.faceName, "DejaVu Serif");
    EXPECT_EQ(viewState.textColor, RGB(10, 20, 30));
    EXPECT_EQ(viewState.backColor, RGB(250, 240, 200));
    EXPECT_EQ(viewState.marginLeft, 17);
    EXPECT_EQ(viewState.marginTop, 9);
    EXPECT_EQ(viewState.speed, 7u);
    EXPECT_EQ(options.clickScrolling, 1) << "the loaded option, which the view's clicks read";
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(appState.mainWindow, &placement);
    EXPECT_EQ(placement.rcNormalPosition.left, -40);
    EXPECT_EQ(placement.rcNormalPosition.top, 30);
    EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 700);
    EXPECT_EQ(closeMainWindow(), 0);
}

std::string siblingFixture() {
    return readFile(std::string(TEVRANO_SOURCE_DIR_WIN) + "\\tests\\host\\fixtures\\settings\\brenvikor.cfg");
}

// The work area of the monitor nearest to the main window, in the coordinates of its placement.
RECT workArea() {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromWindow(appState.mainWindow, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

WINDOWPLACEMENT windowPlacement() {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(appState.mainWindow, &placement);
    return placement;
}

TEST(Settings, FirstStartBesideTheSiblingFileTakesItOver) {
    TempFolder folder;
    std::string sibling = siblingFixture();
    ASSERT_GT(sibling.size(), 189u);
    writeFile(folder.file("brenvikor.cfg"), sibling);
    MessageWatcher watcher;  // its last file is not here: the reopening reports it
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(ini.rfind("[H]\r\nN=Tevrano ini\r\n", 0), 0u) << "written at once";
    EXPECT_EQ(viewState.scrollMode, uint32_t(HalfScreen));
    EXPECT_EQ(readFile(folder.file("brenvikor.cfg")), sibling) << "never written";
    // The sibling file's window (1280 pixels left of the primary monitor) came onto the monitor, and
    // the file holds the placement the window took, not the sibling file's rectangle.
    WINDOWPLACEMENT placement = windowPlacement();
    EXPECT_GE(placement.rcNormalPosition.left, workArea().left);
    EXPECT_EQ(iniValue(ini, "P1", "WL"), std::to_string(uint32_t(placement.rcNormalPosition.left)));
    EXPECT_EQ(iniValue(ini, "P1", "WT"), std::to_string(uint32_t(placement.rcNormalPosition.top)));
    EXPECT_EQ(iniValue(ini, "P1", "WR"), std::to_string(uint32_t(placement.rcNormalPosition.right)));
    EXPECT_EQ(iniValue(ini, "P1", "WB"), std::to_string(uint32_t(placement.rcNormalPosition.bottom)));
    EXPECT_EQ(closeMainWindow(), 0);
}

// Holds a file open with no sharing, as a virus scanner or a synchronising program may, and lets it go
// after the given time.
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

// A settings file locked at start-up: held for a moment, it is read when it comes free; held for good,
// the program runs on its defaults, neither imports the sibling program's file nor writes its own,
// and the user's file comes through the run and the close byte for byte.
TEST(Settings, LockedFileAtStartUpIsNeverReplaced) {
    const std::string mine =
        "[H]\r\nN=Tevrano ini\r\nV=1.1\r\nPN=1\r\nCP=1\r\n\r\n[P1]\r\nFNC=12632256\r\nSAP=9\r\n"
        "AO=0\r\nML=17\r\nMT=5\r\nMR=5\r\nMB=5\r\nWL=40\r\nWT=30\r\nWR=740\r\nWB=530";
    struct Case {
        DWORD lockedMs;
        bool read;
    };
    for (const Case& c : {Case{300, true}, Case{2500, false}}) {
        SCOPED_TRACE(c.lockedMs);
        TempFolder folder;
        writeFile(folder.file("tevrano.ini"), mine);
        writeFile(folder.file("brenvikor.cfg"), siblingFixture());
        writeFile(folder.file("a.txt"), textOfLength(3000));
        {
            FileLock lock(folder.file("tevrano.ini"), c.lockedMs);
            ASSERT_NE(lock.file, INVALID_HANDLE_VALUE);
            ASSERT_NE(startMainWindow(folder.path), nullptr);
        }
        EXPECT_EQ(viewState.marginLeft, c.read ? 17 : 5);
        EXPECT_EQ(viewState.backColor, c.read ? 12632256u : kWhite);
        EXPECT_EQ(viewState.scrollMode, uint32_t(Smooth)) << "the sibling file is not imported";
        dropFile(folder.file("a.txt"), 20);  // an open: a save and a load pass
        viewState.marginTop = 11;
        EXPECT_EQ(closeMainWindow(), 0);
        std::string after = readFile(folder.file("tevrano.ini"));
        if (c.read) {
            EXPECT_EQ(iniValue(after, "P1", "ML"), "17");
            EXPECT_EQ(iniValue(after, "P1", "MT"), "11");
            EXPECT_EQ(iniValue(after, "F1-1", "N"), "a.txt");
        } else {
            EXPECT_EQ(after, mine);
        }
    }
}

// An empty settings file holds nothing: the program starts as without one (black on white, margins 5,
// speed 20, the window where the system puts it), takes the sibling program's file over if there is
// one, and the close writes a whole file.
TEST(Settings, EmptyFileCountsAsNone) {
    for (bool sibling : {false, true}) {
        SCOPED_TRACE(sibling);
        TempFolder folder;
        writeFile(folder.file("tevrano.ini"), "");
        if (sibling) writeFile(folder.file("brenvikor.cfg"), siblingFixture());
        MessageWatcher watcher;
        ASSERT_NE(startMainWindow(folder.path), nullptr);
        if (sibling) {
            EXPECT_EQ(viewState.scrollMode, uint32_t(HalfScreen));
            EXPECT_EQ(readFile(folder.file("tevrano.ini")).rfind("[H]\r\nN=Tevrano ini\r\n", 0), 0u);
        } else {
            EXPECT_EQ(viewState.backColor, kWhite);
            EXPECT_EQ(viewState.textColor, 0u);
            EXPECT_EQ(viewState.marginLeft, 5);
            EXPECT_EQ(viewState.speed, 20u);
            RECT r = windowPlacement().rcNormalPosition;
            EXPECT_GT(r.right - r.left, 300);
            EXPECT_GT(r.bottom - r.top, 200);
        }
        EXPECT_EQ(closeMainWindow(), 0);
        EXPECT_NE(iniValue(readFile(folder.file("tevrano.ini")), "P1", "MB"), "");
    }
}

// Damaged values of the file, brought into range as they are read: the window back onto the monitor,
// a font of a billion points, a margin below 0, a scroll mode past Wave.
TEST(Settings, DamagedValuesFromTheFileAreUsable) {
    const char* windows[] = {"WL=2147483648\r\nWT=2147483648\r\nWR=2147483647\r\nWB=2147483647",
                             "WL=4294962296\r\nWT=200\r\nWR=4294963096\r\nWB=800"};  // -5000 to -4200
    for (const char* window : windows) {
        SCOPED_TRACE(window);
        TempFolder folder;
        writeFile(folder.file("tevrano.ini"),
                  std::string("[H]\r\nCP=1\r\n\r\n[P1]\r\nFH=1000000000\r\nFNC=16777215\r\n"
                              "A=7\r\nWAP=30\r\nML=4294967196\r\nMT=5\r\nMR=5\r\nMB=5\r\n") +
                      window);
        ASSERT_NE(startMainWindow(folder.path), nullptr);
        RECT area = workArea(), r = windowPlacement().rcNormalPosition;
        EXPECT_GE(r.left, area.left);
        EXPECT_GE(r.top, area.top);
        EXPECT_LE(r.right, area.right);
        EXPECT_LE(r.bottom, area.bottom);
        EXPECT_GT(r.right - r.left, 100);
        RECT shown;
        GetWindowRect(appState.mainWindow, &shown);
        EXPECT_TRUE(IntersectRect(&shown, &shown, &area)) << "the window shows on the monitor";
        EXPECT_EQ(viewState.logFont.height, -MulDiv(1000, GetDeviceCaps(appState.viewDC, LOGPIXELSY), 72));
        EXPECT_EQ(viewState.marginLeft, 0);
        EXPECT_EQ(viewState.scrollMode, uint32_t(Wave));
        EXPECT_EQ(viewState.speed, 30u);
        EXPECT_EQ(closeMainWindow(), 0);
    }
}

// The end of the Windows session destroys no window, so the program saves there what a close saves;
// a session that does not end after all saves nothing.
TEST(Settings, EndOfTheSessionSavesAsACloseDoes) {
    TempFolder folder;
    writeFile(folder.file("a.txt"), textOfLength(2000));
    ASSERT_NE(startMainWindow(folder.path, "a.txt"), nullptr);
    viewState.marginLeft = 23;
    const std::string before =
        readFile(folder.file("tevrano.ini"));  // the open's save, before a.txt was shown
    EXPECT_NE(SendMessageA(appState.mainWindow, WM_QUERYENDSESSION, 0, 0), 0) << "the session may end";
    SendMessageA(appState.mainWindow, WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(readFile(folder.file("tevrano.ini")), before);
    SendMessageA(appState.mainWindow, WM_ENDSESSION, TRUE, 0);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(iniValue(ini, "P1", "ML"), "23");
    EXPECT_EQ(iniValue(ini, "F1-1", "N"), "a.txt");
    EXPECT_EQ(iniValue(ini, "L10-1", "P1"), folder.file("a.txt"));
    EXPECT_EQ(closeMainWindow(), 0);
}

// A read-only settings file stays exactly as it is, its bytes and its flag, through opens and the close.
TEST(Settings, ReadOnlyFileIsLeftAsItIs) {
    TempFolder folder;
    writeFile(folder.file("a.txt"), textOfLength(2000));
    const std::string mine = "[H]\r\nN=Tevrano ini\r\nCP=1\r\n\r\n[P1]\r\nFNC=16777215\r\nSAP=20\r\nML=17";
    writeFile(folder.file("tevrano.ini"), mine);
    ASSERT_TRUE(SetFileAttributesA(folder.file("tevrano.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    EXPECT_EQ(viewState.marginLeft, 17) << "it is read";
    dropFile(folder.file("a.txt"), 20);
    viewState.marginLeft = 30;
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_EQ(readFile(folder.file("tevrano.ini")), mine);
    EXPECT_EQ(GetFileAttributesA(folder.file("tevrano.ini").c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(temporaryLeft(folder), "");
}

TEST(Settings, SaveFailingHalfwayLeavesTheOldFileWhole) {
    TempFolder folder;
    writeFile(folder.file("a.txt"), textOfLength(2000));
    ASSERT_NE(startMainWindow(folder.path, "a.txt"), nullptr);
    EXPECT_EQ(closeMainWindow(), 0);
    std::string before = readFile(folder.file("tevrano.ini"));
    ASSERT_GT(before.size(), 100u);

    ASSERT_NE(startMainWindow(folder.path), nullptr);
    viewState.marginLeft = 33;
    failSettingsWritesHalfway(true);
    EXPECT_EQ(closeMainWindow(), 0);
    failSettingsWritesHalfway(false);
    EXPECT_EQ(readFile(folder.file("tevrano.ini")), before);
    EXPECT_EQ(temporaryLeft(folder), "");
}

}  // namespace
