// Finding one's place under Wine: the Find dialog and F3, the message when nothing is found, go to,
// back and forward, and a bookmark kept through a close and a reopen.
#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>

#include "app/find_win.h"
#include "app/navigation_win.h"
#include "app/startup_win.h"
#include "import/document_state_win.h"
#include "import/contents_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "base/app_state_win.h"
#include "view/font_layout_win.h"
#include "view/line_table.h"
#include "view/busy_win.h"
#include "view/match_mark_win.h"
#include "view/position_win.h"
#include "view/reading_note_win.h"
#include "view/view_handles_win.h"
#include "view/view_records_win.h"

namespace {

void command(WPARAM number) { SendMessageA(appState.mainWindow, WM_COMMAND, number, 0); }

uint32_t topLine() { return viewState.firstLine; }

std::wstring positionField() {
    wchar_t text[200] = {};
    GetDlgItemTextW(appState.panelWindow, IDC_PANEL_POSITION, text, 200);
    return text;
}

// The line the reading position (a third of the view down) shows.
uint32_t readingLine() { return viewState.firstLine + viewState.visibleLines / 3; }

// 400 numbered lines in a view of about twelve rows.
struct Numbered : MainWindowTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        viewState.logFont.height = -16;
        applyFont();
        int h = int(viewState.lineHeight);
        setViewClientSize(600, viewState.marginTop + viewState.marginBottom + 12 * h + h / 2);
        installText(numberedLines(400));
        ASSERT_EQ(viewState.lineCount, 400u);
        ASSERT_GE(viewState.visibleLines, 9u);
    }
};

// Where two pictures differ, when they differ by one box of inverted pixels: its edges; else the
// edges of where they differ, marked as not inverted (right of -1).
struct MarkedBox {
    int left, top, right, bottom;
    bool operator==(const MarkedBox& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
std::ostream& operator<<(std::ostream& out, const MarkedBox& b) {
    return out << b.left << "," << b.top << " .. " << b.right << "," << b.bottom;
}
MarkedBox markedBox(const ViewPicture& marked, const ViewPicture& plain) {
    MarkedBox box = {INT_MAX, INT_MAX, -1, -1};
    long differing = 0;
    bool inverted = true;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            uint32_t a = marked.pixel(x, y), b = plain.pixel(x, y);
            if (a == b) continue;
            ++differing;
            inverted = inverted && ((a ^ b) & 0xFFFFFF) == 0xFFFFFF;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    if (!inverted || differing != long(box.right - box.left) * (box.bottom - box.top)) box.right = -1;
    return box;
}

// Types the phrase into the open Find dialog and presses its Find Next button.
void findInDialog(const wchar_t* phrase) {
    HWND dialog = findDialogWindow();
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, edt1, phrase);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
    pumpMessages(20);
}

TEST_F(Numbered, FindPutsTheLineAtTheReadingPositionAndF3GoesOn) {
    command(CMD_FIND);
    ASSERT_TRUE(pumpUntil([] { return findDialogWindow() != nullptr; }, 5000));
    // "номер 25" stands in line 25, then in lines 250 to 259.
    findInDialog(L"НОМЕР 25");
    EXPECT_EQ(readingLine(), 25u);
    EXPECT_EQ(shownLine(25), "Строка номер 25");
    // The match is marked, its characters inverted and nothing else, until the text moves.
    EXPECT_TRUE(matchMarkShown());
    ViewPicture marked = captureView();
    uint32_t matchStart = lineStart(viewState.lineTable, 25) + 7;  // after "Строка "
    dropMatchMark();
    ViewPicture plain = captureView();
    // The line ends its paragraph, so its characters have their natural widths.
    SIZE before = {}, match = {};
    GetTextExtentPoint32W(appState.viewDC, L"Строка ", 7, &before);
    GetTextExtentPoint32W(appState.viewDC, L"номер 25", 8, &match);
    int y = viewState.firstLineY + (25 - int(viewState.firstLine)) * int(viewState.lineHeight);
    MarkedBox expected = {viewState.marginLeft + before.cx, y, viewState.marginLeft + before.cx + match.cx,
                          y + int(viewState.lineHeight)};
    EXPECT_EQ(markedBox(marked, plain), expected);
    // Mirrored, the mark is where the mirror shows the match.
    viewState.prompter.mirrorHorizontal = viewState.prompter.mirrorVertical = 1;
    plain = captureView();
    markMatch(matchStart, 8);
    marked = captureView();
    int width = viewState.clientRect.right, height = viewState.clientRect.bottom;
    EXPECT_EQ(markedBox(marked, plain), (MarkedBox{width - expected.right, height - expected.bottom,
                                                   width - expected.left, height - expected.top}));
    viewState.prompter.mirrorHorizontal = viewState.prompter.mirrorVertical = 0;
    markMatch(matchStart, 8);
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
    UpdateWindow(appState.viewWindow);
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_DOWN, 0);
    UpdateWindow(appState.viewWindow);
    EXPECT_FALSE(matchMarkShown());
    command(CMD_FIND_NEXT);
    EXPECT_EQ(readingLine(), 250u);
    command(CMD_FIND_NEXT);
    EXPECT_EQ(readingLine(), 251u);
    command(CMD_FIND_PREVIOUS);
    EXPECT_EQ(readingLine(), 250u);
    // F3 itself, as the key press reaches the main window.
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_F3, 0);
    EXPECT_EQ(readingLine(), 251u);
    // Past the last match the search goes round to the first.
    for (int i = 0; i < 8; ++i) command(CMD_FIND_NEXT);
    EXPECT_EQ(readingLine(), 259u);
    command(CMD_FIND_NEXT);
    EXPECT_EQ(readingLine(), 25u);
    // Each match was a jump: Back returns to the one before.
    command(CMD_BACK);
    EXPECT_EQ(readingLine(), 259u);
    // A letter typed into the dialog is the dialog's, not the main window's accelerator (A reloads
    // the document as ANSI).
    HWND edit = GetDlgItem(findDialogWindow(), edt1);
    int32_t encoding = documentState.documentEncoding;
    uint32_t shown = viewState.firstLine;
    MSG typed = {edit, WM_KEYDOWN, 'A', 0, GetTickCount(), {}};
    EXPECT_TRUE(takeMessage(typed));
    EXPECT_EQ(documentState.documentEncoding, encoding);
    EXPECT_EQ(viewState.firstLine, shown);
    SendMessageW(findDialogWindow(), WM_CLOSE, 0, 0);
    pumpUntil([] { return findDialogWindow() == nullptr; }, 2000);
}

TEST_F(Numbered, PositionFieldNamesTheChapterInAnyAlphabet) {
    // One chapter from line 200, titled in Greek, which no ANSI code page of ours spells.
    static const char16_t kTitle[] = u"Κεφάλαιο 2";
    Chapters& chapters = viewHandles.chapters;
    releaseChapters(chapters);
    chapters.starts = static_cast<uint32_t*>(malloc(sizeof(uint32_t)));
    chapters.titleAt = static_cast<uint32_t*>(calloc(1, sizeof(uint32_t)));
    chapters.titles = static_cast<char16_t*>(malloc(sizeof kTitle));
    ASSERT_TRUE(chapters.starts && chapters.titleAt && chapters.titles);
    memcpy(chapters.titles, kTitle, sizeof kTitle);
    chapters.starts[0] = lineStart(viewState.lineTable, 200);
    chapters.count = 1;
    for (uint32_t line : {199u, 200u, 250u}) {
        claimBusy();
        viewState.firstLine = line;
        releaseBusy();
        refreshPosition();
        std::wstring field = positionField();
        size_t named = field.find(L"% · Κεφάλαιο 2");
        if (line < 200)
            EXPECT_EQ(named, std::wstring::npos) << narrow(field);
        else
            EXPECT_TRUE(named != std::wstring::npos && named + 14 == field.size()) << line << narrow(field);
    }
    releaseChapters(chapters);
    refreshPosition();
    EXPECT_EQ(positionField().find(L"·"), std::wstring::npos) << narrow(positionField());
}

TEST_F(Numbered, NoMatchTellsTheTextAndKeepsThePosition) {
    uint32_t before = topLine();
    MessageWatcher watcher;
    command(CMD_FIND);
    ASSERT_TRUE(pumpUntil([] { return findDialogWindow() != nullptr; }, 5000));
    findInDialog(L"нет такого");
    ASSERT_TRUE(pumpUntil([&] { return !watcher.texts().empty(); }, 5000));
    EXPECT_NE(watcher.texts()[0].find("нет такого"), std::string::npos) << watcher.texts()[0];
    EXPECT_EQ(topLine(), before);
    SendMessageW(findDialogWindow(), WM_CLOSE, 0, 0);
    pumpUntil([] { return findDialogWindow() == nullptr; }, 2000);
}

TEST_F(Numbered, GoToFiftyGoesToTheMiddleAndAltLeftReturns) {
    ASSERT_EQ(topLine(), 0u);
    withDialog("Go to", CMD_GO_TO, [](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_GOTO_TEXT, L"50");
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    uint32_t offset = lineStart(viewState.lineTable, topLine());
    uint32_t half = documentText.textLength / 2;
    EXPECT_LE(offset, half);
    EXPECT_GT(lineEnd(viewState.lineTable, topLine(), documentText.textLength), half);
    uint32_t middle = topLine();
    // Alt+Left is an accelerator: its command comes with the accelerator number.
    command(CMD_BACK + ACCELERATOR_OFFSET);
    EXPECT_EQ(topLine(), 0u);
    command(CMD_FORWARD);
    EXPECT_EQ(topLine(), middle);
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_BACK, 0);  // Backspace goes back too
    EXPECT_EQ(topLine(), 0u);
    // A line number, and input the dialog refuses (it stays open until Cancel).
    withDialog("Go to", CMD_GO_TO, [](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_GOTO_TEXT, L"300");
        CheckDlgButton(dialog, IDC_GOTO_LINE, BST_CHECKED);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(topLine(), 299u);
    withDialog("Go to", CMD_GO_TO, [](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_GOTO_TEXT, L"150");
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindow(dialog));
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(topLine(), 299u);
    // Home is a jump too.
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(topLine(), 0u);
    command(CMD_BACK);
    EXPECT_EQ(topLine(), 299u);
}

// The search and the way back and forward are the main window's: a window made after another closed
// starts with neither, and the Find dialog goes with the window that opened it.
TEST(Navigation, ANewMainWindowHasNoSearchOrHistoryOfTheLastOne) {
    TempFolder folder;
    ASSERT_NE(startMainWindow(folder.path), nullptr);
    installText(numberedLines(400));
    command(CMD_FIND);
    ASSERT_TRUE(pumpUntil([] { return findDialogWindow() != nullptr; }, 5000));
    findInDialog(L"номер 250");
    uint32_t found = topLine();
    ASSERT_GT(found, 0u);
    command(CMD_BACK);  // the way forward now leads to the match
    ASSERT_EQ(topLine(), 0u);
    HWND dialog = findDialogWindow();
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_FALSE(IsWindow(dialog));

    ASSERT_NE(startMainWindow(folder.path), nullptr);
    installText(numberedLines(400));
    EXPECT_EQ(findDialogWindow(), nullptr);
    uint32_t start = 0, length = 0;
    lastFindMatch(&start, &length);
    EXPECT_EQ(length, 0u);
    command(CMD_FORWARD);
    EXPECT_EQ(topLine(), 0u) << "no way forward in a new window";
    // F3 with nothing searched for in this window opens the Find dialog instead of searching.
    command(CMD_FIND_NEXT);
    EXPECT_TRUE(pumpUntil([] { return findDialogWindow() != nullptr; }, 5000));
    EXPECT_EQ(topLine(), 0u);
    SendMessageW(findDialogWindow(), WM_CLOSE, 0, 0);
    pumpUntil([] { return findDialogWindow() == nullptr; }, 2000);
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST(Navigation, ABookmarkSurvivesACloseAndAReopen) {
    TempFolder folder;
    copyCorpusFile("txt/vimtutor.ru.cp1251.crlf.txt", folder, "tutor.txt");
    ASSERT_NE(startMainWindow(folder.path, "tutor.txt"), nullptr);
    setViewClientSize(600, 300);
    ASSERT_GT(viewState.lineCount, 100u);
    for (int i = 0; i < 5; ++i) SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_NEXT, 0);
    uint32_t marked = lineStart(viewState.lineTable, viewState.firstLine);
    command(CMD_ADD_BOOKMARK + ACCELERATOR_OFFSET);
    ASSERT_EQ(settingsStore.bookmarks.count, 1u);
    EXPECT_EQ(settingsStore.bookmarks.items[0].offset, marked);
    std::string name = settingsStore.bookmarks.items[0].name;
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(iniValue(ini, "F1-1", "BK1"), std::to_string(marked) + "," + name);

    ASSERT_NE(startMainWindow(folder.path, "tutor.txt"), nullptr);
    setViewClientSize(600, 300);
    ASSERT_EQ(settingsStore.bookmarks.count, 1u);
    EXPECT_EQ(settingsStore.bookmarks.items[0].offset, marked);
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_HOME, 0);
    withDialog("Bookmarks", CMD_BOOKMARKS, [](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_BOOKMARK_LIST, LB_GETCOUNT, 0, 0), 1);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(lineStart(viewState.lineTable, viewState.firstLine), marked);
    // Renamed and deleted from the list.
    withDialog("Bookmarks", CMD_BOOKMARKS, [](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_BOOKMARK_NAME, L"Закладка");
        SendMessageW(dialog, WM_COMMAND, IDC_BOOKMARK_RENAME, 0);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_STREQ(settingsStore.bookmarks.items[0].name,
                 "\xD0\x97\xD0\xB0\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xB4\xD0\xBA\xD0\xB0");
    withDialog("Bookmarks", CMD_BOOKMARKS, [](HWND dialog) {
        SendMessageW(dialog, WM_COMMAND, IDC_BOOKMARK_DELETE, 0);
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_BOOKMARK_LIST, LB_GETCOUNT, 0, 0), 0);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(settingsStore.bookmarks.count, 0u);
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_EQ(iniValue(readFile(folder.file("tevrano.ini")), "F1-1", "BK1"), "");
}

}  // namespace

namespace {

TEST(Navigation, ContentsJumpToAChapterAndNameIt) {
    TempFolder folder;
    copyCorpusFile("fb2/fbsample.fb2", folder, "sample.fb2");
    copyCorpusFile("txt/vimtutor.ru.cp1251.crlf.txt", folder, "tutor.txt");
    ASSERT_NE(startMainWindow(folder.path, "sample.fb2"), nullptr);
    setViewClientSize(700, 400);
    ASSERT_EQ(documentContents.shown.count, 20u);
    EXPECT_EQ(positionField(), L"0%") << "the book's first lines come before its first chapter";
    // The fourth entry is the section "Рыба (1.I)" of the third level.
    withDialog("Contents", CMD_CONTENTS + ACCELERATOR_OFFSET, [](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_CONTENTS_LIST);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 20);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);  // the reading position is in the first
        wchar_t line[128] = {};
        SendMessageW(list, LB_GETTEXT, 3, LPARAM(line));
        EXPECT_EQ(std::wstring(line), L"        Рыба (1.I)");
        SendMessageW(list, LB_SETCURSEL, 3, 0);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_NE(shownLine(viewState.firstLine).find("Рыба (1.I)"), std::string::npos)
        << shownLine(viewState.firstLine);
    // The position field names the chapter beside the percentage, also at once after an open that
    // comes back to it.
    auto fieldNamesFish = [] {
        std::wstring field = positionField();
        size_t named = field.find(L"% · Рыба (1.I)");
        return named != std::wstring::npos && named + 14 == field.size();
    };
    EXPECT_TRUE(fieldNamesFish()) << narrow(positionField());
    // The chapter is named where the reader asks where he is, with the time left.
    wchar_t note[320];
    readingNote(true, note, 320);
    std::wstring text = note;
    EXPECT_EQ(text.find(L"Рыба (1.I) · "), 0u) << narrow(text);
    EXPECT_EQ(text.find(L"сл./мин"), std::wstring::npos) << "words per minute are the speed's line's";
    EXPECT_NE(text.find(L"до конца главы"), std::wstring::npos);
    EXPECT_NE(text.find(L"до конца текста"), std::wstring::npos);
    // A bookmark here is named by the chapter and the line's first words.
    command(CMD_ADD_BOOKMARK);
    ASSERT_EQ(settingsStore.bookmarks.count, 1u);
    wchar_t name[kBookmarkNameSize];
    MultiByteToWideChar(CP_UTF8, 0, settingsStore.bookmarks.items[0].name, -1, name, kBookmarkNameSize);
    EXPECT_EQ(std::wstring(name), L"Рыба (1.I) — Рыба (1.I)") << narrow(name);
    // Back returns to the start, and the field follows.
    command(CMD_BACK);
    EXPECT_EQ(viewState.firstLine, 0u);
    EXPECT_EQ(positionField(), L"0%");
    // Back to the fish through another document that has no contents.
    command(CMD_FORWARD);
    uint32_t fish = viewState.firstLine;
    dropFile(folder.file("tutor.txt"), 50);
    ASSERT_STREQ(documentState.documentName, "tutor.txt");
    EXPECT_EQ(positionField(), L"0%");
    dropFile(folder.file("sample.fb2"), 50);
    ASSERT_EQ(viewState.firstLine, fish);
    EXPECT_TRUE(fieldNamesFish()) << narrow(positionField());
    EXPECT_EQ(closeMainWindow(), 0);
}

}  // namespace

namespace {

// A book in UTF-8 with entities and a navigation: the entries' places, brought from the raw text to
// the text on screen, are their chapters' first lines.
TEST(Navigation, ABooksContentsLeadToTheirChapters) {
    TempFolder folder;
    copyCorpusFile("epub/moby-dick.epub", folder, "moby.epub");
    ASSERT_NE(startMainWindow(folder.path, "moby.epub"), nullptr);
    setViewClientSize(900, 400);
    ASSERT_EQ(documentContents.shown.count, 141u);
    for (uint32_t entry : {4u, 60u, 139u}) {
        withDialog("Contents", CMD_CONTENTS, [entry](HWND dialog) {
            SendDlgItemMessageW(dialog, IDC_CONTENTS_LIST, LB_SETCURSEL, entry, 0);
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        const ContentsEntry& e = documentContents.shown.entries[entry];
        wchar_t label[256] = {};
        MultiByteToWideChar(CP_UTF8, 0, documentContents.shown.labels + e.label, -1, label, 256);
        EXPECT_NE(shownLine(viewState.firstLine).find(narrow(label)), std::string::npos)
            << entry << ": " << shownLine(viewState.firstLine);
        EXPECT_LE(lineStart(viewState.lineTable, viewState.firstLine),
                  contentsStart(documentContents.shown, entry));
    }
    EXPECT_EQ(closeMainWindow(), 0);
}

}  // namespace

namespace {

// An RTF document's headings, from its paragraphs' outline levels, lead to their paragraphs on
// screen and name the chapter in the position field.
TEST(Navigation, AnRtfDocumentsContentsLeadToItsHeadings) {
    TempFolder folder;
    copyCorpusFile("rtf/lo_debian-faq-ru_basic-defs.rtf", folder, "faq.rtf");
    ASSERT_NE(startMainWindow(folder.path, "faq.rtf"), nullptr);
    setViewClientSize(900, 400);
    ASSERT_EQ(documentContents.shown.count, 8u);
    for (uint32_t entry : {1u, 3u, 5u}) {
        withDialog("Contents", CMD_CONTENTS, [entry](HWND dialog) {
            SendDlgItemMessageW(dialog, IDC_CONTENTS_LIST, LB_SETCURSEL, entry, 0);
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        std::string number = "1." + std::to_string(entry) + ".";
        EXPECT_EQ(shownLine(viewState.firstLine).find(number), 4u)
            << entry << ": " << shownLine(viewState.firstLine);
        std::wstring field = positionField();
        EXPECT_NE(field.find(L"% · " + std::wstring(number.begin(), number.end())), std::wstring::npos)
            << narrow(field);
    }
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST(Navigation, AFailedOpenKeepsTheShownDocumentsBookmarks) {
    TempFolder folder;
    copyCorpusFile("txt/vimtutor.ru.cp1251.crlf.txt", folder, "tutor.txt");
    copyCorpusFile("fb2/fbsample.fb2", folder, "other.fb2");
    // A zip archive that cannot be read: it opens, and its load fails.
    writeFile(folder.file("broken.zip"), std::string("PK\x03\x04", 4) + std::string(200, 'x'));
    ASSERT_NE(startMainWindow(folder.path, "other.fb2"), nullptr);
    command(CMD_ADD_BOOKMARK);  // a bookmark of the other document, in its record
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_NEXT, 0);
    command(CMD_ADD_BOOKMARK);
    dropFile(folder.file("tutor.txt"), 50);
    ASSERT_STREQ(documentState.documentName, "tutor.txt");
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_NEXT, 0);
    command(CMD_ADD_BOOKMARK);
    ASSERT_EQ(settingsStore.bookmarks.count, 1u);
    uint32_t mine = settingsStore.bookmarks.items[0].offset;
    {
        MessageWatcher watcher;
        dropFile(folder.file("broken.zip"), 50);
        pumpUntil([&] { return !watcher.texts().empty(); }, 5000);
    }
    ASSERT_STREQ(documentState.documentName, "tutor.txt");
    ASSERT_EQ(settingsStore.bookmarks.count, 1u) << "the shown document's, not the other's";
    EXPECT_EQ(settingsStore.bookmarks.items[0].offset, mine);
    EXPECT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(iniValue(ini, "F1-2", "BK1"),
              std::to_string(mine) + "," + settingsStore.bookmarks.items[0].name);
    EXPECT_NE(iniValue(ini, "F1-1", "BK2"), "");
}

}  // namespace
