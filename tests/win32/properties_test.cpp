// The properties dialog driven as a user would: its controls filled from the program's state, OK
// with the margin fitting and the re-layout rule, Cancel, the up-down controls, and the speed step
// kept per scroll mode.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "app/properties_win.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/view_records_win.h"
#include "view/font_layout_win.h"

namespace {

// The buffer starts zeroed, so a control that is missing or empty gives an empty string; longer
// texts are cut to 63 characters.
std::string text(HWND dialog, int id) {
    char buffer[64] = {};
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// Sends the dialog what a clicked button would send it. IDOK and IDCANCEL close the modal dialog,
// so a withDialog callback makes this its last call.
void press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Setting the text by code passes by the edit boxes' digits-only style, so a case can put in a
// minus sign as a paste could.
void setMargins(HWND dialog, const char* top, const char* bottom, const char* left, const char* right) {
    SetDlgItemTextA(dialog, IDC_PROP_MARGIN_TOP, top);
    SetDlgItemTextA(dialog, IDC_PROP_MARGIN_BOTTOM, bottom);
    SetDlgItemTextA(dialog, IDC_PROP_MARGIN_LEFT, left);
    SetDlgItemTextA(dialog, IDC_PROP_MARGIN_RIGHT, right);
}

// Paragraphs far longer than the view is wide, so a change of the text width changes how many
// lines they break into.
std::string paragraphs(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text +=
            "Мороз и солнце; день чудесный! Еще ты дремлешь, друг прелестный - пора, красавица, проснись: "
            "открой сомкнуты негой взоры навстречу северной Авроры, звездою севера явись!\r\n";
    return text;
}

HWND trackbar() { return GetDlgItem(appState.panelWindow, IDC_PANEL_SPEED); }

// Tests call start() themselves and not through SetUp, since one of them must write the settings
// file before the program starts.
struct Properties : ::testing::Test {
    TempFolder folder;
    void start() {
        ASSERT_NE(startMainWindow(folder.path), nullptr);
        setViewClientSize(600, 400);
        installText(paragraphs(30));
    }
    void TearDown() override { EXPECT_EQ(closeMainWindow(), 0); }
};

TEST_F(Properties, OpensWithTheProgramsStateAndOkWithoutChangesKeepsIt) {
    start();
    options.autoStart = 7;  // any byte but 0 counts as on for these two
    options.autoFullScreen = 0;
    options.clickScrolling = 2;  // only 1 counts as on for the others
    // The pointer stands for the layout: breaking the lines again gives a new table, so an equal
    // pointer afterwards means no re-layout was done.
    const uint32_t* table = viewState.lineTable.words;
    withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_SMOOTH), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_AUTO_OPEN_LAST), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_AUTO_START), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_AUTO_FULL_SCREEN), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_CLICK_SCROLLING), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_SHOW_TOOLBAR), BST_CHECKED);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_PROP_HALFSCREEN)));
        const int edits[] = {IDC_PROP_MARGIN_TOP, IDC_PROP_MARGIN_BOTTOM, IDC_PROP_MARGIN_LEFT,
                             IDC_PROP_MARGIN_RIGHT};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(text(dialog, edits[i]), "5");
            // The four up-down ids must follow one another in the order of edits: top, bottom,
            // left, right.
            HWND upDown = GetDlgItem(dialog, IDC_PROP_MARGIN_TOP_SPIN + i);
            EXPECT_EQ(HWND(SendMessageA(upDown, UDM_GETBUDDY, 0, 0)), GetDlgItem(dialog, edits[i]));
            // Started at -1 so that a range that was not filled in fails the checks.
            int low = -1, high = -1;
            SendMessageA(upDown, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, 32767);
        }
        press(dialog, IDOK);
    });
    EXPECT_EQ(viewState.marginTop, 5);
    EXPECT_EQ(viewState.marginBottom, 5);
    EXPECT_EQ(viewState.marginLeft, 5);
    EXPECT_EQ(viewState.marginRight, 5);
    EXPECT_EQ(viewState.lineTable.words, table) << "an unchanged side sum breaks no lines";
    EXPECT_EQ(viewState.scrollMode, uint32_t(Smooth));
    EXPECT_EQ(options.autoOpenLastFile, 1);
    // OK writes back the box, not the old byte: 7 was shown ticked and comes back as 1, while 2 in
    // clickScrolling was shown unticked and comes back as 0.
    EXPECT_EQ(options.autoStart, 1);
    EXPECT_EQ(options.autoFullScreen, 0);
    EXPECT_EQ(options.clickScrolling, 0);
    EXPECT_EQ(SendMessageA(trackbar(), TBM_GETRANGEMAX, 0, 0), 20);
}

TEST_F(Properties, EachBoxSetsItsOwnOption) {
    start();
    struct Box {
        int id;
        uint8_t Options::*field;
    };
    const Box boxes[] = {
        {IDC_PROP_AUTO_OPEN_LAST, &Options::autoOpenLastFile},
        {IDC_PROP_AUTO_START, &Options::autoStart},
        {IDC_PROP_AUTO_FULL_SCREEN, &Options::autoFullScreen},
        {IDC_PROP_ESCAPE_MINIMIZES, &Options::escapeMinimizes},
        {IDC_PROP_CLICK_SCROLLING, &Options::clickScrolling},
        {IDC_PROP_SMOOTH_NEW_LINE, &Options::smoothNewLine},
        {IDC_PROP_INSTANT_HALF_SHIFT, &Options::instantHalfShift},
    };
    static int only;
    for (const Box& box : boxes) {
        only = box.id;
        // Ticks one box, clears the other six and confirms; then the seven fields are read. Two
        // boxes wired to each other's field would show up as a 1 in the wrong place.
        withDialog("Properties", CMD_PROPERTIES, [&boxes](HWND dialog) {
            for (const Box& b : boxes)
                CheckDlgButton(dialog, b.id, b.id == only ? BST_CHECKED : BST_UNCHECKED);
            press(dialog, IDOK);
        });
        for (const Box& b : boxes)
            EXPECT_EQ(options.*b.field, b.id == box.id ? 1 : 0) << b.id << " with " << box.id;
        // The view's clicks read the option the box set, at once.
        EXPECT_EQ(options.clickScrolling, box.id == IDC_PROP_CLICK_SCROLLING ? 1 : 0) << box.id;
    }
    // The hidden boxes show what the settings file gave.
    options.instantHalfShift = 1;
    options.smoothNewLine = 1;
    withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_INSTANT_HALF_SHIFT), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_SMOOTH_NEW_LINE), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_ESCAPE_MINIMIZES), BST_UNCHECKED);
        press(dialog, IDOK);
    });
    EXPECT_EQ(options.instantHalfShift, 1);
    EXPECT_EQ(options.smoothNewLine, 1);
}

TEST_F(Properties, CancelChangesNothing) {
    start();
    const uint32_t* table = viewState.lineTable.words;
    // The command number with the offset added must open the same dialog.
    withDialog("Properties", CMD_PROPERTIES + ACCELERATOR_OFFSET, [](HWND dialog) {
        setMargins(dialog, "50", "60", "70", "80");
        CheckDlgButton(dialog, IDC_PROP_AUTO_OPEN_LAST, BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_PROP_AUTO_START, BST_CHECKED);
        press(dialog, IDCANCEL);
    });
    EXPECT_EQ(viewState.marginTop, 5);
    EXPECT_EQ(viewState.marginLeft, 5);
    EXPECT_EQ(options.autoOpenLastFile, 1);
    EXPECT_EQ(options.autoStart, 0);
    EXPECT_EQ(viewState.lineTable.words, table);
}

TEST_F(Properties, MarginChangesAndTheRelayoutRule) {
    start();
    // The cases run in order and each starts from the margins the one before left, so relayout
    // says whether the side sum differs from the previous one: 5 + 5 to 10 + 0 keeps 10, 10 + 0 to
    // 200 + 0 does not.
    struct Case {
        const char *top, *bottom, *left, *right;
        int32_t expectTop, expectBottom, expectLeft, expectRight;
        bool relayout;
    };
    const Case cases[] = {
        {"20", "5", "5", "5", 20, 5, 5, 5, false},                // top only: no new line breaking
        {"5", "30", "5", "5", 5, 30, 5, 5, false},                // bottom only
        {"5", "5", "10", "0", 5, 5, 10, 0, false},                // the side sum stays 10
        {"5", "5", "200", "0", 5, 5, 200, 0, true},               // a narrower text
        {"5", "5", "5", "5", 5, 5, 5, 5, true},                   // and back
        {"", "", "", "", 0, 0, 0, 0, true},                       // empty boxes give 0
        {"7", "7", "1234567890", "0", 7, 7, 123456789, 0, true},  // cut to nine characters, then fitted
        {"5", "5", "-100", "5", 5, 5, 0, 5, true},                // pasted below 0: 0
        {"-1", "-5", "5", "-2147483648", 0, 0, 5, 0, false},      // the side sum stays 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " " + c.bottom + " " + c.left + " " + c.right);
        const uint32_t* table = viewState.lineTable.words;
        uint32_t lines = viewState.lineCount;
        static const Case* current;
        current = &c;
        withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
            setMargins(dialog, current->top, current->bottom, current->left, current->right);
            press(dialog, IDOK);
        });
        EXPECT_EQ(viewState.marginTop, c.expectTop);
        EXPECT_EQ(viewState.marginBottom, c.expectBottom);
        EXPECT_EQ(viewState.firstLineY, c.expectTop);
        // 123456789 is the typed value before fitting, so that case goes to the other branch,
        // where the fitted numbers are worked out.
        if (c.expectLeft < 1000) {
            EXPECT_EQ(viewState.marginLeft, c.expectLeft);
            EXPECT_EQ(viewState.marginRight, c.expectRight);
        } else {
            // 123456789 + 0 + 50 >= 600: both sides come down by the same d, which takes the right one
            // below 0; it stays at 0 and the left one gives up the rest, leaving 51 pixels of text.
            uint32_t d = (123456789u + 50u - 600u) / 2 + 1;
            // d = 123456239 / 2 + 1 = 61728120, so the left side is 123456789 - 123456240 = 549,
            // and 600 - 549 leaves 51.
            EXPECT_EQ(viewState.marginLeft, int32_t(123456789u - 2 * d));
            EXPECT_EQ(viewState.marginRight, 0);
            EXPECT_EQ(600 - viewState.marginLeft - viewState.marginRight, 51);
        }
        EXPECT_EQ(viewState.lineTable.words != table, c.relayout);
        // The text narrows from 590 to 400 pixels here, so there must be more lines. The texts are
        // compared with strcmp since they are char pointers.
        if (c.relayout && strcmp(c.left, "200") == 0) {
            EXPECT_GT(viewState.lineCount, lines);
        }
    }
}

TEST_F(Properties, NarrowViewFitsTheSidesAtZero) {
    start();
    // A view 40 pixels wide: the size handler has already fitted 5 and 5 down to -6 and -6.
    sendViewWidth(40, 300);
    ASSERT_EQ(viewState.clientRect.right, 40);
    // 5 + 5 + 50 = 60 against 40: d = 20 / 2 + 1 = 11, and 5 - 11 = -6. The size handler lets a
    // side go below 0, which the dialog does not.
    ASSERT_EQ(viewState.marginLeft, -6);

    // The dialog shows them as 0 and takes them as 0.
    withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
        EXPECT_EQ(text(dialog, IDC_PROP_MARGIN_LEFT), "0");
        EXPECT_EQ(text(dialog, IDC_PROP_MARGIN_RIGHT), "0");
        press(dialog, IDOK);
    });
    // 0 + 0 + 50 is still over 40, so d = 6 would take both sides to -6; they are held at 0.
    EXPECT_EQ(viewState.marginLeft, 0);
    EXPECT_EQ(viewState.marginRight, 0);

    // 5 + 5 + 50 = 60 >= 40: d = 11 takes both sides below 0; both stay at 0.
    withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
        setMargins(dialog, "5", "5", "5", "5");
        press(dialog, IDOK);
    });
    EXPECT_EQ(viewState.marginLeft, 0);
    EXPECT_EQ(viewState.marginRight, 0);

    // One wide side in a wider view: the other side stays at 0 and the wide one gives up the rest.
    sendViewWidth(300, 300);
    withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
        setMargins(dialog, "5", "5", "500", "0");
        press(dialog, IDOK);
    });
    // 500 + 0 + 50 >= 300: d = 126, 374 and -126; held: 248 and 0, 52 pixels of text.
    EXPECT_EQ(viewState.marginLeft, 248);
    EXPECT_EQ(viewState.marginRight, 0);
}

TEST_F(Properties, TopAndBottomFitAgainstTheWholeClientHeight) {
    start();
    setViewClientSize(600, 300);
    ASSERT_EQ(viewState.clientRect.bottom, 300);
    // The real line height is kept and put back at the end, because the cases set 20 by hand so
    // that the expected numbers do not depend on the font.
    uint32_t lineHeight = viewState.lineHeight;
    struct Case {
        const char *top, *bottom;
        uint32_t lineHeight;
        int32_t expectTop, expectBottom;
    };
    const Case cases[] = {
        {"500", "500", 20, 129, 129},  // d = (1000 + 40 - 300) / 2 + 1 = 371
        {"130", "130", 20, 129, 129},  // 300 >= 300: fitted (fitMargins alone would take 299 and also fit)
        {"129", "130", 20, 129, 130},  // 299 < 300: left alone
        {"0", "900", 20, 0, 579},      // d = 321: the top stops at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " " + c.bottom);
        viewState.lineHeight = c.lineHeight;
        static const Case* current;
        current = &c;
        withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
            setMargins(dialog, current->top, current->bottom, "5", "5");
            press(dialog, IDOK);
        });
        // d is (top + bottom + 2 * lineHeight - 300) / 2 + 1, taken when the sum reaches 300. For
        // 130 and 130 that is 0 / 2 + 1 = 1, giving 129. Unlike the sides, the bottom does not
        // give up what the top could not: 900 - 321 = 579.
        EXPECT_EQ(viewState.marginTop, c.expectTop);
        EXPECT_EQ(viewState.marginBottom, c.expectBottom);
        EXPECT_EQ(viewState.firstLineY, c.expectTop);
    }
    viewState.lineHeight = lineHeight;
}

TEST_F(Properties, UpDownControlsStepBetween0And32767) {
    start();
    withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
        HWND edit = GetDlgItem(dialog, IDC_PROP_MARGIN_TOP);
        struct Step {
            const char* from;
            WPARAM key;
            const char* to;
        };
        // The steps cover the middle and both ends: at 32767 and at 0 the text must stay, and one
        // step before them it must reach the end exactly.
        const Step steps[] = {{"5", VK_UP, "6"},         {"6", VK_DOWN, "5"}, {"32767", VK_UP, "32767"},
                              {"32766", VK_UP, "32767"}, {"0", VK_DOWN, "0"}, {"1", VK_DOWN, "0"}};
        for (const Step& s : steps) {
            SetWindowTextA(edit, s.from);
            // The up-down control handles the arrow keys of its edit box, so the key goes to the
            // box itself.
            SendMessageA(edit, WM_KEYDOWN, s.key, 1);
            // The two top bits mark a key that was down and is now released, as in a real
            // WM_KEYUP.
            SendMessageA(edit, WM_KEYUP, s.key, 1 | (3u << 30));
            EXPECT_EQ(text(dialog, IDC_PROP_MARGIN_TOP), s.to) << s.from;
        }
        SetWindowTextA(edit, "12");
        press(dialog, IDOK);
    });
    EXPECT_EQ(viewState.marginTop, 12);
}

TEST_F(Properties, HalfScreenFromTheSettingsFileStaysAndKeepsItsSpeedStep) {
    // Written before start(), which reads it. SAP, HAP and WAP come back below as the speeds of
    // the three modes: 12 smooth, 33 half screen, 44 wave.
    writeFile(folder.file("tevrano.ini"),
              "[H]\r\nPN=1\r\nCP=1\r\n[P1]\r\nFNC=16777215\r\nA=1\r\nSAP=12\r\nHAP=33\r\nWAP=44\r\nAO=0\r\n"
              "ML=5\r\nMT=5\r\nMR=5\r\nMB=5\r\n");
    start();
    ASSERT_EQ(viewState.scrollMode, uint32_t(HalfScreen));
    ASSERT_EQ(viewState.speed, 33u);

    withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
        // No visible radio button is ticked: the mode's own button is hidden.
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_SMOOTH), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_HALFSCREEN), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PROP_WAVE), BST_UNCHECKED);
        press(dialog, IDOK);
    });
    EXPECT_EQ(viewState.scrollMode, uint32_t(HalfScreen));
    EXPECT_EQ(SendMessageA(trackbar(), TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(SendMessageA(trackbar(), TBM_GETRANGEMAX, 0, 0), 61);
    EXPECT_EQ(viewState.speed, 33u);

    // A change of mode brings back the step last used in the new mode, and keeps the old one's.
    viewState.speed = 40;  // moved on the trackbar in HalfScreen
    struct Switch {
        int radio;
        uint32_t mode, speed, maximum;
    };
    // 12 and 44 are still the file's values, while the last row expects 40 and not the file's 33:
    // leaving HalfScreen must store the speed it had.
    const Switch switches[] = {{IDC_PROP_SMOOTH, Smooth, 12, 20},
                               {IDC_PROP_WAVE, Wave, 44, 61},
                               {IDC_PROP_HALFSCREEN, HalfScreen, 40, 61}};
    for (const Switch& s : switches) {
        static int radio;
        radio = s.radio;
        withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
            // Clears the radio buttons with ids from the first to the last and ticks one, hidden
            // ones included, so the hidden modes can be chosen here.
            CheckRadioButton(dialog, IDC_PROP_SMOOTH, IDC_PROP_WAVE, radio);
            press(dialog, IDOK);
        });
        EXPECT_EQ(viewState.scrollMode, s.mode);
        EXPECT_EQ(viewState.speed, s.speed);
        EXPECT_EQ(SendMessageA(trackbar(), TBM_GETRANGEMAX, 0, 0), LRESULT(s.maximum));
        EXPECT_EQ(SendMessageA(trackbar(), TBM_GETPOS, 0, 0), LRESULT(s.speed));
    }
}

TEST(PropertiesMarginText, NeverBelowZeroBothWays) {
    struct Case {
        const char* text;
        int32_t margin;
    };
    // At most nine characters are taken: 1234567890 becomes 123456789. A text without digits gives
    // 0, and so does a number below 0.
    const Case reads[] = {{"5", 5},           {"", 0},          {"-6", 0},
                          {"-", 0},           {"0012", 12},     {"1234567890", 123456789},
                          {"-1234567890", 0}, {"32767", 32767}, {"999999999", 999999999}};
    for (const Case& c : reads) EXPECT_EQ(marginFromText(c.text), c.margin) << c.text;
    // -2147483647 - 1 is the lowest int32_t, written so because 2147483648 alone does not fit an
    // int.
    const int32_t shown[] = {0, 5, -6, 32767, -16359, -2147483647 - 1};
    const char* texts[] = {"0", "5", "0", "32767", "0", "0"};
    for (int i = 0; i < 6; ++i) {
        // Room for eleven characters and the terminator, the length of -2147483648.
        char out[12];
        marginToText(shown[i], out);
        EXPECT_STREQ(out, texts[i]);
    }
    struct Sides {
        int32_t left, right, heldLeft, heldRight;
    };
    // A side below 0 becomes 0 and the other gives up that much: 374 - 126 = 248. If that takes
    // the other below 0 as well it stops there: 4 - 10 gives 0. The last pair sums to -1, so the
    // addition does not overflow.
    const Sides sides[] = {{5, 5, 5, 5},
                           {-6, -6, 0, 0},
                           {374, -126, 248, 0},
                           {-3, 10, 0, 7},
                           {-10, 4, 0, 0},
                           {0, 0, 0, 0},
                           {-2147483647 - 1, 2147483647, 0, 0}};
    for (const Sides& s : sides) {
        // holdSidesAtZero changes its arguments in place, so it gets copies and the table keeps
        // the values for the messages.
        int32_t left = s.left, right = s.right;
        holdSidesAtZero(left, right);
        EXPECT_EQ(left, s.heldLeft) << s.left << " " << s.right;
        EXPECT_EQ(right, s.heldRight) << s.left << " " << s.right;
    }
}

}  // namespace
