// Format > Hyphenation: a long Russian book in a narrow window takes fewer lines with it, the lines
// that end inside a word show a hyphen at the right margin, the same line stays at the top, and with it
// off again every line and pixel is as before; the check mark and HY follow it.
#include <gtest/gtest.h>

#include <windows.h>

#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "base/app_state_win.h"
#include "view/hyphen_break.h"
#include "view/hyphenation_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/view_records_win.h"

namespace {

constexpr uint32_t kWhitePixel = 0xFFFFFF;

using Hyphenation = MainWindowTest;

void toggleHyphenation() {
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_HYPHENATION, 0);
    pumpMessages(50);
}

bool hyphenationChecked() {
    openMenuPopup(2);
    HMENU format = GetSubMenu(appState.mainMenu, 2);
    return GetMenuState(format, CMD_HYPHENATION, MF_BYCOMMAND) & MF_CHECKED;
}

TEST_F(Hyphenation, FewerLinesWithHyphensAndTheSameLayoutWhenOff) {
    setViewClientSize(320, 600);
    dropFile(corpusPath("fb2\\pandoc_debian-faq-ru.fb2"), 300);
    ASSERT_GT(viewState.lineCount, 1000u);
    EXPECT_FALSE(hyphenationChecked());
    EXPECT_EQ(viewHandles.hyphenation.declared, kRussian);
    uint32_t linesOff = viewState.lineCount;
    ViewPicture off = captureView();

    toggleHyphenation();
    EXPECT_EQ(options.hyphenation, 1);
    EXPECT_TRUE(hyphenationChecked());
    uint32_t linesOn = viewState.lineCount;
    EXPECT_LT(linesOn, linesOff);
    // The lines on screen that end inside a word end with a hyphen drawn at the right margin: the
    // justification left it room, and without it the ink would stop a hyphen's width short.
    ViewPicture on = captureView();
    int right = on.width - viewState.marginRight, h = int(viewState.lineHeight);
    int hyphenated = 0;
    for (uint32_t i = 0; i + 1 < viewState.visibleLines && i + 1 < viewState.lineCount; ++i) {
        uint32_t end = lineStart(viewState.lineTable, viewState.firstLine + i + 1);
        if (!endsInsideWord(documentText.text, documentText.textLength, end)) continue;
        int top = viewState.firstLineY + int(i) * h;
        EXPECT_GE(on.rightmostInk(top, top + h, kWhitePixel), right - 2) << "line " << i;
        ++hyphenated;
    }
    EXPECT_GT(hyphenated, 3);

    toggleHyphenation();
    EXPECT_EQ(options.hyphenation, 0);
    EXPECT_FALSE(hyphenationChecked());
    EXPECT_EQ(viewState.lineCount, linesOff);
    EXPECT_EQ(captureView().pixels, off.pixels);
}

// The same line stays at the top, and on and off again it is the line of before, the reading position
// untouched.
TEST_F(Hyphenation, KeepsTheTopLine) {
    setViewClientSize(320, 400);
    dropFile(corpusPath("fb2\\pandoc_debian-faq-ru.fb2"), 300);
    for (int i = 0; i < 30; ++i) SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_NEXT, 0);
    pumpMessages(50);
    ASSERT_GT(viewState.firstLine, 100u);
    uint32_t line = viewState.firstLine, stored = viewState.topLineOffset;
    ASSERT_EQ(lineForOffset(viewState.lineTable, stored), line);
    for (int round = 0; round < 4; ++round) {
        toggleHyphenation();
        EXPECT_EQ(lineForOffset(viewState.lineTable, stored), viewState.firstLine) << round;
        EXPECT_EQ(viewState.topLineOffset, stored) << round;
        EXPECT_EQ(viewState.firstLineY, viewState.marginTop);
        if (round % 2 == 1) {
            EXPECT_EQ(viewState.firstLine, line) << round;
        }
    }
}

}  // namespace
