// The main window as a user sees it: the banner, justified painting, re-layout, font steps, drops.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "app/messages_win.h"
#include "base/app_state_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/line_table.h"
#include "view/view_records_win.h"
#include "view/font_layout_win.h"

namespace {

// Checks the main window's drawing, line layout, font commands and file drops by changing the
// program's state or sending it messages, then reading back pixels and fields. The painting tests
// install a text and compare a captured picture with rows computed from the margins and line
// height in viewState. Commands that open a dialog need a helper on another thread, because
// SendMessage does not return until the modal loop ends.
constexpr uint32_t kWhitePixel = 0xFFFFFF;

using MainWindow = MainWindowTest;

// Cycles through the ten words, joined by single spaces with none at the end and no line break, so
// the result is one paragraph that only the view's width divides. For 12 words it ends with the
// first two again, "Мороз и".
std::string paragraph(int words) {
    std::string text;
    const char* vocabulary[] = {"Мороз", "и",  "солнце;",   "день", "чудесный!",
                                "Еще",   "ты", "дремлешь,", "друг", "прелестный"};
    for (int i = 0; i < words; ++i) text += std::string(vocabulary[i % 10]) + (i + 1 < words ? " " : "");
    return text;
}

TEST_F(MainWindow, TitleAndBannerAtStart) {
    EXPECT_EQ(windowText(appState.mainWindow), "Tevrano - Без имени");
    EXPECT_TRUE(viewState.documentReady);
    EXPECT_EQ(viewState.lineCount, 4u);
    EXPECT_EQ(appState.currentPath[0], 0);
    EXPECT_GT(viewState.lineHeight, 5u);

    ViewPicture picture = captureView();
    int top = viewState.marginTop, h = int(viewState.lineHeight);
    for (int line = 0; line < 4; ++line)
        EXPECT_GT(picture.rightmostInk(top + line * h, top + (line + 1) * h, kWhitePixel), 20)
            << "banner line " << line;
    EXPECT_TRUE(picture.rowsAre(top + 4 * h, picture.height, kWhitePixel));
    EXPECT_TRUE(picture.rowsAre(0, top, kWhitePixel));

    openMenuPopup(1);
    HMENU encodings = GetSubMenu(appState.mainMenu, 1);
    EXPECT_EQ(GetMenuState(encodings, 0, MF_BYPOSITION) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(GetMenuState(encodings, 3, MF_BYPOSITION) & MF_CHECKED, 0u);
}

TEST_F(MainWindow, JustifiedLinesEndAtTheRightMargin) {
    setViewClientSize(600, 400);
    installText(paragraph(200) + "\r\nshort last\r\n" + paragraph(40));
    ASSERT_GT(viewState.lineCount, 5u);
    ViewPicture picture = captureView();
    int right = picture.width - viewState.marginRight;
    int h = int(viewState.lineHeight), top = viewState.marginTop;

    // A justified line's last glyph ends at its advance minus the glyph's right bearing.
    for (uint32_t line = 0; line < 3; ++line) {
        // The start of the next line is this line's exclusive end; the spaces left at the wrap are
        // then dropped, so that the last visible character is the one measured.
        uint32_t start = lineStart(viewState.lineTable, line), end = lineStart(viewState.lineTable, line + 1);
        while (end > start && documentText.text[end - 1] == ' ') --end;
        ABC abc = {};
        GetCharABCWidthsW(appState.viewDC, documentText.text[end - 1], documentText.text[end - 1], &abc);
        int ink = picture.rightmostInk(top + int(line) * h, top + int(line + 1) * h, kWhitePixel);
        // Columns count from 0: with the margin at 590 and a right bearing of 1, the last ink is
        // due in column 588. One pixel either way is accepted.
        EXPECT_NEAR(ink, right - abc.abcC - 1, 1) << "line " << line;
    }
    // The paragraph's last line keeps its natural widths: it ends well before the margin.
    uint32_t shortLine = 0;
    while (shortLine < viewState.lineCount && shownLine(shortLine).compare(0, 5, "short") != 0) ++shortLine;
    // The search stops at lineCount when nothing matches, which would make the row computed below
    // meaningless.
    ASSERT_LT(shortLine, viewState.lineCount);
    int ink = picture.rightmostInk(top + int(shortLine) * h, top + int(shortLine + 1) * h, kWhitePixel);
    EXPECT_LT(ink, picture.width / 2);
}

TEST_F(MainWindow, RowsBelowTheLastLineAreBackground) {
    setViewClientSize(500, 400);
    installText("one\r\ntwo\r\nthree");
    ViewPicture picture = captureView();
    int below = viewState.marginTop + 3 * int(viewState.lineHeight);
    EXPECT_GT(picture.rightmostInk(viewState.marginTop, below, kWhitePixel), 0);
    EXPECT_TRUE(picture.rowsAre(below, picture.height, kWhitePixel));

    // In another background colour: the margin above, and the rows below the last line.
    viewState.backColor = RGB(250, 240, 200);
    picture = captureView();
    viewState.backColor = RGB(255, 255, 255);
    // A COLORREF keeps red in its low byte and the picture keeps it in the high one: RGB(250, 240,
    // 200) is 0x00C8F0FA as a COLORREF and 0xFAF0C8 here.
    EXPECT_TRUE(picture.rowsAre(0, viewState.marginTop, 0xFAF0C8));
    EXPECT_TRUE(picture.rowsAre(below, picture.height, 0xFAF0C8));
}

TEST_F(MainWindow, WindowLowerThanOneLineDrawsOneLine) {
    installText("first line\r\nsecond line\r\nthird line");
    // A line height of 30 gives a client area 25 pixels high, less than one whole line, and
    // visibleLines must still be 1, not 0.
    setViewClientSize(400, int(viewState.lineHeight) / 2 + 10);
    ViewPicture picture = captureView();
    EXPECT_EQ(viewState.visibleLines, 1u);
    EXPECT_EQ(viewState.firstLine, 0u);
    EXPECT_EQ(picture.height, int(viewState.lineHeight) / 2 + 10);
}

TEST_F(MainWindow, ResizeReturnsToTheLineHoldingTheReadingPosition) {
    setViewClientSize(800, 300);
    installText(paragraph(3000));
    ASSERT_GT(viewState.lineCount, 40u);
    uint32_t offset = lineStart(viewState.lineTable, 30) + 3;
    viewState.topLineOffset = offset;
    viewState.firstLine = 2;  // scrolled elsewhere since
    setViewClientSize(500, 300);
    uint32_t line = viewState.firstLine;
    // Guards the lookup of the following line's start, which bounds the range the offset must fall
    // in.
    ASSERT_LT(line + 1, viewState.lineCount);
    EXPECT_LE(lineStart(viewState.lineTable, line), offset);
    EXPECT_GT(lineStart(viewState.lineTable, line + 1), offset);
    EXPECT_EQ(viewState.firstLineY, viewState.marginTop);
}

// Margins can go negative: a view 40 pixels wide gives -6 on both sides, so code that uses them
// must not assume zero or more.
TEST_F(MainWindow, NarrowViewFitsTheMargins) {
    sendViewWidth(40, 300);
    EXPECT_EQ(viewState.marginLeft, -6);
    EXPECT_EQ(viewState.marginRight, -6);
}

// The steps go from the font's real size: the default height 0 is measured, so Increase gives one
// point more than the font on screen and Decrease one point less; at one point nothing gets smaller.
TEST_F(MainWindow, FontSteps) {
    int dpi = GetDeviceCaps(appState.viewDC, LOGPIXELSY);
    viewState.logFont.height = 0;
    applyFont();
    TEXTMETRICA metrics = {};
    ASSERT_TRUE(GetTextMetricsA(appState.viewDC, &metrics));
    // The character height is the cell height without the internal leading. At 96 dpi a cell of 16
    // with a leading of 3 gives 13 pixels, which MulDiv rounds from 9.75 to 10 points; Increase
    // must then store 11 points, that is -15. The minus sign marks a character height rather than
    // a cell height.
    const int points = MulDiv(metrics.tmHeight - metrics.tmInternalLeading, 72, dpi);
    ASSERT_GT(points, 2);
    const uint32_t defaultHeight = viewState.lineHeight;
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_INCREASE_FONT, 0);
    EXPECT_EQ(viewState.logFont.height, -MulDiv(points + 1, dpi, 72));
    EXPECT_GT(viewState.lineHeight, defaultHeight);
    viewState.logFont.height = 0;
    applyFont();
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_DECREASE_FONT, 0);
    EXPECT_EQ(viewState.logFont.height, -MulDiv(points - 1, dpi, 72)) << "from the default size too";
    EXPECT_LT(viewState.lineHeight, defaultHeight);

    viewState.logFont.height = -MulDiv(1, dpi, 72);
    applyFont();
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_DECREASE_FONT + ACCELERATOR_OFFSET, 0);
    EXPECT_EQ(viewState.logFont.height, -MulDiv(1, dpi, 72)) << "one point does not get smaller";
    uint32_t small = viewState.lineHeight;
    // Set without applyFont, so the view still has the one-point font when the command arrives.
    // The step must start from the stored height: at 96 dpi 12 points are -16 and 13 points are
    // -17.
    viewState.logFont.height = -MulDiv(12, dpi, 72);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_INCREASE_FONT + ACCELERATOR_OFFSET, 0);
    EXPECT_EQ(viewState.logFont.height, -MulDiv(13, dpi, 72));
    EXPECT_GT(viewState.lineHeight, small);
}

// A common dialog of the user-interface thread, cancelled as soon as it shows.
BOOL CALLBACK cancelDialog(HWND window, LPARAM cancelled) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    // Returning TRUE goes on to the thread's next window. The panel window is passed over by its
    // handle, so that it is not cancelled in place of the dialog.
    if (window == appState.panelWindow || !IsWindowVisible(window) || lstrcmpA(name, "#32770") != 0)
        return TRUE;
    // Posted rather than sent, so the cancelling thread does not wait for the dialog to handle it.
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    *reinterpret_cast<std::atomic<bool>*>(cancelled) = true;
    return FALSE;
}

// Cancelling the font or the colour dialog changes nothing: no font, no colour, no new layout.
TEST_F(MainWindow, CancelledFontAndColourDialogsChangeNothing) {
    installText(numberedLines(100));
    viewState.textColor = RGB(10, 20, 30);
    viewState.backColor = RGB(200, 210, 220);
    const FontSpec font = viewState.logFont;
    // The address is kept, not a copy of the table: an unchanged pointer is what counts as no new
    // layout.
    const uint32_t* table = viewState.lineTable.words;
    for (WPARAM command : {CMD_CHANGE_FONT, CMD_CHANGE_FONT + ACCELERATOR_OFFSET, CMD_CHANGE_BACKGROUND}) {
        std::atomic<bool> cancelled{false};
        std::thread canceller([&] {
            // Looks every 20 ms for up to 250 rounds, about five seconds. If no dialog shows, the
            // thread still ends and the check on the flag reports it.
            for (int i = 0; i < 250 && !cancelled; ++i) {
                EnumThreadWindows(GetWindowThreadProcessId(appState.mainWindow, nullptr), cancelDialog,
                                  LPARAM(&cancelled));
                Sleep(20);
            }
        });
        SendMessageA(appState.mainWindow, WM_COMMAND, command, 0);
        // The flag lives on this round's stack and the thread holds a reference to it, so the
        // thread must be finished before the round ends.
        canceller.join();
        EXPECT_TRUE(cancelled) << command;
        EXPECT_EQ(memcmp(&viewState.logFont, &font, sizeof font), 0) << command;
        EXPECT_EQ(viewState.textColor, RGB(10, 20, 30)) << command;
        EXPECT_EQ(viewState.backColor, RGB(200, 210, 220)) << command;
        EXPECT_EQ(viewState.lineTable.words, table) << command << ": no new layout";
    }
}

// Shares its name with the enumeration callback above; the parameter type of DialogDriver selects
// this overload.
void cancelDialog(HWND dialog, void*) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }

// A refused drop leaves no request behind: the next Open asks for the file.
void expectOpenAsksForTheFile() {
    // Created before the command is sent, because the send blocks in the dialog's modal loop and
    // the driver must already be waiting.
    DialogDriver driver("Открыть", cancelDialog);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_OPEN, 0);
    EXPECT_TRUE(driver.found());
}

TEST_F(MainWindow, DroppingTwoFilesWarnsAndOpensNothing) {
    // Has to exist before the drop: the warning is modal on this thread, and the test goes on only
    // once the watcher has closed it.
    MessageWatcher watcher;
    SendMessageA(appState.viewWindow, WM_DROPFILES,
                 WPARAM(dropBlock({folder.file("a.txt"), folder.file("b.txt")})), 0);
    pumpMessages(100);
    ASSERT_EQ(watcher.texts().size(), 1u);
    EXPECT_EQ(watcher.texts()[0], "Программа может открыть одновременно только один файл!");
    EXPECT_EQ(appState.currentPath[0], 0);
    EXPECT_EQ(viewState.lineCount, 4u) << "the banner stays";
    expectOpenAsksForTheFile();
}

// A dropped path that does not fit currentPath is refused before it gets there: the shown document
// keeps its path, and the message names the whole path that was dropped.
TEST_F(MainWindow, OverlongDroppedPathIsRefusedAndTheShownPathStays) {
    writeFile(folder.file("shown.txt"), "shown");
    dropFile(folder.file("shown.txt"), 50);
    const std::string shown = appState.currentPath;
    ASSERT_STREQ(documentState.documentName, "shown.txt");
    for (size_t length : {256, 300}) {
        MessageWatcher watcher;
        // Three characters of drive, length - 7 of filler and four of extension add up to length:
        // 3 + 249 + 4 = 256.
        std::string path = "C:\\" + std::string(length - 7, 'x') + ".txt";
        SendMessageA(appState.viewWindow, WM_DROPFILES, WPARAM(dropBlock({path})), 0);
        pumpMessages(100);
        ASSERT_EQ(watcher.texts().size(), 1u) << length;
        EXPECT_NE(watcher.texts()[0].find(path), std::string::npos) << length;
        EXPECT_EQ(std::string(appState.currentPath), shown) << length;
        EXPECT_STREQ(documentState.documentName, "shown.txt");
        expectOpenAsksForTheFile();
    }
}

TEST(Messages, FileMessageNamesTheFile) {
    char text[256] = {};
    ASSERT_GT(
        LoadStringA(GetModuleHandleA(nullptr), IDS_MESSAGE_BASE + kMessageCannotOpen, text, sizeof text), 0);
    // The literal is split because a hex escape takes every hex digit that follows: "\x01f" would
    // be the single byte 0x1F instead of byte 1 followed by the letter f.
    EXPECT_NE(strstr(text, "\x01"
                           "f"),
              nullptr)
        << "the cannot-open message names the file";
}

}  // namespace
