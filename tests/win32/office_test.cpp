// Office documents, FictionBook 3 books, Markdown and gzip files in the real program: each opens from
// the command line, a drop and the open dialog's books entry with its title and text, Select format
// lists the formats, a reopen returns to the stored line, and damaged files end in message 3 (a zip
// bomb in message 7) with the shown document kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "../zip_writer.h"
#include "app/messages_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "base/app_state_win.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

// Every test gets a fresh temporary folder and ends with the main window being closed, and
// TearDown expects that close to return 0. So a test has to finish with a window open, and one
// that closes it midway has to call start again. The assertion in start leaves only start when it
// fails, not the test that called it.
struct Office : ::testing::Test {
    TempFolder folder;
    void start(const std::string& commandLine = "") {
        ASSERT_NE(startMainWindow(folder.path, commandLine), nullptr);
        setViewClientSize(800, 600);
    }
    void TearDown() override { EXPECT_EQ(closeMainWindow(), 0); }
};

std::string title() { return windowText(appState.mainWindow); }
std::string documentString() { return documentBytes(); }

// The entity has to come out as a plain ampersand: the format table looks for "Text & more" in the
// opened book.
const char kFb3Body[] =
    "<section><title><p>\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0</p></title><p>Text &amp; more</p></section>";

// A FictionBook 3 book as its packages are laid out: the relations name the description, whose own
// relations name the body.
std::string fb3Book(const char* bodyTarget = "body.xml", const std::string& body = kFb3Body) {
    // The body part is always stored as fb3/body.xml, whatever bodyTarget says, and the target is
    // read relative to fb3/. The default "body.xml" therefore finds it, while "none.xml" gives an
    // intact archive whose relation leads to no member. Both arguments go in without escaping, so
    // body must already be well-formed markup.
    return makeZip(
               {{"[Content_Types].xml", "<Types/>"},
                {"_rels/.rels", "<Relationships><Relationship Id=\"r0\" Type=\"http://www.fictionbook.org/"
                                "FictionBook3/relationships/Book\" Target=\"fb3/description.xml\"/>"
                                "</Relationships>"},
                {"fb3/description.xml", "<fb3-description/>"},
                {"fb3/_rels/description.xml.rels",
                 "<Relationships><Relationship Id=\"r1\" Type=\"http://www.fictionbook.org/FictionBook3/"
                 "relationships/body\" Target=\"" +
                     std::string(bodyTarget) + "\"/></Relationships>"},
                {"fb3/body.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><fb3-body>" + body + "</fb3-body>"}})
        .bytes;
}

// One document to open and what must be seen afterwards. The name is also what the window title
// must end with.
struct Format {
    const char* corpus;  // null: the FB3 book made here
    const char* name;
    uint8_t format;
    const char* phrase;  // shown in Windows-1251
};

// The gzip entry expects FB2, the format of the file packed inside, since the compression is not a
// format of its own.
const Format kFormats[] = {
    {"docx/pandoc_debian-faq-ru_basic-defs.docx", "faq.docx", DOCX, "Определения и краткий обзор"},
    {"odt/pandoc_fbsample.odt", "sample.odt", ODT, "Название стиха"},
    {nullptr, "book.fb3", FB3, "Text & more"},
    {"md/pandoc_debian-faq-ru_basic-defs.md", "faq.md", MD, "О чём данные ЧаВо?"},
    {"gz/fbsample.fb2.gz", "sample.fb2.gz", FB2, "ментально дискредитирует"},
};

// Puts the document into the folder under its table name and returns the full path, which the
// drops and the open dialog need; the command line uses the bare name.
std::string place(const Format& f, const TempFolder& folder) {
    if (f.corpus) return copyCorpusFile(f.corpus, folder, f.name);
    writeFile(folder.file(f.name), fb3Book());
    return folder.file(f.name);
}

// The argument how only labels a failure with the way the file was opened.
void expectShown(const Format& f, const char* how) {
    EXPECT_EQ(title(), std::string("Tevrano - ") + f.name) << how;
    EXPECT_EQ(documentState.documentFormat, f.format) << f.name << " " << how;
    EXPECT_NE(documentString().find(f.phrase), std::string::npos) << f.name << " " << how;
    EXPECT_GT(viewState.lineCount, 2u) << f.name << " " << how;
}

// Runs as the DialogDriver callback, with context pointing to the path to open.
void chooseBooks(HWND dialog, void* context) {
    const auto* path = static_cast<const std::string*>(context);
    HWND types = nullptr;
    // The dialog can be found before its controls exist, so this tries up to 100 times, 20 ms
    // apart, about two seconds in all.
    for (int i = 0; i < 100 && !types; ++i, Sleep(20)) types = GetDlgItem(dialog, 0x470);  // cmb1
    ASSERT_NE(types, nullptr);
    LRESULT books = SendMessageA(types, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Books"));
    SendMessageA(types, CB_SETCURSEL, WPARAM(books), 0);
    // CB_SETCURSEL does not notify the parent, so the messages a user's choice would cause are
    // sent by hand; without them the dialog would not learn of the new filter.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), LPARAM(types));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK), LPARAM(types));
    // The file name control has one of two identifiers depending on the dialog; SetDlgItemTextA
    // returns zero when the first is absent, and the second is then used.
    if (!SetDlgItemTextA(dialog, 0x47C, path->c_str())) SetDlgItemTextA(dialog, 0x480, path->c_str());
    // Posted rather than sent, so the callback does not wait while the dialog handles OK.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Office, EachFormatOpensFromTheCommandLineADropAndTheDialog) {
    std::vector<std::string> paths;
    // All files are placed before the first open, because the dialog loop also drops each file's
    // neighbour.
    for (const Format& f : kFormats) paths.push_back(place(f, folder));
    for (const Format& f : kFormats) {
        start(f.name);
        expectShown(f, "command line");
        EXPECT_EQ(closeMainWindow(), 0);
    }
    // The loop above closed its last window; this one serves the drops and the dialog and is left
    // for TearDown.
    start();
    for (size_t i = 0; i < paths.size(); ++i) {
        dropFile(paths[i], 50);
        expectShown(kFormats[i], "drop");
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        // A document shown before, so that each open has another to replace.
        dropFile(paths[(i + 1) % paths.size()], 50);
        // The driver must exist before the command is sent, because SendMessage does not return
        // until the modal dialog has closed.
        DialogDriver driver("Открыть", chooseBooks, &paths[i]);
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
        EXPECT_TRUE(driver.found());
        expectShown(kFormats[i], "dialog");
    }
}

TEST_F(Office, AReopenReturnsToTheStoredLine) {
    std::string chapters;
    // Forty chapters of a title and a paragraph make 80 paragraphs, enough for the check below
    // that wants more than 60 lines.
    for (int i = 1; i <= 40; ++i) {
        chapters += "<section><title><p>Chapter " + std::to_string(i) + "</p></title><p>Its text, " +
                    std::to_string(i) + ".</p></section>";
    }
    writeFile(folder.file("long.fb3"), fb3Book("body.xml", chapters));
    const struct {
        std::string path;
        uint8_t format;
    } files[] = {
        {copyCorpusFile("docx/pandoc_fbsample.docx", folder, "sample.docx"), DOCX},
        {copyCorpusFile("odt/pandoc_fbsample.odt", folder, "sample.odt"), ODT},
        {folder.file("long.fb3"), FB3},
        {copyCorpusFile("md/pandoc-README.md", folder, "README.md"), MD},
        {copyCorpusFile("gz/fbsample.fb2.gz", folder, "sample.fb2.gz"), FB2},
    };
    start();
    const size_t count = sizeof files / sizeof files[0];
    for (size_t i = 0; i < count; ++i) {
        const std::string& path = files[i].path;
        dropFile(path, 50);
        ASSERT_GT(viewState.lineCount, 60u) << path;
        uint32_t offset = lineStart(viewState.lineTable, 30);
        // The position is set directly, without scrolling. Opening the next file then makes the
        // program store it, so the ini file is read only after that drop. The last file is
        // followed by the first: (4 + 1) % 5 = 0.
        viewState.topLineOffset = offset;
        dropFile(files[(i + 1) % count].path, 50);
        std::string ini = readFile(folder.file("tevrano.ini"));
        // The record keeps the format's own number and the text's UTF-8.
        std::string format = "T=" + std::to_string(files[i].format);
        // The three keys must stand on consecutive lines in this order, so a key written between
        // them fails the test. The section is not checked.
        EXPECT_NE(ini.find("P=" + std::to_string(offset) + "\r\n" + format + "\r\nC=3"), std::string::npos)
            << path << "\n"
            << ini;
        dropFile(path, 50);
        EXPECT_EQ(viewState.topLineOffset, offset) << path;
        EXPECT_EQ(viewState.firstLine, 30u) << path;
        EXPECT_EQ(documentState.documentFormat, files[i].format) << path;
    }
}

void chooseFormat(HWND dialog, void* context) {
    auto* items = static_cast<std::vector<std::string>*>(context);
    HWND list = GetDlgItem(dialog, IDC_FORMAT_LIST);
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // LB_GETTEXT takes no buffer size, so the array has to hold the longest entry and its
        // null; the longest name expected below has 23 characters.
        char text[64] = {};
        SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        items->push_back(text);
    }
    // The format constant is used as the list index, so the entry at that index has to be the TXT
    // one.
    SendMessageA(list, LB_SETCURSEL, TXT, 0);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Office, SelectFormatListsTheFormatsAndReadsTheMainPartAsChosen) {
    copyCorpusFile("docx/pandoc_pandoc-README.docx", folder, "readme.docx");
    start("readme.docx");
    ASSERT_EQ(documentState.documentFormat, DOCX);
    std::vector<std::string> items;
    {
        DialogDriver driver("Format selection", chooseFormat, &items);
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SELECT_FORMAT, 0);
        EXPECT_TRUE(driver.found());
    }
    const std::vector<std::string> expected = {"TXT",
                                               "HTML",
                                               "Rich Text Format (RTF)",
                                               "FictionBook 2 (FB2)",
                                               "Word document (DOCX)",
                                               "OpenDocument text (ODT)",
                                               "FictionBook 3 (FB3)",
                                               "Markdown (MD)"};
    EXPECT_TRUE(items == expected);
    EXPECT_EQ(documentState.documentFormat, TXT);
    // Finding the tag itself shows that the XML was neither interpreted nor stripped, and that the
    // archive was still unpacked.
    EXPECT_NE(documentString().find("<w:document"), std::string::npos) << "the main part as plain text";
}

TEST_F(Office, DamagedFilesShowMessageThreeAndKeepTheDocument) {
    std::string shown = copyCorpusFile("txt/mc.hint.ru.cp1251.crlf.txt", folder, "shown.txt");
    start("shown.txt");
    // The text and line count are taken once; since every failed open must leave them alone, they
    // hold for all the cases.
    std::string text = documentString();
    uint32_t lines = viewState.lineCount;

    std::string docx = readFile(corpusPath("docx/pandoc_fbsample.docx"));
    // A zip keeps its central directory at the end, so the first half has none.
    writeFile(folder.file("truncated.docx"), docx.substr(0, docx.size() / 2));
    std::string odt = readFile(corpusPath("odt/pandoc_fbsample.odt"));
    // The closing record of a zip without a comment is 22 bytes, so cutting 40 also reaches into
    // the directory before it.
    writeFile(folder.file("truncated.odt"), odt.substr(0, odt.size() - 40));
    Bomb bomb = makeBomb("<w:t>", 1536);
    ZipRawMember member;
    member.name = "word/document.xml";
    member.data = bomb.stream;
    // The checksum and size are those of the stream itself, so the refusal comes from the size and
    // not from a mismatch.
    member.crc = bomb.crc;
    member.size = uint32_t(bomb.size);
    writeFile(folder.file("bomb.docx"), makeRawZip({member}).bytes);
    std::string gz = readFile(corpusPath("gz/fbsample.fb2.gz"));
    // A gzip file ends with 8 bytes of checksum and length; cutting 20 also takes 12 bytes of what
    // precedes them.
    writeFile(folder.file("truncated.fb2.gz"), gz.substr(0, gz.size() - 20));
    writeFile(folder.file("lost-body.fb3"), fb3Book("none.xml"));

    // Message 3, or message 7 for a document part beyond the member's limit (a zip bomb), as for any
    // archive.
    const struct {
        const char* name;
        UINT message;
    } cases[] = {{"truncated.docx", kMessageCannotOpen},
                 {"truncated.odt", kMessageCannotOpen},
                 {"bomb.docx", kMessageTooLarge},
                 {"truncated.fb2.gz", kMessageCannotOpen},
                 {"lost-body.fb3", kMessageCannotOpen}};
    for (const auto& c : cases) {
        const char* name = c.name;
        // A new watcher for each case, so that the count below covers this file's messages alone.
        MessageWatcher watcher;
        DWORD began = GetTickCount();
        dropFile(folder.file(name), 50);
        pumpMessages(100);
        // Unsigned subtraction keeps the elapsed time right even if the tick count wraps. The
        // limit catches a damaged file that is refused only after long work.
        EXPECT_LT(GetTickCount() - began, 10000u) << name;
        // Has to be an ASSERT, because the first text is read below.
        ASSERT_EQ(watcher.texts().size(), 1u) << name;
        char first[256] = {};
        LoadStringA(GetModuleHandleA(nullptr), IDS_MESSAGE_BASE + c.message, first, sizeof first);
        std::string message = watcher.texts()[0];
        // Only the first line is compared with the resource string; of the rest, just the file
        // name is looked for.
        EXPECT_EQ(message.substr(0, message.find('\n')), std::string(first, std::strcspn(first, "\n")))
            << message;
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_EQ(title(), "Tevrano - shown.txt") << name;
        EXPECT_EQ(documentString(), text) << name;
        EXPECT_EQ(viewState.lineCount, lines) << name;
        EXPECT_EQ(std::string(appState.currentPath), shown) << name;
    }
    EXPECT_TRUE(answers(appState.mainWindow));
}

}  // namespace
