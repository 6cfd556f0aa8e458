// The settings through the real program: records per document, the recent list and its menu, a
// restart, the sibling program's file, and a save that fails halfway.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/app_state_win.h"
#include "app/recent_files.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/line_table.h"
#include "view/view_win.h"

namespace {

std::string textOfLength(size_t length) {
    std::string text;
    while (text.size() < length) text += "Это строка текста для проверки позиции чтения.\r\n";
    text.resize(length);
    return text;
}

// The value of key in [section] of an ini text, or "" (the tests' own small reader).
std::string iniValue(const std::string& ini, const std::string& section, const std::string& key) {
    size_t at = ini.find("[" + section + "]\r\n");
    if (at == std::string::npos) return "";
    size_t end = ini.find("\r\n[", at + 1);
    std::string body = ini.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t k = body.find("\r\n" + key + "=");
    if (k == std::string::npos) return "";
    size_t v = k + key.size() + 3;
    return body.substr(v, body.find("\r\n", v) - v);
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
    std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xDD\xF2\xEE \xF2\xE5\xEA\xF1\xF2.";  // Windows-1251
    writeFile(folder.file("doc.txt"), text);
    writeFile(folder.file("tevrano.ini"), "[H]\r\nCP=1\r\n\r\n[P1]\r\nSFN=1\r\nFNC=16777215\r\nWR=600\r\nWB=400\r\n\r\n"
                                          "[F1-1]\r\nN=doc.txt\r\nL=" + std::to_string(text.size()) +
                                          "\r\nP=0\r\nT=0\r\nC=4294967295");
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
    settingsFields.speedByMode[0] = 7;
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
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(appState.mainWindow, &placement);
    EXPECT_EQ(placement.rcNormalPosition.left, -40);
    EXPECT_EQ(placement.rcNormalPosition.top, 30);
    EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 700);
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST(Settings, FirstStartBesideTheSiblingFileTakesItOver) {
    TempFolder folder;
    std::string sibling = readFile(std::string(TEVRANO_SOURCE_DIR_WIN) + "\\tests\\host\\fixtures\\settings\\brenvikor.cfg");
    ASSERT_GT(sibling.size(), 189u);
    writeFile(folder.file("brenvikor.cfg"), sibling);
    MessageWatcher watcher;  // its last file is not here: the reopening reports it
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(ini.rfind("[H]\r\nN=Tevrano ini\r\n", 0), 0u) << "written at once";
    EXPECT_EQ(viewState.scrollMode, uint32_t(HalfScreen));
    EXPECT_EQ(readFile(folder.file("brenvikor.cfg")), sibling) << "never written";
    EXPECT_EQ(closeMainWindow(), 0);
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
    failSettingsWriteHalfway = true;
    EXPECT_EQ(closeMainWindow(), 0);
    failSettingsWriteHalfway = false;
    EXPECT_EQ(readFile(folder.file("tevrano.ini")), before);
    EXPECT_EQ(GetFileAttributesA(folder.file("tevrano.ini.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
