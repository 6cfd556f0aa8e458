// The speed indicator: its text for the steps of each mode, that every way of changing the speed shows
// it over the view without taking the focus and that it goes by itself, and that the view's picture
// under it, moving at full speed, ends exactly as a full repaint draws it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/panel_win.h"
#include "view/reading_note_win.h"
#include "view/speed_indicator_win.h"
#include "view/view_records_win.h"

namespace {

std::string textFor(uint32_t mode, uint32_t speed, uint32_t maxTimerPeriod = 1000000) {
    char text[64] = {};
    speedIndicatorText(mode, speed, maxTimerPeriod, text, sizeof text);
    return text;
}

TEST(SpeedIndicatorText, TheStepAndThePixelsPerSecondOfItsTick) {
    const struct {
        uint32_t mode, speed, maxTimerPeriod;
        const char* text;
    } kCases[] = {
        {Smooth, 15, 1000000, "Скорость 15 · 67 пикс./с"},  // 15 ms a pixel, rounded
        {Smooth, 20, 1000000, "Скорость 20 · 100 пикс./с"},
        {Smooth, 5, 1000000, "Скорость 5 · 15 пикс./с"},  // 66 ms
        {Smooth, 1, 1000000, "Скорость 1 · 1 пикс./с"},   // 1000 ms, still per second
        {Smooth, 0, 1000000, "Скорость 1 · 1 пикс./с"},   // a damaged value, brought into the range
        {Smooth, 99, 1000000, "Скорость 20 · 100 пикс./с"},
        {Wave, 61, 1000000, "Скорость 61 · 10 пикс./с"},  // 100 ms
        {HalfScreen, 60, 1000000, "Скорость 60 · 1 пикс. за 3 с"},
        {HalfScreen, 1, 1000000, "Скорость 1 · 1 пикс. за 180 с"},
        {HalfScreen, 1, 60000, "Скорость 1 · 1 пикс. за 60 с"},  // the period divided to the timer's limit
    };
    for (const auto& c : kCases)
        EXPECT_EQ(textFor(c.mode, c.speed, c.maxTimerPeriod), c.text) << c.mode << " " << c.speed;
    // The program's own texts are Windows-1251: "С" is 0xD1 and the dot 0xB7.
    std::string text = textFor(Smooth, 15);
    EXPECT_EQ(uint8_t(text[0]), 0xD1);
    EXPECT_NE(text.find('\xB7'), std::string::npos);
}

struct SpeedIndicator : MainWindowTest {
    void SetUp() override {
        MainWindowTest::SetUp();
        setViewClientSize(600, 400);
        installText(numberedLines(300));
    }
};

void key(WPARAM code) {
    SendMessageA(appState.mainWindow, WM_KEYDOWN, code, 0);
    pumpMessages(30);
}

// The speed as the settings set it: the trackbar's position, which the steps start from.
void setSpeed(uint32_t speed) {
    viewState.speed = speed;
    setSpeedTrackbar();
}

// Paragraphs of words, several lines each.
std::string paragraphWords(int count) {
    std::string text;
    for (int p = 0; p < count; ++p) {
        for (int w = 0; w < 30; ++w) text += w % 3 ? "слово " : "и ";
        text += "конец.\r\n";
    }
    return text;
}

bool showing() { return speedIndicatorWindow() && IsWindowVisible(speedIndicatorWindow()); }

TEST_F(SpeedIndicator, EveryWayOfChangingTheSpeedShowsItOverTheViewWithoutTheFocus) {
    EXPECT_FALSE(showing()) << "before any step";
    HWND trackbar = GetDlgItem(appState.panelWindow, IDC_PANEL_SPEED);
    const struct {
        const char* way;
        std::function<void()> act;
        uint32_t speed;
    } kWays[] = {
        {"Left", [] { key(VK_LEFT); }, 14},
        {"Right", [] { key(VK_RIGHT); }, 15},
        {"the menu's Slower", [] { SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SLOWER, 0); }, 14},
        {"the menu's Faster", [] { SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FASTER, 0); }, 15},
        {"the panel's slower button",
         [] { SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_SLOWER, 0); }, 14},
        {"the trackbar dragged",
         [trackbar] {
             SendMessageA(appState.panelWindow, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 8), LPARAM(trackbar));
         },
         7},  // one step beyond the drag
    };
    setSpeed(15);
    for (const auto& w : kWays) {
        SCOPED_TRACE(w.way);
        hideSpeedIndicator();
        w.act();
        ASSERT_EQ(viewState.speed, w.speed);
        ASSERT_TRUE(showing());
        HWND shown = speedIndicatorWindow();
        EXPECT_EQ(windowText(shown), textFor(Smooth, w.speed));
        EXPECT_EQ(GetFocus(), appState.mainWindow);
        EXPECT_NE(GetActiveWindow(), shown);
        LONG exStyle = GetWindowLongA(shown, GWL_EXSTYLE);
        EXPECT_EQ(exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE),
                  LONG(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE));
        EXPECT_EQ(GetWindow(shown, GW_OWNER), appState.mainWindow);
        // Over the lower part of the view, centred across it.
        RECT view = {}, box = {};
        GetWindowRect(appState.viewWindow, &view);
        GetWindowRect(shown, &box);
        EXPECT_GT(box.top, (view.top + view.bottom) / 2);
        EXPECT_LT(box.bottom, view.bottom);
        EXPECT_LE(std::abs((box.left + box.right) - (view.left + view.right)), 4);
        EXPECT_GT(box.right - box.left, 40);
        // Clicks on it go to the view below.
        POINT centre = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        EXPECT_EQ(SendMessageA(shown, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTTRANSPARENT);
    }
    // A step asked for at the top of the range changes nothing and says so.
    setSpeed(20);
    hideSpeedIndicator();
    key(VK_RIGHT);
    EXPECT_TRUE(showing());
    EXPECT_EQ(windowText(speedIndicatorWindow()), textFor(Smooth, 20));
}

TEST_F(SpeedIndicator, InFullScreenItShowsOverTheWholeScreenView) {
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    pumpMessages();
    ASSERT_TRUE(viewState.fullScreen);
    key(VK_LEFT);
    ASSERT_TRUE(showing());
    RECT view = {}, box = {};
    GetWindowRect(appState.viewWindow, &view);
    GetWindowRect(speedIndicatorWindow(), &box);
    EXPECT_GT(box.top, (view.top + view.bottom) / 2);
    EXPECT_LT(box.bottom, view.bottom);
    // Above the full-screen window in the order of windows.
    bool above = false;
    for (HWND w = GetWindow(speedIndicatorWindow(), GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        above = above || w == appState.mainWindow;
    EXPECT_TRUE(above);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    pumpMessages();
}

TEST_F(SpeedIndicator, ItGoesByItselfAboutASecondAndAHalfAfterTheLastStep) {
    key(VK_RIGHT);
    ASSERT_TRUE(showing());
    pumpMessages(700);
    key(VK_RIGHT);  // its time starts again
    pumpMessages(1000);
    EXPECT_TRUE(showing()) << "gone before its time";
    EXPECT_TRUE(pumpUntil([] { return !showing(); }, 3000));
}

// While the text moves, the indicator gives one figure of words per minute: the one counted at the
// reading line, beside the speed; the note below it gives the time left.
TEST_F(SpeedIndicator, WordsPerMinuteAreOneFigure) {
    installText(paragraphWords(60));
    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    pumpMessages(1500);
    key(VK_RIGHT);
    ASSERT_TRUE(showing());
    std::string speed = windowText(speedIndicatorWindow());
    wchar_t note[320];
    readingNote(false, note, 320);
    key(VK_INSERT);
    size_t first = speed.find("сл./мин");
    EXPECT_NE(first, std::string::npos) << speed;
    EXPECT_EQ(speed.find("сл./мин", first + 1), std::string::npos) << speed;
    EXPECT_EQ(std::wstring(note).find(L"сл./мин"), std::wstring::npos) << narrow(note);
    EXPECT_EQ(std::wstring(note).find(L"до конца текста "), 0u) << narrow(note);
}

TEST_F(SpeedIndicator, TheMovingPictureUnderItEndsAsAFullRepaintDrawsIt) {
    key(VK_INSERT);
    ASSERT_TRUE(viewState.autoscrollOn);
    key(VK_RIGHT);
    ASSERT_TRUE(showing());
    pumpMessages(500);                                        // ticks paint while it covers the text
    ASSERT_TRUE(pumpUntil([] { return !showing(); }, 3000));  // and while it goes
    pumpMessages(300);
    key(VK_INSERT);
    pumpMessages(100);
    ViewPicture painted = copyViewPixels();
    ViewPicture full = captureView();
    ASSERT_EQ(painted.pixels.size(), full.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < full.pixels.size(); ++i) differ += painted.pixels[i] != full.pixels[i];
    EXPECT_EQ(differ, 0u);
}

}  // namespace
