// Zipped documents and EPUB books in the real program: every way in, the title and the record of the
// archive, the reloads, and archives that must end in message 3 with the shown document kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <string>

#include "../zip_writer.h"
#include "base/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

// A test puts its files into the folder first and then calls start(), because the command line may
// name one of them. TearDown closes the window and expects exit code 0; the folder is a member, so
// it is still there while the program writes its settings at close.
struct Archive : ::testing::Test {
    TempFolder folder;
    void start(const std::string& commandLine = "") {
        ASSERT_NE(startMainWindow(folder.path, commandLine), nullptr);
        setViewClientSize(800, 600);
    }
    void TearDown() override { EXPECT_EQ(closeMainWindow(), 0); }
};

std::string title() { return windowText(appState.mainWindow); }
std::string documentString() { return documentBytes(); }

// Copies the lines out of the view, because the next document opened replaces them. Two documents
// are compared at the same client size, which start() sets.
std::vector<std::string> shownLines() {
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < viewState.lineCount; ++i) lines.push_back(shownLine(i));
    return lines;
}

uint64_t sizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    // The size comes in two 32-bit halves. The high one is widened before the shift, or its bits
    // would be lost: high 1 and low 5 give 4294967301.
    return uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

TEST_F(Archive, ZippedFb2ShowsTheLinesOfTheFb2WithTheArchivesTitleAndRecord) {
    std::string plain = copyCorpusFile("fb2/fbsample.fb2", folder, "fbsample.fb2");
    std::string zipped = copyCorpusFile("zip/fbsample.fb2.zip", folder, "fbsample.fb2.zip");
    start();
    dropFile(plain, 50);
    std::vector<std::string> expected = shownLines();
    // Without a lower bound, two documents that both failed to load would have equal lines and
    // pass the comparison below.
    ASSERT_GT(expected.size(), 100u);
    dropFile(zipped, 50);
    EXPECT_EQ(title(), "Tevrano - fbsample.fb2.zip");
    EXPECT_EQ(documentState.documentFormat, FB2);
    EXPECT_EQ(documentState.documentEncoding, UTF8);
    // The size kept for the document is that of the archive on disk, not of the text inside it.
    // The record in the settings file uses the same number in its L key.
    EXPECT_EQ(documentState.fileSize, sizeOf(zipped));
    EXPECT_TRUE(shownLines() == expected) << "the same lines as the document unzipped";

    // The reading position (as a Wave line step leaves it) is kept in the archive's record and comes
    // back with it.
    uint32_t offset = lineStart(viewState.lineTable, 40);
    // Only the offset is set here. Opening the other document then makes the program write the
    // record of the one it leaves, and the settings file is read straight after that.
    viewState.topLineOffset = offset;
    dropFile(plain, 50);
    std::string ini = readFile(folder.file("tevrano.ini"));
    // The three keys are looked for as one string, so they must stand next to each other in this
    // order. An archive of 12345 bytes left at offset 678 gives L=12345 and then P=678.
    std::string record =
        "N=fbsample.fb2.zip\r\nL=" + std::to_string(sizeOf(zipped)) + "\r\nP=" + std::to_string(offset);
    EXPECT_NE(ini.find(record), std::string::npos) << ini;
    dropFile(zipped, 50);
    EXPECT_EQ(viewState.topLineOffset, offset);
    EXPECT_EQ(viewState.firstLine, 40u);
    EXPECT_EQ(std::string(recentFiles.slots[0]), zipped);
}

TEST_F(Archive, CommandLineAndRecentListOpenArchives) {
    std::string zipped = copyCorpusFile("zip/vimtutor.ru.cp1251.zip", folder, "tutor.zip");
    std::string book = copyCorpusFile("epub/hefty-water.epub", folder, "water.epub");
    // The command line names the archive without a folder. The current path is later compared with
    // the full one.
    start("tutor.zip");
    EXPECT_EQ(title(), "Tevrano - tutor.zip");
    EXPECT_EQ(documentState.documentEncoding, ANSI);
    EXPECT_NE(documentString().find("очень мощный редактор"), std::string::npos);
    dropFile(book, 50);
    EXPECT_EQ(title(), "Tevrano - water.epub");
    ASSERT_EQ(recentFiles.count, 2u);
    // The book was opened last and holds entry 0, so the archive opened before it is entry 1.
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_RECENT_FIRST + 1, 0);
    EXPECT_EQ(title(), "Tevrano - tutor.zip");
    EXPECT_EQ(std::string(appState.currentPath), zipped);

    // The encoding commands reload from inside the archive.
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_KOI8R, 0);
    // Read as KOI8-R, the document's bytes give other letters and the phrase is gone. Going back
    // to ANSI must restore it, which works only if each reload starts from the bytes in the
    // archive and not from the text on screen.
    EXPECT_EQ(documentString().find("очень мощный редактор"), std::string::npos);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_ANSI, 0);
    EXPECT_NE(documentString().find("очень мощный редактор"), std::string::npos);
}

// A zipped RTF document is read as RTF from the archive's memory, not from the file: the same text as
// the document unzipped.
TEST_F(Archive, ZippedRtfGivesTheTextOfTheDocumentUnzipped) {
    writeFile(folder.file("dame.zip"),
              makeZip({{"la_dame.rtf", readFile(corpusPath("rtf/la_dame.rtf"))}}).bytes);
    start();
    dropFile(copyCorpusFile("rtf/la_dame.rtf", folder, "la_dame.rtf"), 50);
    std::string plain = documentString();
    dropFile(folder.file("dame.zip"), 50);
    EXPECT_EQ(documentState.documentFormat, RTF);
    // A control word in the text would mean that the RTF source was shown as it stands.
    EXPECT_EQ(documentString().find("\\rtf"), std::string::npos);
    EXPECT_TRUE(documentString() == plain);
}

// The threads of this process.
int threadCount() {
    // A thread snapshot covers the whole system whatever process is named, hence the comparison
    // with this process's identifier in the loop.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    // The -1 fails the check for more than 0 threads in the test, so two failed snapshots cannot
    // pass as equal counts.
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry = {};
    // Thread32First fails unless the structure's size is filled in first.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

TEST_F(Archive, EpubOpensWithItsChaptersInOrder) {
    std::string book = copyCorpusFile("epub/moby-dick.epub", folder, "moby-dick.epub");
    start();
    // The threads that inflate a book's documents end with its load: a second open of the book leaves
    // as many threads and handles as the first one did.
    dropFile(book, 50);
    // The counts are taken after the first opening, so threads and handles that are made once and
    // then kept do not look like a leak. The snapshot's own handle is closed again before the
    // handles are counted.
    int threads = threadCount();
    DWORD handles = 0, handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    dropFile(book, 50);
    EXPECT_GT(threads, 0);
    EXPECT_EQ(threadCount(), threads);
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    EXPECT_EQ(handlesAfter, handles);
    EXPECT_EQ(title(), "Tevrano - moby-dick.epub");
    EXPECT_EQ(documentState.documentFormat, HTML);
    EXPECT_EQ(documentState.documentEncoding, UTF8);
    // The title page is a picture: its empty lines and the brief contents come first.
    std::vector<std::string> lines = shownLines();
    // Passes over lines that are empty or hold only spaces; for both, find_first_not_of finds
    // nothing.
    size_t first = 0;
    while (first < lines.size() && lines[first].find_first_not_of(' ') == std::string::npos) ++first;
    ASSERT_LT(first, lines.size());
    EXPECT_EQ(lines[first], "    Brief Contents");
    std::string text = documentString();
    // The search for chapters starts behind this phrase, so that chapter titles listed in the
    // contents before it are not taken for the chapters themselves.
    size_t at = text.find("Original Transcriber");
    ASSERT_NE(at, std::string::npos);
    for (int chapter = 1; chapter <= 135; ++chapter) {
        // Each search begins where the last one ended, so a chapter out of order is not found. The
        // line break and indent tie the match to the start of a line, and the full stop keeps
        // "Chapter 1." from matching "Chapter 10.".
        size_t next = text.find("\r\n    Chapter " + std::to_string(chapter) + ".", at);
        ASSERT_NE(next, std::string::npos) << chapter;
        at = next;
    }
}

// The open dialog's type list, read, then the books entry chosen and a file named.
struct OpenDialogVisit {
    // The path is set by the test before the dialog opens; the filters are filled in by
    // chooseBooks and checked once the dialog has closed.
    std::string path;
    std::vector<std::string> filters;
};

void chooseBooks(HWND dialog, void* context) {
    auto* visit = static_cast<OpenDialogVisit*>(context);
    HWND types = nullptr;
    // The dialog window can exist before its controls do, so the type list is asked for up to 100
    // times with 20 ms between, about two seconds.
    for (int i = 0; i < 100 && !types; ++i, Sleep(20)) types = GetDlgItem(dialog, 0x470);  // cmb1
    ASSERT_NE(types, nullptr);
    LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char item[128] = {};
        SendMessageA(types, CB_GETLBTEXT, WPARAM(i), LPARAM(item));
        visit->filters.push_back(item);
    }
    LRESULT books = SendMessageA(types, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Books"));
    SendMessageA(types, CB_SETCURSEL, WPARAM(books), 0);
    // CB_SETCURSEL changes the selection without telling the parent. The two notifications a
    // user's choice would cause are sent by hand, or the dialog would keep the old filter.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), LPARAM(types));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK), LPARAM(types));
    // The file name field is an edit box or a combo box, as the system draws the dialog.
    if (!SetDlgItemTextA(dialog, 0x47C, visit->path.c_str()))
        SetDlgItemTextA(dialog, 0x480, visit->path.c_str());
    // Posted so that this function returns before the dialog starts to close.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Archive, TheOpenDialogHasABooksEntryThatDetectsTheFormat) {
    OpenDialogVisit visit;
    visit.path = copyCorpusFile("zip/fbsample.fb2.zip", folder, "fbsample.fb2.zip");
    start();
    {
        // The driver must exist before the command is sent, because SendMessage returns only after
        // the modal dialog has ended. The inner block ends the driver while the visit it writes to
        // is still alive.
        DialogDriver driver("Открыть", chooseBooks, &visit);
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
        EXPECT_TRUE(driver.found());
    }
    const std::vector<std::string> expected = {
        "Any files", "RTF files", "HTML files", "Fiction Book 2 files", "Text files", "Books"};
    // The system may show the custom filter's entry before the list's own.
    ASSERT_GE(visit.filters.size(), expected.size());
    // Only the last six entries are compared. With a custom entry in front there are seven, and
    // the comparison starts at index 1.
    EXPECT_TRUE(std::vector<std::string>(visit.filters.end() - 6, visit.filters.end()) == expected);
    // The filter index counts from 1, and the custom entry is not part of that count, so the sixth
    // listed filter is 6 either way.
    EXPECT_EQ(documentState.filterIndex, 6u);
    EXPECT_EQ(title(), "Tevrano - fbsample.fb2.zip");
    EXPECT_EQ(documentState.documentFormat, FB2) << "detected, not fixed by the filter";
    EXPECT_FALSE(documentState.formatFixed);
}

void chooseTxt(HWND dialog, void*) {
    // The format's value serves as the row number, so the rows of the list must stand in the order
    // of the format values.
    SendDlgItemMessageA(dialog, IDC_FORMAT_LIST, LB_SETCURSEL, TXT, 0);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Archive, PlainTextChosenForABookShowsItsDocumentsMarkup) {
    copyCorpusFile("epub/hefty-water.epub", folder, "water.epub");
    start("water.epub");
    ASSERT_EQ(documentState.documentFormat, HTML);
    EXPECT_EQ(documentString().find("<body"), std::string::npos);
    {
        DialogDriver driver("Format selection", chooseTxt);
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SELECT_FORMAT, 0);
        EXPECT_TRUE(driver.found());
    }
    EXPECT_EQ(documentState.documentFormat, TXT);
    EXPECT_EQ(documentState.documentEncoding, UTF8);
    EXPECT_NE(documentString().find("<body"), std::string::npos);
}

TEST_F(Archive, BadArchivesShowMessageThreeAndKeepTheDocument) {
    std::string shown = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "shown.txt");
    start("shown.txt");
    std::string text = documentString();
    uint32_t lines = viewState.lineCount;

    // 1.5 GiB of one word in a 2 MB archive, honest about its size and lying about it.
    Bomb bomb = makeBomb("the ", 1536);
    // A raw member carries its declared size apart from its data. The same compressed stream is
    // written twice, first with the true size and then with 100000, and only the second archive
    // contradicts itself.
    ZipRawMember member;
    member.name = "bomb.txt";
    member.data = bomb.stream;
    member.crc = bomb.crc;
    member.size = uint32_t(bomb.size);
    writeFile(folder.file("bomb.zip"), makeRawZip({member}).bytes);
    member.size = 100000;
    writeFile(folder.file("lying-bomb.zip"), makeRawZip({member}).bytes);
    std::string archive = readFile(corpusPath("zip/fbsample.fb2.zip"));
    // A ZIP file keeps its central directory at the end, so the first half of the archive has lost
    // it.
    writeFile(folder.file("truncated.fb2.zip"), archive.substr(0, archive.size() / 2));
    ZipImage image = makeZip({{"book.txt", std::string(20000, 'x')}});
    // The checksum stands at offset 14 of the local header and at 16 of the central one. Both get
    // the same wrong value, so the headers agree with each other and only the unpacked data shows
    // the error.
    zipSet32(image.bytes, image.localOffsets[0] + 14, 1);
    zipSet32(image.bytes, image.centralOffsets[0] + 16, 1);
    writeFile(folder.file("crc.zip"), image.bytes);
    // The archive itself is well formed, but it holds nothing except the type mark, so there is no
    // chapter to show.
    writeFile(folder.file("empty-book.epub"), makeZip({{"mimetype", "application/epub+zip", false}}).bytes);

    for (const char* name :
         {"bomb.zip", "lying-bomb.zip", "truncated.fb2.zip", "crc.zip", "empty-book.epub"}) {
        // A new watcher for each archive, so the one message expected below belongs to this file
        // and not to the one before.
        MessageWatcher watcher;
        DWORD began = GetTickCount();
        dropFile(folder.file(name), 50);
        pumpMessages(100);
        // The limit covers the loading, the message and the 100 ms of pumping. The unsigned
        // difference stays right even when the tick count wraps between the two readings.
        EXPECT_LT(GetTickCount() - began, 10000u) << name;
        ASSERT_EQ(watcher.texts().size(), 1u) << name;
        EXPECT_EQ(title(), "Tevrano - shown.txt") << name;
        EXPECT_EQ(documentString(), text) << name;
        EXPECT_EQ(viewState.lineCount, lines) << name;
        EXPECT_EQ(std::string(appState.currentPath), shown) << name;
    }
    EXPECT_TRUE(answers(appState.mainWindow));
}

}  // namespace
