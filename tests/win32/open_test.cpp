// Opening documents: every way in, the normalised path, the formats, the reloads, the failures.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/open_document_win.h"
#include "base/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

#include <string>
#include <vector>

namespace {

// Starts the real main window on a temporary folder, opens documents through drops, menu commands,
// dialogs and the command line, and then reads the result back from the globals appState,
// documentState, viewState and recentFiles. Because those globals hold just the document on
// screen, a test copies what it wants to compare before it opens the next one. Errors are counted
// with a MessageWatcher, which has to exist before the step that may show a message. Settings are
// checked in tevrano.ini after closeMainWindow.
struct Open : ::testing::Test {
    TempFolder folder;
    // Returns void because ASSERT_NE leaves the function with a plain return. The settings in the
    // folder have to be written before this call if the window is to start with them.
    void start(const std::string& commandLine = "") {
        ASSERT_NE(startMainWindow(folder.path, commandLine), nullptr);
    }
    // Runs before the folder member is destroyed, so the window is gone by the time its files are.
    // Tests that read the ini have closed the window themselves, so this can be a second close in
    // a row.
    void TearDown() override { closeMainWindow(); }
};

std::string title() { return windowText(appState.mainWindow); }

// Gives the position of the checked item among the first four of the submenu, or -1 when none is
// checked. The tests compare it directly with ANSI, ASCII, KOI8R and UTF8, so the menu order has
// to follow the values of those constants. The popup is opened before the marks are read.
int checkedEncoding() {
    openMenuPopup(1);
    HMENU encodings = GetSubMenu(appState.mainMenu, 1);
    for (int i = 0; i < 4; ++i)
        if (GetMenuState(encodings, i, MF_BYPOSITION) & MF_CHECKED) return i;
    return -1;
}

std::string documentString() { return documentBytes(); }

// The open command reports what it did and shows nothing itself: the messages, the title, the menu
// marks and the recent list are the caller's (openDocument).
TEST_F(Open, OpenCommandReportsWhatItDidAndShowsNothing) {
    writeFile(folder.file("book.txt"), "first line\r\nsecond line");
    start();
    MessageWatcher watcher;
    const std::string missing = folder.file("missing.txt");
    // The path to open is handed over in currentPath, not as an argument. On a refusal the command
    // has to put back what was there before, which is the empty path since nothing is open yet.
    lstrcpyA(appState.currentPath, missing.c_str());
    OpenReport refused = openCommand(OpenOrigin::Drop);
    EXPECT_EQ(refused.outcome, OpenOutcome::CannotOpen);
    EXPECT_EQ(std::string(refused.refusedPath), missing);
    EXPECT_EQ(appState.currentPath[0], 0) << "back to the banner's empty path";

    lstrcpyA(appState.currentPath, folder.file("book.txt").c_str());
    OpenReport opened = openCommand(OpenOrigin::RecentSlot);
    EXPECT_EQ(opened.outcome, OpenOutcome::Opened);
    EXPECT_STREQ(documentState.documentName, "book.txt");
    EXPECT_EQ(std::string(appState.shownPath), std::string(appState.currentPath));
    EXPECT_EQ(title(), "Tevrano - Без имени");
    EXPECT_EQ(recentFiles.count, 0u);
    // Messages get a tenth of a second to arrive, so that an empty list of texts also covers a box
    // shown with a delay.
    pumpMessages(100);
    EXPECT_TRUE(watcher.texts().empty());
}

TEST_F(Open, CommandLineNameIsFoundInTheProgramFolder) {
    // The file is stored as Book.txt and asked for as book.txt. With that difference the checks
    // tell the name read from the disk from the name that was typed.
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
    // The name is longer than eight characters and has spaces, so its 8.3 form must differ from
    // it.
    std::string path = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "Long Document Name.txt");
    start();
    char shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA(path.c_str(), shortPath, MAX_PATH), 0u);
    // A volume that keeps no 8.3 names returns the long path here. The first drop would then prove
    // nothing, so the test stops instead.
    ASSERT_NE(std::string(shortPath), path);

    dropFile(shortPath, 50);
    EXPECT_EQ(std::string(appState.currentPath), path) << "from the 8.3 name";
    std::string lower = path;
    CharLowerBuffA(&lower[0], DWORD(lower.size()));
    dropFile(lower, 50);
    EXPECT_EQ(std::string(appState.currentPath), path) << "from another letter case";
    // Two drops under different spellings make one entry, since both end in the same normalised
    // path.
    EXPECT_EQ(recentFiles.count, 1u);

    std::string other = copyCorpusFile("txt/fortunes-ru_love.cp1251.crlf.txt", folder, "other.txt");
    dropFile(other, 50);
    ASSERT_EQ(recentFiles.count, 2u);
    // The drop of other.txt put it in slot 0 and moved the first document to slot 1, hence the +
    // 1. Opening from the list moves the document back to slot 0 without adding an entry.
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_RECENT_FIRST + 1, 0);
    EXPECT_EQ(std::string(appState.currentPath), path) << "from the recent list";
    EXPECT_EQ(std::string(recentFiles.slots[0]), path);
    EXPECT_EQ(title(), "Tevrano - Long Document Name.txt");
}

// One corpus file and what opening it must give. The expected encoding is checked twice, in
// documentState and as the menu mark.
struct FormatCase {
    const char* file;
    uint8_t format;
    int32_t encoding;
    const char* firstLine;  // prefix of the first shown line
};

TEST_F(Open, CorpusDocumentsInEveryFormat) {
    // All rows go through the same window, so each drop also shows that the format and encoding of
    // the previous document are not carried over. The RTF has to stay last: the checks after the
    // loop work on the document left open.
    const FormatCase cases[] = {
        {"txt/vimtutor.ru.koi8-r.txt", TXT, KOI8R, "==="},
        {"html/debian-faq-ru_basic-defs.ru.utf-8.html", HTML, UTF8, "    "},
        {"fb2/fbsample.fb2", FB2, UTF8, "    "},
        {"rtf/lo_debian-faq-ru_basic-defs.rtf", RTF, UTF8, "    "},
    };
    start();
    setViewClientSize(800, 600);
    for (const FormatCase& c : cases) {
        // Keeps the part after the last slash: "fb2/fbsample.fb2" is copied as "fbsample.fb2".
        std::string path = copyCorpusFile(c.file, folder, strrchr(c.file, '/') + 1);
        dropFile(path, 50);
        EXPECT_EQ(documentState.documentFormat, c.format) << c.file;
        EXPECT_EQ(documentState.documentEncoding, c.encoding) << c.file;
        EXPECT_EQ(checkedEncoding(), c.encoding) << c.file;
        EXPECT_GT(viewState.lineCount, 3u) << c.file;
        // rfind with position 0 can match at the very start only, so a result of 0 means that the
        // line begins with the prefix.
        EXPECT_EQ(shownLine(0).rfind(c.firstLine, 0), 0u) << c.file << ": " << shownLine(0);
    }
    // The text of an RTF is the reader's: an encoding chosen for it reads the same, and the menu goes
    // on showing UTF-8.
    std::string before = shownLine(1);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_KOI8R, 0);
    EXPECT_EQ(documentState.documentEncoding, UTF8);
    EXPECT_EQ(checkedEncoding(), UTF8);
    EXPECT_EQ(shownLine(1), before);
}

TEST_F(Open, ShownTextOfRealDocuments) {
    start();
    setViewClientSize(800, 600);
    dropFile(copyCorpusFile("txt/vimtutor.ru.koi8-r.txt", folder, "tutor.txt"), 50);
    // The file's bytes are KOI8-R while the literal is in the encoding of this source, so the
    // phrase is found only if the text was converted on the way in.
    EXPECT_NE(documentString().find("очень мощный редактор"), std::string::npos);
    dropFile(copyCorpusFile("fb2/fbsample.fb2", folder, "sample.fb2"), 50);
    std::string fb2 = documentString();
    // The text starts with two lines that hold nothing but the four-space indent, followed by the
    // first title with the same indent.
    EXPECT_EQ(fb2.rfind("    \r\n    \r\n    ТОМ 1\r\n", 0), 0u);
    EXPECT_NE(fb2.find("\r\n    ЧАСТЬ ПЕРВАЯ\r\n"), std::string::npos);
    EXPECT_EQ(fb2.find("Это тестовый файл"), std::string::npos)
        << "the annotation is part of the description";
    EXPECT_EQ(fb2.find("<"), std::string::npos) << "no markup left";
    EXPECT_EQ(fb2.find("XMLSpy"), std::string::npos) << "the description is skipped";
    dropFile(copyCorpusFile("rtf/la_dame.rtf", folder, "dame.rtf"), 50);
    EXPECT_EQ(documentString().find("\\rtf"), std::string::npos) << "the reader gave plain text";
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
    // This corpus file ends its lines with a bare CR, so its twin is made the other way round, by
    // turning each CR into CR LF.
    std::string haikuTwin;
    for (char c : readFile(corpusPath("odd/cr-only_fortunes-ru_haiku.koi8-r.txt")))
        haikuTwin += c == '\r' ? std::string("\r\n") : std::string(1, c);
    // The bytes under test and the CR LF text they must look like.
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
        // Line count and text are copied now, because the next drop replaces both globals.
        // twin.txt is rewritten under the same name in each round, so the drop has to read the
        // file again.
        uint32_t twinLines = viewState.lineCount;
        std::string twinText = documentString();
        // Two empty or failed opens would compare equal; a minimum of lines rules that out.
        ASSERT_GT(twinLines, 20u) << c.name;
        writeFile(folder.file(c.name), c.bytes);
        dropFile(folder.file(c.name), 50);
        EXPECT_EQ(viewState.lineCount, twinLines) << c.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole documents.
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
    // Skips the CR LF, the key and the equals sign: for "C" that is 1 + 3 = 4 characters.
    at += key.size() + 3;
    return ini.substr(at, ini.find("\r\n", at) - at);
}

// A UTF-16 file shows the lines and the text of its UTF-8 twin, marked UTF-8. An encoding chosen by
// hand reloads it as UTF-8 all the same, and its record keeps UTF-8 for the next open.
TEST_F(Open, Utf16ShowsAsItsUtf8Twin) {
    const std::string utf16 = readFile(corpusPath("odd/utf-16le-bom_fortunes-ru_amur.txt"));
    ASSERT_EQ(utf16.substr(0, 2), "\xFF\xFE");
    // The first two bytes are the byte order mark, and wchar_t is two bytes on Windows, so the
    // rest is half as many units. A file of 102 bytes gives 50.
    std::wstring units((utf16.size() - 2) / 2, L'\0');
    memcpy(&units[0], utf16.data() + 2, units.size() * 2);
    // Three bytes for each UTF-16 unit is the most UTF-8 can need, as a surrogate pair takes four
    // bytes for its two units. The resize then cuts the buffer to the length really written.
    std::string twin(units.size() * 3, '\0');
    twin.resize(size_t(WideCharToMultiByte(CP_UTF8, 0, units.data(), int(units.size()), &twin[0],
                                           int(twin.size()), nullptr, nullptr)));
    start();
    setViewClientSize(800, 600);
    writeFile(folder.file("twin.txt"), twin);
    dropFile(folder.file("twin.txt"), 50);
    uint32_t twinLines = viewState.lineCount;
    std::string twinText = documentString();
    ASSERT_GT(twinLines, 20u);
    // The twin has to be recognised as UTF-8 itself, or the comparison below would be against
    // misread text.
    ASSERT_EQ(checkedEncoding(), UTF8);

    writeFile(folder.file("unicode.txt"), utf16);
    dropFile(folder.file("unicode.txt"), 50);
    EXPECT_EQ(viewState.lineCount, twinLines);
    EXPECT_TRUE(documentString() == twinText);
    EXPECT_EQ(checkedEncoding(), UTF8);
    // One command comes with its menu id and the other with the accelerator's id, which is
    // ACCELERATOR_OFFSET higher. Both must end in UTF-8.
    for (WPARAM command : {WPARAM(CMD_ENCODING_ANSI), WPARAM(CMD_ENCODING_KOI8R + ACCELERATOR_OFFSET)}) {
        SendMessageA(appState.mainWindow, WM_COMMAND, command, 0);
        EXPECT_EQ(checkedEncoding(), UTF8) << command;
        EXPECT_EQ(documentState.documentEncoding, UTF8) << command;
        EXPECT_TRUE(documentString() == twinText) << command;
    }
    // The record is written at close, so the window has to go before the ini is read. The start
    // below then picks that record up from the same folder.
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
    // 93, 92 and 94 are the curly quotes and the apostrophe in the Windows code page, one byte
    // each, so the UTF-8 sequences must have been converted. A hex escape runs on over any hex
    // digits after it; here W, l and the closing quote end it.
    EXPECT_NE(documentString().find("\x93We\x92ll have to finish it tomorrow,\x94"), std::string::npos)
        << documentString();
}

// Selects the row by the format constant, so the order of the list has to match the format values.
// OK is posted rather than sent, so this callback can return before the dialog acts on it.
void chooseHtml(HWND dialog, void*) {
    SendDlgItemMessageA(dialog, IDC_FORMAT_LIST, LB_SETCURSEL, HTML, 0);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Open, SelectFormatHtmlReloadsAsMarkup) {
    // The single line end inside a paragraph is what tells the formats apart: as text it makes two
    // lines, as HTML it collapses to a space.
    writeFile(folder.file("plain.txt"), "first line\r\nsecond line\r\n\r\nnext paragraph");
    start("plain.txt");
    ASSERT_EQ(documentState.documentFormat, TXT);
    {
        // The driver has to be in place before the command is sent, because SendMessageA does not
        // return until the command, dialog included, has been handled.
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
    // Kept to compare with the text after two changes of encoding. Had the second change converted
    // the shown letters instead of reading the file again, damage done by the first could remain.
    std::string right = documentString();
    EXPECT_NE(right.find("очень мощный редактор"), std::string::npos);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_KOI8R + ACCELERATOR_OFFSET, 0);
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
    // A share mode of 0 makes every other open of this file fail while the handle lives, so it
    // must stay open until the loop is done.
    HANDLE lock = CreateFileA(folder.file("locked.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // Four different reasons to fail: no such file, a folder, a sharing violation, and no path at
    // all.
    const std::string bad[] = {folder.file("missing.txt"), folder.file("a folder"), folder.file("locked.txt"),
                               ""};
    for (const std::string& target : bad) {
        MessageWatcher watcher;
        // The empty path arrives as a request with nothing in currentPath.
        if (target.empty()) {
            // This wipes the path of the shown document too. The check of currentPath below
            // therefore proves that the path is restored, not merely left alone.
            appState.currentPath[0] = 0;
            openDocument(OpenOrigin::CommandLine);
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
        // The range of the scroll bar follows the line count, so a failed open that had begun a
        // new layout would show up here.
        EXPECT_EQ(info.nMax, int(lines));
    }
    CloseHandle(lock);
}

// With no document there is no path to reload from, so the command must end in one message and
// leave the four lines of the banner.
TEST_F(Open, EncodingCommandOnTheBannerShowsMessageThree) {
    start();
    MessageWatcher watcher;
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_UTF8, 0);
    pumpMessages(100);
    ASSERT_EQ(watcher.texts().size(), 1u);
    EXPECT_EQ(viewState.lineCount, 4u) << "the banner stays";
}

TEST_F(Open, MissingCommandLineFileShowsMessageAndKeepsTheBanner) {
    // A last file exists in the settings and the option to reopen it is on, but a named file always
    // takes its place.
    std::string last = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "last.txt");
    // PN is the number of recent entries and P1 the first of them, which the checks below find in
    // slot 0.
    writeFile(folder.file("tevrano.ini"),
              "[H]\r\nCP=1\r\n\r\n[P1]\r\nAO=1\r\n\r\n[L10-1]\r\nPN=1\r\nP1=" + last);
    // Created before the window, because the message already appears while the command line is
    // handled.
    MessageWatcher watcher;
    start("nothing-here.txt");
    pumpMessages(100);
    ASSERT_EQ(recentFiles.count, 1u) << "the list was read";
    EXPECT_EQ(std::string(recentFiles.slots[0]), last);
    EXPECT_EQ(watcher.texts().size(), 1u);
    EXPECT_EQ(documentText.textLength, kBannerLength) << "the banner stays";
    EXPECT_EQ(title(), "Tevrano - Без имени");
}

// The open dialog, driven from a thread of its own: what it showed, and what the test chooses and
// types into it (each name followed by OK), or Cancel.
struct OpenDialogScript {
    int filter = -1;  // position in the type list to choose (0 is the custom filter, 1 "Any files")
    std::vector<std::string> names;
    bool cancel = false;
    // From here on the fields are results, filled in by runOpenDialog and read once
    // openThroughDialog has returned.
    HWND owner = nullptr;
    std::vector<std::string> filters;
    int selected = -1;
};

// Control ids inside the system's open dialog, not among the program's own resources.
constexpr int kFilterList = 0x470, kFileNameBox = 0x47C;

// Carries the wanted id into findControl and the window found back out, since EnumChildWindows
// passes on a single LPARAM.
struct ControlSearch {
    int id;
    HWND found;
};

// EnumChildWindows also visits the children of children, so the list is found however deep it is
// nested. The class is checked because an id alone need not be unique across those levels.
// Returning FALSE ends the search at the first match.
BOOL CALLBACK findControl(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    char name[16] = {};
    GetClassNameA(child, name, sizeof name);
    if (GetDlgCtrlID(child) != search->id || lstrcmpA(name, "ComboBox") != 0) return TRUE;
    search->found = child;
    return FALSE;
}

// Plays the script in a fixed order: wait for the type list, note its entries and selection,
// choose a filter, then cancel or type the names.
void runOpenDialog(HWND dialog, void* context) {
    auto* s = static_cast<OpenDialogScript*>(context);
    s->owner = GetWindow(dialog, GW_OWNER);
    // The dialog may show before it has filled its controls: the type list is read once it has
    // entries, or after three seconds without.
    HWND list = nullptr;
    int count = 0;
    // Sixty passes of 50 ms make the three seconds. The list is searched for anew in each pass, as
    // it may not exist yet in the first ones, and an error count of -1 keeps the loop going like 0
    // does.
    for (int i = 0; i < 60 && count <= 0; ++i, Sleep(50)) {
        ControlSearch search = {kFilterList, nullptr};
        EnumChildWindows(dialog, findControl, LPARAM(&search));
        list = search.found;
        count = list ? int(SendMessageA(list, CB_GETCOUNT, 0, 0)) : 0;
    }
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        SendMessageA(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        s->filters.push_back(text);
    }
    // Read before the script's own choice is made, so it tells what the program preselected.
    s->selected = int(SendMessageA(list, CB_GETCURSEL, 0, 0));
    if (s->filter >= 0) {
        // CB_SETCURSEL changes the selection without notifying the parent. The dialog learns of
        // the new filter only from the CBN_SELENDOK sent after it.
        SendMessageA(list, CB_SETCURSEL, WPARAM(s->filter), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFilterList, CBN_SELENDOK), LPARAM(list));
    }
    if (s->cancel) {
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // OK on a pattern such as "*.xyz" just filters the listing and leaves the dialog open for the
    // next name; OK on a file's path closes it. Sending waits until each OK is handled before the
    // next name is typed.
    for (const std::string& name : s->names) {
        SetDlgItemTextA(dialog, kFileNameBox, name.c_str());
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
}

// The script is filled in while CMD_OPEN is being handled, so the caller can read the results as
// soon as this returns. The caption decides which window the driver takes.
void openThroughDialog(OpenDialogScript& script) {
    DialogDriver driver("Открыть", runOpenDialog, &script);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
    pumpMessages(50);
    EXPECT_TRUE(driver.found()) << "a dialog with the caption Открыть";
}

TEST_F(Open, DialogListsItsFiltersAndKeepsTheOneChosen) {
    start();
    std::string page = copyCorpusFile("html/debian-faq-ru_basic-defs.ru.cp1251.html", folder, "page.html");
    OpenDialogScript first;
    first.filter = 3;  // "HTML files"
    first.names = {page};
    openThroughDialog(first);
    EXPECT_EQ(first.owner, appState.mainWindow);
    // The custom filter comes first (its description is empty), then the list in order.
    const std::vector<std::string> filters = {"Any files",  "RTF files", "HTML files", "Fiction Book 2 files",
                                              "Text files", "Books"};
    // One more than the named types, for the custom filter at position 0. The assertion also
    // guards the begin() + 1 below against an empty list.
    ASSERT_EQ(first.filters.size(), filters.size() + 1);
    EXPECT_EQ(std::vector<std::string>(first.filters.begin() + 1, first.filters.end()), filters);
    EXPECT_EQ(first.selected, 1) << "Any files after a start";
    // The system counts named filters from 1 and keeps 0 for the custom one, so the position in
    // the list and the filter index are the same number: 3 is "HTML files" in both.
    EXPECT_EQ(documentState.filterIndex, 3u);
    EXPECT_EQ(documentState.documentFormat, HTML);
    EXPECT_TRUE(documentState.formatFixed);
    EXPECT_EQ(title(), "Tevrano - page.html");

    OpenDialogScript again;
    again.cancel = true;
    openThroughDialog(again);
    EXPECT_EQ(again.selected, 3) << "the filter chosen last";
}

// A pattern typed into the name box is a type of the user's own: the file is shown as text, its
// markup and all. A cancelled dialog then leaves the document but clears the fixed format.
TEST_F(Open, ATypedPatternOpensTheFileAsTextAndCancelClearsTheFixedFormat) {
    start();
    std::string page = copyCorpusFile("html/debian-faq-ru_basic-defs.ru.cp1251.html", folder, "page.html");
    OpenDialogScript script;
    // The first OK sets the pattern, the second opens the page by its full path, although .html
    // does not match the pattern.
    script.names = {"*.xyz", page};
    openThroughDialog(script);
    EXPECT_EQ(script.owner, appState.mainWindow);
    EXPECT_EQ(title(), "Tevrano - page.html");
    EXPECT_EQ(documentState.documentFormat, TXT);
    EXPECT_TRUE(documentState.formatFixed);
    const std::string text = documentString();
    EXPECT_NE(text.find("<title>"), std::string::npos) << "the markup shown as text";

    OpenDialogScript cancelled;
    cancelled.cancel = true;
    openThroughDialog(cancelled);
    EXPECT_FALSE(documentState.formatFixed) << "cleared by every open, also a cancelled one";
    EXPECT_EQ(documentState.documentFormat, TXT);
    EXPECT_EQ(title(), "Tevrano - page.html");
    EXPECT_EQ(std::string(appState.currentPath), page);
    EXPECT_EQ(documentString(), text);
}

// A failed open undoes what it read or set: the page on screen keeps its format, so the reload of the
// next encoding command and the record at close treat it as the HTML it is.
TEST_F(Open, AFailedOpenFromTheDialogLeavesTheShownPageAsItWas) {
    start();
    std::string page = copyCorpusFile("html/debian-faq-ru_basic-defs.ru.cp1251.html", folder, "page.html");
    dropFile(page, 50);
    ASSERT_EQ(documentState.documentFormat, HTML);
    ASSERT_FALSE(documentState.formatFixed) << "detected";
    // A copy, not a reference: the failed open works on the global itself.
    const DocumentState before = documentState;
    const std::string text = documentString();
    {
        MessageWatcher watcher;
        OpenDialogScript script;
        script.names = {"*.txt", folder.file("missing.txt")};  // the pattern of "Text files"
        openThroughDialog(script);
        pumpMessages(100);
        EXPECT_EQ(watcher.texts().size(), 1u);
    }
    EXPECT_EQ(documentState.documentFormat, before.documentFormat);
    EXPECT_EQ(documentState.formatFixed, before.formatFixed);
    EXPECT_EQ(documentState.documentEncoding, before.documentEncoding);
    EXPECT_EQ(documentState.fileSize, before.fileSize);
    EXPECT_STREQ(documentState.documentName, "page.html");
    EXPECT_EQ(std::string(appState.currentPath), page);

    // Chooses the encoding already in force, which reloads without changing a letter. Had the text
    // format of the failed open stuck, the tags would now appear in the text. The sum relies on
    // the encoding commands being numbered in the order of the encodings.
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_ANSI + int(before.documentEncoding), 0);
    EXPECT_EQ(documentString(), text) << "reloaded as HTML";
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_EQ(recordValue(readFile(folder.file("tevrano.ini")), "page.html", "T"), "1");
}

// A record for a file too large to load would hand the shown document its size, position, format and
// encoding: none of them is taken.
TEST_F(Open, ARecordOfAFileTooLargeToLoadLeavesTheShownDocument) {
    writeFile(folder.file("shown.txt"), numberedLines(300));
    // The size is 4 GiB and 100 bytes, whose low 32 bits are 100, exactly the L=100 of the record
    // below. A size cut to 32 bits would therefore match the record and look small enough to load.
    ASSERT_TRUE(makeLargeFile(folder.file("big.txt"), 0x100000000ull + 100));
    writeFile(folder.file("tevrano.ini"), "[H]\r\nCP=1\r\n\r\n[P1]\r\nSFN=1\r\n\r\n"
                                          "[F1-1]\r\nN=big.txt\r\nL=100\r\nP=50\r\nT=2\r\nC=3");
    start("shown.txt");
    setViewClientSize(500, 300);
    // Moves the view away from the start, so that a position taken from the record (P=50) or reset
    // to 0 would be noticed.
    viewState.topLineOffset = lineStart(viewState.lineTable, 40);
    const uint32_t position = viewState.topLineOffset;
    const DocumentState before = documentState;
    const std::string text = documentString();
    {
        MessageWatcher watcher;
        dropFile(folder.file("big.txt"), 50);
        pumpMessages(100);
        EXPECT_EQ(watcher.texts().size(), 1u);
    }
    EXPECT_EQ(documentState.fileSize, before.fileSize);
    EXPECT_EQ(viewState.topLineOffset, position);
    EXPECT_EQ(documentState.documentFormat, before.documentFormat);
    EXPECT_EQ(documentState.formatFixed, before.formatFixed);
    EXPECT_EQ(documentState.documentEncoding, before.documentEncoding);
    EXPECT_EQ(documentState.encodingChosen, before.encodingChosen);
    EXPECT_STREQ(documentState.documentName, "shown.txt");

    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_ANSI + int(before.documentEncoding), 0);
    EXPECT_EQ(documentString(), text) << "reloaded as the text it is";
    EXPECT_EQ(viewState.firstLine, 40u);
    EXPECT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(recordValue(ini, "shown.txt", "L"), std::to_string(numberedLines(300).size()));
    EXPECT_EQ(recordValue(ini, "shown.txt", "T"), "0");
    EXPECT_EQ(recordValue(ini, "shown.txt", "P"), std::to_string(position));
    // The settings began with one record, for big.txt, and shown.txt adds one; a third section
    // would be a duplicate.
    EXPECT_EQ(iniValue(ini, "F1-3", "N"), "") << "no second record of the shown document";
}

TEST_F(Open, DeviceNamesAreRefusedWithMessageThree) {
    std::string path = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "shown.txt");
    start("shown.txt");
    const std::string text = documentString();
    // Windows can take such a name for a device even with a folder in front, so an open may
    // succeed where no file exists. That is why the text, name and path of the shown document are
    // all compared.
    for (const char* device : {"NUL", "COM1", "AUX"}) {
        MessageWatcher watcher;
        dropFile(folder.file(device), 50);
        pumpMessages(100);
        EXPECT_EQ(watcher.texts().size(), 1u) << device;
        EXPECT_EQ(documentString(), text) << device;
        EXPECT_EQ(title(), "Tevrano - shown.txt") << device;
        EXPECT_STREQ(documentState.documentName, "shown.txt") << device;
        EXPECT_EQ(std::string(appState.currentPath), path) << device;
    }
    EXPECT_EQ(recentFiles.count, 1u);
    EXPECT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(iniValue(ini, "F1-1", "N"), "shown.txt");
    EXPECT_EQ(iniValue(ini, "F1-2", "N"), "") << "no record of a device";
    EXPECT_EQ(iniValue(ini, "L10-1", "PN"), "1");
}

// A path that does not fit currentPath is refused, even when the path cut to 255 characters names a
// file that exists: the command line's, complete or relative, and a recent entry's.
TEST_F(Open, PathsTooLongAreRefusedNotCut) {
    // Fills the path up to exactly 255 characters: a folder path of 40 leaves 1 for the backslash
    // and 214 for the letters.
    const std::string cut = folder.path + "\\" + std::string(255 - folder.path.size() - 1, 'a');
    ASSERT_EQ(cut.size(), 255u);
    writeFile(cut, "the file the cut path names");
    // Five characters more, 260 in all, and its first 255 name the file just written. An open that
    // cut the path would succeed and show that file.
    const std::string whole = cut + "b.txt";
    // The relative name lacks the folder and its backslash, so it becomes too long only once the
    // two are joined. The complete path is too long from the start.
    const std::string lines[] = {whole.substr(folder.path.size() + 1), "\"" + whole + "\""};
    for (const std::string& line : lines) {
        MessageWatcher watcher;
        start(line);
        pumpMessages(100);
        ASSERT_EQ(watcher.texts().size(), 1u) << line;
        EXPECT_NE(watcher.texts()[0].find(whole), std::string::npos) << "the message names the whole path";
        EXPECT_EQ(documentText.textLength, kBannerLength) << "the banner stays";
        EXPECT_EQ(appState.currentPath[0], 0);
        EXPECT_EQ(closeMainWindow(), 0);
    }
    DeleteFileA(folder.file("tevrano.ini").c_str());
    // 255 + 1 + 30 + 4 = 290 characters, again with the existing file as its first 255.
    const std::string slot = cut + "\\" + std::string(30, 'r') + ".txt";
    writeFile(folder.file("tevrano.ini"),
              "[H]\r\nCP=1\r\n\r\n[P1]\r\nAO=1\r\n\r\n[L10-1]\r\nPN=1\r\nP1=" + slot);
    MessageWatcher watcher;
    start();
    pumpMessages(100);
    // The refused entry is still read into the list; only its opening fails.
    ASSERT_EQ(recentFiles.count, 1u);
    ASSERT_EQ(watcher.texts().size(), 1u) << "the last file, opened at start";
    EXPECT_NE(watcher.texts()[0].find(slot), std::string::npos);
    EXPECT_EQ(documentText.textLength, kBannerLength);
    EXPECT_EQ(appState.currentPath[0], 0);
}

// Takes a file away and brings it back unchanged, so a reload in between fails and one afterwards
// finds the same bytes.
void moveFile(const TempFolder& folder, const char* from, const char* to) {
    ASSERT_TRUE(MoveFileA(folder.file(from).c_str(), folder.file(to).c_str())) << from;
}

// Dialog 580: Cancel, and OK on the format in force, reload nothing (the file is gone meanwhile, so a
// reload would say so); another format reloads, and the view comes back to the stored position.
TEST_F(Open, SelectFormatReloadsOnlyForAnotherFormat) {
    std::string words;
    // One paragraph without a line end, so all the line breaks come from wrapping to the window's
    // width.
    for (int i = 0; i < 3000; ++i) words += "слово" + std::to_string(i) + " ";
    writeFile(folder.file("words.txt"), words);
    start("words.txt");
    setViewClientSize(500, 300);
    ASSERT_GT(viewState.lineCount, 100u);
    const uint32_t position = lineStart(viewState.lineTable, 60) + 3;
    viewState.topLineOffset = position;
    // Captures nothing, so it can be passed as a plain callback; the format comes through the
    // context pointer, and the variable behind it must outlive the driver. A negative format means
    // Cancel.
    auto choose = [](HWND dialog, void* context) {
        int format = *static_cast<const int*>(context);
        if (format >= 0) SendDlgItemMessageA(dialog, IDC_FORMAT_LIST, LB_SETCURSEL, WPARAM(format), 0);
        PostMessageA(dialog, WM_COMMAND, format >= 0 ? IDOK : IDCANCEL, 0);
    };
    moveFile(folder, "words.txt", "moved.txt");
    for (int format : {-1, int(TXT)}) {
        MessageWatcher watcher;
        DialogDriver driver("Format selection", choose, &format);
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SELECT_FORMAT, 0);
        pumpMessages(100);
        EXPECT_TRUE(driver.found()) << format;
        EXPECT_EQ(watcher.texts().size(), 0u) << "no reload for " << format;
        EXPECT_EQ(documentState.documentFormat, TXT);
    }
    moveFile(folder, "moved.txt", "words.txt");
    int html = HTML;
    DialogDriver driver("Format selection", choose, &html);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SELECT_FORMAT, 0);
    EXPECT_TRUE(driver.found());
    EXPECT_EQ(documentString().rfind("    слово0 слово1", 0), 0u) << "reloaded as HTML";
    ASSERT_GT(viewState.lineCount, 100u);
    EXPECT_EQ(viewState.firstLine, lineForOffset(viewState.lineTable, position));
    EXPECT_GT(viewState.firstLine, 50u);
    EXPECT_EQ(viewState.firstLineY, viewState.marginTop);
}

// The encoding chosen stays chosen when its reload fails: the next reload takes it instead of a guess.
TEST_F(Open, AnEncodingChosenStaysChosenWhenItsReloadFails) {
    std::string path = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "doc.txt");
    start("doc.txt");
    ASSERT_EQ(documentState.documentEncoding, ANSI);
    moveFile(folder, "doc.txt", "gone.txt");
    {
        MessageWatcher watcher;
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_KOI8R, 0);
        pumpMessages(100);
        EXPECT_EQ(watcher.texts().size(), 1u);
    }
    EXPECT_TRUE(documentState.encodingChosen);
    EXPECT_EQ(documentState.documentEncoding, KOI8R);
    EXPECT_EQ(checkedEncoding(), KOI8R);
    moveFile(folder, "gone.txt", "doc.txt");
    // Another format forces a reload. The same file was detected as ANSI at the start, so KOI8R
    // afterwards cannot come from a new guess.
    DialogDriver driver("Format selection", chooseHtml);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SELECT_FORMAT, 0);
    EXPECT_TRUE(driver.found());
    EXPECT_EQ(documentState.documentEncoding, KOI8R) << "taken, not guessed";
}

}  // namespace

namespace {

// Works without the fixture, so it owns its folder and has to close the window itself at the end.
TEST(OpenOptions, AutostartTogglesAutoscrollOnEveryOpen) {
    TempFolder folder;
    std::string text;
    // Four hundred lines are far more than a view 300 pixels high can show, which leaves
    // autoscroll something to scroll.
    for (int i = 0; i < 400; ++i) text += "Строка номер " + std::to_string(i) + " длинного документа\r\n";
    writeFile(folder.file("one.txt"), text);
    writeFile(folder.file("two.txt"), text + "x");
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    setViewClientSize(500, 300);
    options.autoStart = 1;
    lstrcpyA(appState.currentPath, folder.file("one.txt").c_str());
    openDocument(OpenOrigin::CommandLine);
    pumpMessages(50);
    EXPECT_TRUE(viewState.autoscrollOn) << "started by the open";
    // Autoscroll is still running from the first open, so the same call with the same option now
    // turns it off.
    lstrcpyA(appState.currentPath, folder.file("two.txt").c_str());
    openDocument(OpenOrigin::CommandLine);
    pumpMessages(50);
    EXPECT_FALSE(viewState.autoscrollOn) << "an open while it runs stops it";
    EXPECT_EQ(closeMainWindow(), 0);
}

}  // namespace
