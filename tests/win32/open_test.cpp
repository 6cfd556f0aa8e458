// Opening documents: every way in, the normalised path, the formats, the reloads, the failures.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/view_win.h"

namespace {

struct Open : ::testing::Test {
    TempFolder folder;
    void start(const std::string& commandLine = "") { ASSERT_NE(startMainWindow(folder.path, commandLine), nullptr); }
    void TearDown() override { closeMainWindow(); }
};

std::string title() { return windowText(appState.mainWindow); }

int checkedEncoding() {
    HMENU encodings = GetSubMenu(appState.mainMenu, 1);
    for (int i = 0; i < 4; ++i)
        if (GetMenuState(encodings, i, MF_BYPOSITION) & MF_CHECKED) return i;
    return -1;
}

std::string documentString() { return std::string(reinterpret_cast<const char*>(documentText.text), documentText.textLength); }

TEST_F(Open, CommandLineNameIsFoundInTheProgramFolder) {
    std::string path = copyCorpusFile("txt/vimtutor.ru.cp1251.crlf.txt", folder, "Book.txt");
    start("book.txt");
    EXPECT_EQ(std::string(appState.currentPath), path) << "the letter case on disk";
    EXPECT_STREQ(documentState.documentName, "Book.txt");
    EXPECT_EQ(title(), "Tevrano - Book.txt");
    EXPECT_EQ(checkedEncoding(), ANSI);
    EXPECT_GT(viewState.lineCount, 100u);
    EXPECT_EQ(recentFiles.count, 1u);
    EXPECT_EQ(std::string(recentFiles.slots[0]), path);
}

TEST_F(Open, EveryWayInGivesTheSameNormalisedPath) {
    std::string path = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "Long Document Name.txt");
    start();
    char shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(path.c_str(), shortPath, MAX_PATH), 0u);
    ASSERT_NE(std::string(shortPath), path);

    dropFile(shortPath, 50);
    EXPECT_EQ(std::string(appState.currentPath), path) << "from the 8.3 name";
    std::string lower = path;
    CharLowerBuffA(&lower[0], DWORD(lower.size()));
    dropFile(lower, 50);
    EXPECT_EQ(std::string(appState.currentPath), path) << "from another letter case";
    EXPECT_EQ(recentFiles.count, 1u);

    std::string other = copyCorpusFile("txt/fortunes-ru_love.cp1251.crlf.txt", folder, "other.txt");
    dropFile(other, 50);
    ASSERT_EQ(recentFiles.count, 2u);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_RECENT_FIRST + 1, 0);
    EXPECT_EQ(std::string(appState.currentPath), path) << "from the recent list";
    EXPECT_EQ(std::string(recentFiles.slots[0]), path);
    EXPECT_EQ(title(), "Tevrano - Long Document Name.txt");
}

struct FormatCase {
    const char* file;
    uint8_t format;
    int32_t encoding;
    const char* firstLine;  // prefix of the first shown line
};

TEST_F(Open, CorpusDocumentsInEveryFormat) {
    const FormatCase cases[] = {
        {"txt/vimtutor.ru.koi8-r.txt", TXT, KOI8R, "==="},
        {"html/debian-faq-ru_basic-defs.ru.utf-8.html", HTML, UTF8, "    "},
        {"fb2/fbsample.fb2", FB2, UTF8, "    "},
        {"rtf/lo_debian-faq-ru_basic-defs.rtf", RTF, ANSI, "    "},
    };
    start();
    setViewClientSize(800, 600);
    for (const FormatCase& c : cases) {
        std::string path = copyCorpusFile(c.file, folder, strrchr(c.file, '/') + 1);
        dropFile(path, 50);
        EXPECT_EQ(documentState.documentFormat, c.format) << c.file;
        EXPECT_EQ(documentState.documentEncoding, c.encoding) << c.file;
        EXPECT_EQ(checkedEncoding(), c.encoding) << c.file;
        EXPECT_GT(viewState.lineCount, 3u) << c.file;
        EXPECT_EQ(shownLine(0).rfind(c.firstLine, 0), 0u) << c.file << ": " << shownLine(0);
    }
}

TEST_F(Open, ShownTextOfRealDocuments) {
    start();
    setViewClientSize(800, 600);
    dropFile(copyCorpusFile("txt/vimtutor.ru.koi8-r.txt", folder, "tutor.txt"), 50);
    EXPECT_NE(documentString().find("очень мощный редактор"), std::string::npos);
    dropFile(copyCorpusFile("fb2/fbsample.fb2", folder, "sample.fb2"), 50);
    std::string fb2 = documentString();
    EXPECT_EQ(fb2.rfind("    \r\n    \r\n    ТОМ 1\r\n", 0), 0u);
    EXPECT_NE(fb2.find("\r\n    ЧАСТЬ ПЕРВАЯ\r\n"), std::string::npos);
    EXPECT_EQ(fb2.find("Это тестовый файл"), std::string::npos) << "the annotation is part of the description";
    EXPECT_EQ(fb2.find("<"), std::string::npos) << "no markup left";
    EXPECT_EQ(fb2.find("XMLSpy"), std::string::npos) << "the description is skipped";
    dropFile(copyCorpusFile("rtf/la_dame.rtf", folder, "dame.rtf"), 50);
    EXPECT_EQ(documentString().find("\\rtf"), std::string::npos) << "the control gave plain text";
    EXPECT_NE(documentString().find("dame"), std::string::npos) << documentString().substr(0, 300);
}

// The text with every CR LF written as `lineEnd`.
std::string withLineEnds(const std::string& text, const char* lineEnd) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += lineEnd;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Files with other line ends show the lines of their CR LF twins, and the same text.
TEST_F(Open, OtherLineEndsShowLikeTheirTwins) {
    const std::string crlf = readFile(corpusPath("txt/mc.hint.ru.cp1251.crlf.txt"));
    std::string haikuTwin;
    for (char c : readFile(corpusPath("odd/cr-only_fortunes-ru_haiku.koi8-r.txt")))
        haikuTwin += c == '\r' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        const char* name;
        std::string bytes, twin;
    };
    const Case cases[] = {
        {"lf.txt", withLineEnds(crlf, "\n"), crlf},
        {"cr.txt", withLineEnds(crlf, "\r"), crlf},
        {"haiku.txt", readFile(corpusPath("odd/cr-only_fortunes-ru_haiku.koi8-r.txt")), haikuTwin},
    };
    start();
    setViewClientSize(800, 600);
    for (const Case& c : cases) {
        writeFile(folder.file("twin.txt"), c.twin);
        dropFile(folder.file("twin.txt"), 50);
        uint32_t twinLines = viewState.lineCount;
        std::string twinText = documentString();
        ASSERT_GT(twinLines, 20u) << c.name;
        writeFile(folder.file(c.name), c.bytes);
        dropFile(folder.file(c.name), 50);
        EXPECT_EQ(viewState.lineCount, twinLines) << c.name;
        EXPECT_TRUE(documentString() == twinText) << c.name;
        EXPECT_EQ(checkedEncoding(), documentState.documentEncoding) << c.name;
    }
}

// The value of `key` in the record section that names `name`, from the settings file's bytes.
std::string recordValue(const std::string& ini, const std::string& name, const std::string& key) {
    size_t at = ini.find("\r\nN=" + name + "\r\n");
    if (at == std::string::npos) return "";
    size_t end = ini.find("\r\n[", at);
    at = ini.find("\r\n" + key + "=", at);
    if (at == std::string::npos || at > end) return "";
    at += key.size() + 3;
    return ini.substr(at, ini.find("\r\n", at) - at);
}

// A UTF-16 file shows the lines and the text of its UTF-8 twin, marked UTF-8. An encoding chosen by
// hand reloads it as UTF-8 all the same, and its record keeps UTF-8 for the next open.
TEST_F(Open, Utf16ShowsAsItsUtf8Twin) {
    const std::string utf16 = readFile(corpusPath("odd/utf-16le-bom_fortunes-ru_amur.txt"));
    ASSERT_EQ(utf16.substr(0, 2), "\xFF\xFE");
    std::wstring units((utf16.size() - 2) / 2, L'\0');
    memcpy(&units[0], utf16.data() + 2, units.size() * 2);
    std::string twin(units.size() * 3, '\0');
    twin.resize(size_t(WideCharToMultiByte(CP_UTF8, 0, units.data(), int(units.size()), &twin[0], int(twin.size()),
                                           nullptr, nullptr)));
    start();
    setViewClientSize(800, 600);
    writeFile(folder.file("twin.txt"), twin);
    dropFile(folder.file("twin.txt"), 50);
    uint32_t twinLines = viewState.lineCount;
    std::string twinText = documentString();
    ASSERT_GT(twinLines, 20u);
    ASSERT_EQ(checkedEncoding(), UTF8);

    writeFile(folder.file("unicode.txt"), utf16);
    dropFile(folder.file("unicode.txt"), 50);
    EXPECT_EQ(viewState.lineCount, twinLines);
    EXPECT_TRUE(documentString() == twinText);
    EXPECT_EQ(checkedEncoding(), UTF8);
    for (WPARAM command : {WPARAM(CMD_ENCODING_ANSI), WPARAM(CMD_ENCODING_KOI8R + 200)}) {
        SendMessageA(appState.mainWindow, WM_COMMAND, command, 0);
        EXPECT_EQ(checkedEncoding(), UTF8) << command;
        EXPECT_EQ(documentState.documentEncoding, UTF8) << command;
        EXPECT_TRUE(documentString() == twinText) << command;
    }
    ASSERT_EQ(closeMainWindow(), 0);
    EXPECT_EQ(recordValue(readFile(folder.file("tevrano.ini")), "unicode.txt", "C"), "3");

    start();
    dropFile(folder.file("unicode.txt"), 50);
    EXPECT_EQ(checkedEncoding(), UTF8);
    EXPECT_TRUE(documentString() == twinText);
}

// An English UTF-8 book whose only characters above 7F are quotes, dashes and ellipses is UTF-8.
TEST_F(Open, EnglishUtf8BookIsMarkedUtf8) {
    std::string fixture = "\\tests\\host\\fixtures\\import\\english_typographic.utf-8.txt";
    writeFile(folder.file("book.txt"), readFile(std::string(TEVRANO_SOURCE_DIR_WIN) + fixture));
    start("book.txt");
    EXPECT_EQ(documentState.documentEncoding, UTF8);
    EXPECT_EQ(checkedEncoding(), UTF8);
    EXPECT_NE(documentString().find("\x93We\x92ll have to finish it tomorrow,\x94"), std::string::npos) << documentString();
}

void chooseHtml(HWND dialog, void*) {
    SendDlgItemMessageA(dialog, 101, LB_SETCURSEL, HTML, 0);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Open, SelectFormatHtmlReloadsAsMarkup) {
    writeFile(folder.file("plain.txt"), "first line\r\nsecond line\r\n\r\nnext paragraph");
    start("plain.txt");
    ASSERT_EQ(documentState.documentFormat, TXT);
    {
        DialogDriver driver("Format selection", chooseHtml);
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SELECT_FORMAT, 0);
        EXPECT_TRUE(driver.found());
    }
    EXPECT_EQ(documentState.documentFormat, HTML);
    EXPECT_TRUE(documentState.formatFixed);
    EXPECT_EQ(documentString().rfind("    first line second line", 0), 0u) << documentString();
    EXPECT_EQ(checkedEncoding(), documentState.documentEncoding);
}

TEST_F(Open, EncodingCommandsReloadFromDisk) {
    copyCorpusFile("txt/vimtutor.ru.cp866.crlf.txt", folder, "dos.txt");
    start("dos.txt");
    ASSERT_EQ(documentState.documentEncoding, ASCII);
    std::string right = documentString();
    EXPECT_NE(right.find("очень мощный редактор"), std::string::npos);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_KOI8R + 200, 0);
    EXPECT_EQ(checkedEncoding(), KOI8R);
    EXPECT_EQ(documentString().find("очень мощный редактор"), std::string::npos) << "wrong letters now";
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_ASCII, 0);
    EXPECT_EQ(checkedEncoding(), ASCII);
    EXPECT_EQ(documentString(), right) << "reloaded from disk, the right letters again";
}

TEST_F(Open, FailuresShowMessageThreeAndKeepTheDocument) {
    std::string path = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "shown.txt");
    start("shown.txt");
    std::string shownTitle = title();
    uint32_t lines = viewState.lineCount;
    std::string text = documentString();
    CreateDirectoryA(folder.file("a folder").c_str(), nullptr);
    writeFile(folder.file("locked.txt"), "held open without sharing");
    HANDLE lock = CreateFileA(folder.file("locked.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const std::string bad[] = {folder.file("missing.txt"), folder.file("a folder"), folder.file("locked.txt"), ""};
    for (const std::string& target : bad) {
        MessageWatcher watcher;
        // The empty path arrives as a request with nothing in currentPath.
        if (target.empty()) {
            appState.currentPath[0] = 0;
            documentState.commandLineRequest = true;
            SendMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
        } else {
            dropFile(target, 50);
        }
        pumpMessages(100);
        ASSERT_EQ(watcher.texts().size(), 1u) << target;
        EXPECT_EQ(title(), shownTitle);
        EXPECT_EQ(viewState.lineCount, lines);
        EXPECT_EQ(documentString(), text);
        EXPECT_EQ(std::string(appState.currentPath), path) << "the shown document's path stays";
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE;
        GetScrollInfo(appState.scrollBar, SB_CTL, &info);
        EXPECT_EQ(info.nMax, int(lines));
    }
    CloseHandle(lock);
}

TEST_F(Open, EncodingCommandOnTheBannerShowsMessageThree) {
    start();
    MessageWatcher watcher;
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_UTF8, 0);
    pumpMessages(100);
    ASSERT_EQ(watcher.texts().size(), 1u);
    EXPECT_EQ(viewState.lineCount, 4u) << "the banner stays";
}

TEST_F(Open, MissingCommandLineFileShowsMessageAndKeepsTheBanner) {
    // A last file exists in the settings, but a named file always takes its place.
    std::string last = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "last.txt");
    writeFile(folder.file("tevrano.ini"), "[L10-1]\r\nF0=" + last + "\r\nN=1");
    MessageWatcher watcher;
    start("nothing-here.txt");
    pumpMessages(100);
    EXPECT_EQ(watcher.texts().size(), 1u);
    EXPECT_EQ(documentText.textLength, kBannerLength) << "the banner stays";
    EXPECT_EQ(title(), "Tevrano - Без имени");
}

}  // namespace

namespace {

TEST(OpenOptions, AutostartTogglesAutoscrollOnEveryOpen) {
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 400; ++i) text += "Строка номер " + std::to_string(i) + " длинного документа\r\n";
    writeFile(folder.file("one.txt"), text);
    writeFile(folder.file("two.txt"), text + "x");
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    setViewClientSize(500, 300);
    options.autoStart = 1;
    documentState.commandLineRequest = true;
    lstrcpyA(appState.currentPath, folder.file("one.txt").c_str());
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
    pumpMessages(50);
    EXPECT_TRUE(viewState.autoscrollOn) << "started by the open";
    documentState.commandLineRequest = true;
    lstrcpyA(appState.currentPath, folder.file("two.txt").c_str());
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
    pumpMessages(50);
    EXPECT_FALSE(viewState.autoscrollOn) << "an open while it runs stops it";
    EXPECT_EQ(closeMainWindow(), 0);
}

}  // namespace
