// The about box: the banner text, the links' look, pointer and hit test, the ways to close it, and
// that opening it again and again leaves no GDI object behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "app/about_win.h"
#include "support_win.h"
#include "view/layout.h"

namespace {

// Opens the about box through the main window's command and runs `action` on it (it must close it).
void withAbout(std::function<void(HWND)> action) {
    withDialog("About program", CMD_ABOUT, std::move(action));
}

using About = MainWindowTest;

// GetWindowRect gives screen coordinates, and WM_NCHITTEST wants its point in those too, so the
// result goes into the message without conversion. A control from x 100 to x 180 gives 140.
POINT centreOf(HWND control) {
    RECT r = {};
    GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The longest horizontal run of the colour in the control's painted client area.
int longestRun(HWND control, COLORREF colour) {
    RECT client = {};
    GetClientRect(control, &client);
    // The control is repainted before its pixels are read: UpdateWindow sends WM_PAINT at once, so
    // what GetPixel sees is the control's current look and not what was left on the screen.
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    HDC dc = GetDC(control);
    int best = 0;
    for (int y = 0; y < client.bottom; ++y) {
        int run = 0;
        for (int x = 0; x < client.right; ++x) {
            // One other pixel ends the run, and each row starts at 0 again. Blue, blue, blue,
            // white, blue counts 1, 2, 3, 0, 1 and leaves a best of 3. GetPixel answers
            // CLR_INVALID outside the clipping region, which equals no RGB colour and so ends a
            // run as well.
            run = GetPixel(dc, x, y) == colour ? run + 1 : 0;
            if (run > best) best = run;
        }
    }
    ReleaseDC(control, dc);
    return best;
}

TEST_F(About, ShowsTheBannerAndTwoBlueUnderlinedLinks) {
    withAbout([](HWND dialog) {
        char banner[512] = {};
        GetDlgItemTextA(dialog, IDC_ABOUT_BANNER, banner, sizeof banner);
        EXPECT_EQ(std::string(banner), std::string(kBannerText, kBannerLength));

        char web[256] = {}, mail[256] = {};
        // Where the hyphenation is turned on, and whose work it is.
        char notice[512] = {};
        GetDlgItemTextA(dialog, IDC_ABOUT_NOTICE, notice, sizeof notice);
        // The parts are looked for one by one, so the wording between them may change as long as
        // each name stays in the notice.
        for (const char* part : {"Format > Hyphenation", "libhyphen", "hyphen-ru", "hyphen-uk",
                                 "hyphen-en-us", "hyphen-de", "hyphen-fr", "LPPL", "GPL", "MPL"})
            EXPECT_NE(strstr(notice, part), nullptr) << part;
        GetDlgItemTextA(dialog, IDC_ABOUT_WEB, web, sizeof web);
        GetDlgItemTextA(dialog, IDC_ABOUT_MAIL, mail, sizeof mail);
        EXPECT_EQ(strncmp(web, "http", 4), 0) << web;
        EXPECT_EQ(strncmp(mail, "mailto:", 7), 0) << mail;

        HFONT linkFont = aboutLinkFont(dialog);
        ASSERT_NE(linkFont, nullptr);
        LOGFONTA description = {};
        ASSERT_EQ(GetObjectType(linkFont), DWORD(OBJ_FONT));
        GetObjectA(linkFont, sizeof description, &description);
        EXPECT_TRUE(description.lfUnderline);

        // A memory DC takes the place of the one a control would paint with. The dialog's answer
        // to WM_CTLCOLORSTATIC sets colours and font in it, and they can be read back here.
        HDC dc = CreateCompatibleDC(nullptr);
        for (int id : {IDC_ABOUT_WEB, IDC_ABOUT_MAIL}) {
            HWND link = GetDlgItem(dialog, id);
            EXPECT_EQ(HFONT(SendMessageA(link, WM_GETFONT, 0, 0)), linkFont);
            INT_PTR brush = SendMessageA(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(link));
            // The null brush paints no background behind the link; the text gets its background
            // from the DC's background colour, which is why that colour is checked too.
            EXPECT_EQ(HGDIOBJ(brush), GetStockObject(NULL_BRUSH));
            EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
            EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_MENU));
            EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), HGDIOBJ(linkFont));
        }
        // The banner's colours are the platform's.
        SetTextColor(dc, RGB(1, 2, 3));
        INT_PTR brush =
            SendMessageA(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(dialog, IDC_ABOUT_BANNER)));
        EXPECT_NE(HGDIOBJ(brush), GetStockObject(NULL_BRUSH));
        EXPECT_NE(GetTextColor(dc), RGB(0, 0, 255));
        DeleteDC(dc);

        // On screen: blue text with an underline, a long blue run along one row.
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
        // Strokes of letters are only a few pixels wide, so more than 60 blue pixels in one row
        // can come only from the underline. For the banner, fewer than 1 means no blue pixel at
        // all.
        EXPECT_GT(longestRun(GetDlgItem(dialog, IDC_ABOUT_WEB), RGB(0, 0, 255)), 60);
        EXPECT_GT(longestRun(GetDlgItem(dialog, IDC_ABOUT_MAIL), RGB(0, 0, 255)), 60);
        EXPECT_LT(longestRun(GetDlgItem(dialog, IDC_ABOUT_BANNER), RGB(0, 0, 255)), 1);
        SendMessageA(dialog, WM_COMMAND, IDC_ABOUT_OK, 0);
    });
}

TEST_F(About, PointingHandAndClicksOnTheLinksOnly) {
    withAbout([](HWND dialog) {
        // LoadCursor returns the same shared handle for the same resource, so the handle can be
        // compared with what GetCursor reports.
        HCURSOR hand = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_LINK_CURSOR));
        HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
        ASSERT_NE(hand, nullptr);
        for (int id : {IDC_ABOUT_WEB, IDC_ABOUT_MAIL}) {
            HWND link = GetDlgItem(dialog, id);
            POINT p = centreOf(link);
            // A static control without SS_NOTIFY answers HTTRANSPARENT by default and the mouse
            // goes to the window beneath. The links must answer HTCLIENT to get the pointer and
            // the clicks themselves.
            EXPECT_EQ(SendMessageA(link, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCLIENT);
            // The pointer starts as the opposite of what is expected, the arrow here and the hand
            // in the second loop, so the check passes only if WM_SETCURSOR really changed it.
            SetCursor(arrow);
            SendMessageA(link, WM_SETCURSOR, WPARAM(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            EXPECT_EQ(GetCursor(), hand) << id;
        }
        for (int id : {IDC_ABOUT_BANNER, IDC_ABOUT_OK}) {
            HWND control = GetDlgItem(dialog, id);
            POINT p = centreOf(control);
            LRESULT hit = SendMessageA(control, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
            if (id == IDC_ABOUT_BANNER) {
                EXPECT_EQ(hit, HTTRANSPARENT);
            }
            SetCursor(hand);
            SendMessageA(control, WM_SETCURSOR, WPARAM(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            EXPECT_EQ(GetCursor(), arrow) << id;
        }
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

// Any other dialog of this thread (a box the shell might show) is recorded and closed.
HWND aboutDialog;
// The captions of the boxes found, each in brackets, or empty when none appeared. It stands at
// namespace scope because a timer procedure gets no pointer of the caller's own.
std::string strayWindows;
// Standard dialogs and message boxes have the window class #32770. The about box has it as well
// and is left out by its handle. TRUE on both paths keeps the enumeration going to the thread's
// last window.
BOOL CALLBACK closeStray(HWND window, LPARAM) {
    char className[16] = {}, caption[128] = {};
    GetClassNameA(window, className, sizeof className);
    if (window == aboutDialog || strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    GetWindowTextA(window, caption, sizeof caption);
    strayWindows += std::string("[") + caption + "]";
    // The commands are posted, not sent, so the box ends in its own message loop after the
    // enumeration. Both are posted because a box may have only one of the two buttons.
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}
// Called when a message loop of this thread dispatches WM_TIMER. The loop of a modal box counts
// too, so a stray box is closed even while the click that opened it has not returned.
void CALLBACK watchForStrays(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), closeStray, 0);
}

TEST_F(About, AClickOnALinkTheShellCannotOpenDoesNothingAndSaysNothing) {
    // The action captures nothing, so the path must be static to be reached from it. It is
    // assigned separately because a static initialiser would run once only.
    static std::string missing;
    missing = folder.file("no-such-page.tevrano-link");
    withAbout([](HWND dialog) {
        aboutDialog = dialog;
        strayWindows.clear();
        // A timer without a window gets its identifier from SetTimer, and KillTimer needs that
        // identifier. At 20 ms the 200 ms of pumping below leave room for about ten looks.
        UINT_PTR watchdog = SetTimer(nullptr, 0, 20, watchForStrays);
        HWND link = GetDlgItem(dialog, IDC_ABOUT_WEB);
        SetWindowTextA(link, missing.c_str());
        EXPECT_EQ(SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)), 0);
        pumpMessages(200);
        KillTimer(nullptr, watchdog);
        EXPECT_EQ(strayWindows, "");
        EXPECT_TRUE(IsWindow(dialog));
        SendMessageA(dialog, WM_COMMAND, IDC_ABOUT_OK, 0);
    });
}

TEST_F(About, EnterEscapeTheCloseBoxAndOkCloseIt) {
    struct Way {
        const char* name;
        void (*close)(HWND dialog);
    };
    // The keys are posted to the control with the focus so that they pass through the dialog's
    // message loop, which turns Enter and Escape into commands. Sent straight to the control, they
    // would miss that step.
    const Way ways[] = {
        {"Enter", [](HWND d) { PostMessageA(GetFocus() ? GetFocus() : d, WM_KEYDOWN, VK_RETURN, 1); }},
        {"Escape", [](HWND d) { PostMessageA(GetFocus() ? GetFocus() : d, WM_KEYDOWN, VK_ESCAPE, 1); }},
        {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"OK button", [](HWND d) { SendMessageA(GetDlgItem(d, IDC_ABOUT_OK), BM_CLICK, 0, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Statics let the captureless action see this round's way and hand the font back. They
        // keep their values between rounds, so both are set anew; a font that is not null
        // afterwards proves that the action ran this time.
        static const Way* current;
        static HFONT font;
        current = &way;
        font = nullptr;
        withAbout([](HWND dialog) {
            font = aboutLinkFont(dialog);
            ShowWindow(dialog, SW_SHOWNORMAL);
            SetForegroundWindow(dialog);
            SetFocus(GetDlgItem(dialog, IDC_ABOUT_OK));
            current->close(dialog);
        });
        ASSERT_NE(font, nullptr);
        // GetObjectType gives 0 for a handle that no longer names a GDI object, so the handle can
        // be tested after the dialog has deleted the font.
        EXPECT_EQ(GetObjectType(font), 0u) << "the font goes with the dialog";
    }
}

TEST_F(About, OpeningItTwoHundredTimesLeaksNoGdiObject) {
    // Taken before the first opening, to be compared with the handle that the same call gives
    // after the last one.
    HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_LINK_CURSOR));
    for (int i = 0; i < 200; ++i) {
        static HFONT font;
        font = nullptr;
        withAbout([](HWND dialog) {
            font = aboutLinkFont(dialog);
            SendMessageA(dialog, WM_COMMAND, IDC_ABOUT_OK, 0);
        });
        ASSERT_NE(font, nullptr);
        // The one object the dialog makes is gone with it.
        ASSERT_EQ(GetObjectType(font), 0u) << "opening " << i;
    }
    // The pointer is the program's shared cursor resource, not a new object each time.
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_LINK_CURSOR)), cursor);
}

}  // namespace
