// High contrast and the dark title bar. A test layer answers the program's questions to the system:
// whether high contrast is on and which colours it gives, and the title bar's attribute as the
// window manager would take it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "settings/settings_win.h"
#include "support_win.h"
#include "base/app_state_win.h"
#include "view/view_records_win.h"
#include "view/window_colours_win.h"

namespace {

// Switches high contrast on and off for the program alone, leaving the system's setting as it is,
// and checks the colours drawn and the value passed for the title bar. One flag steers both
// replaced queries, so the contrast state and the two system colours change together. The tests
// change the flag or the stored colours, call systemChanged to make the program ask again, and
// then read the picture or the log of attributes.
bool contrastOn = false;
// Both differ from the colours the drawing test stores, so a pixel shows which pair was used.
const COLORREF kSystemWindow = RGB(0, 0, 0), kSystemText = RGB(255, 255, 0);

decltype(&SystemParametersInfoW) realParameters;
decltype(&GetSysColor) realSysColor;
decltype(&GetProcAddress) realProcAddress;

BOOL WINAPI answeredParameters(UINT action, UINT size, PVOID value, UINT flags) {
    if (action != SPI_GETHIGHCONTRAST) return realParameters(action, size, value, flags);
    auto* contrast = static_cast<HIGHCONTRASTW*>(value);
    contrast->dwFlags = contrastOn ? HCF_HIGHCONTRASTON | HCF_AVAILABLE : HCF_AVAILABLE;
    contrast->lpszDefaultScheme = nullptr;
    return TRUE;
}

DWORD WINAPI answeredSysColor(int index) {
    if (!contrastOn) return realSysColor(index);
    if (index == COLOR_WINDOW) return kSystemWindow;
    if (index == COLOR_WINDOWTEXT) return kSystemText;
    return realSysColor(index);
}

struct Attribute {
    HWND window;
    DWORD attribute;
    BOOL value;
};
std::vector<Attribute> attributes;

HRESULT WINAPI recordedAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    // The value is read only when its size is that of a BOOL; a call with another size is answered
    // with success but not logged.
    if (size == sizeof(BOOL)) attributes.push_back({window, attribute, *static_cast<const BOOL*>(value)});
    return S_OK;
}

FARPROC WINAPI answeredProcAddress(HMODULE module, LPCSTR name) {
    // GetProcAddress also accepts an ordinal in place of a name, with the high word zero;
    // comparing that as a string would read from an invalid address.
    if (HIWORD(name) && strcmp(name, "DwmSetWindowAttribute") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(recordedAttribute));
    return realProcAddress(module, name);
}

struct WindowColours : MainWindowTest {
    void SetUp() override {
        static bool installed =
            replaceImport("user32.dll", "SystemParametersInfoW", reinterpret_cast<void*>(answeredParameters),
                          reinterpret_cast<void**>(&realParameters)) &&
            replaceImport("user32.dll", "GetSysColor", reinterpret_cast<void*>(answeredSysColor),
                          reinterpret_cast<void**>(&realSysColor)) &&
            replaceImport("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(answeredProcAddress),
                          reinterpret_cast<void**>(&realProcAddress));
        ASSERT_TRUE(installed);
        contrastOn = false;
        attributes.clear();
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        setViewClientSize(400, 200);
        installText("Высокая контрастность\r\nвторая строка\r\n");
    }
    void TearDown() override {
        // TearDown runs even after a failed ASSERT has ended the test, so the flag does not stay
        // on for the window's close or the next test.
        contrastOn = false;
        MainWindowTest::TearDown();
    }
    static void systemChanged() {
        SendMessageA(appState.mainWindow, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        pumpMessages(20);
    }
};

// 0x00RRGGBB, as the view's picture holds its pixels.
uint32_t pictureColour(COLORREF colour) {
    // Swaps the order of the channels: a COLORREF has red in the low byte, so RGB(255, 255, 0) is
    // 0x0000FFFF there and 0xFFFF00 in the picture.
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

bool holds(const ViewPicture& picture, uint32_t colour) {
    for (uint32_t pixel : picture.pixels)
        if (pixel == colour) return true;
    return false;
}

// In high contrast the view is drawn in the system's window and window text colours; the stored
// colours stay, are saved as they are, and come back when high contrast ends.
TEST_F(WindowColours, HighContrastDrawsInTheSystemsColours) {
    viewState.textColor = RGB(10, 60, 10);
    viewState.backColor = RGB(250, 240, 200);
    systemChanged();
    ViewPicture before = captureView();
    EXPECT_EQ(before.pixel(1, 1), pictureColour(viewState.backColor));

    contrastOn = true;
    systemChanged();
    ViewPicture contrast = captureView();
    EXPECT_EQ(contrast.pixel(1, 1), pictureColour(kSystemWindow));
    EXPECT_TRUE(holds(contrast, pictureColour(kSystemText))) << "the text in the system's text colour";
    EXPECT_FALSE(holds(contrast, pictureColour(viewState.backColor)));
    EXPECT_EQ(viewState.backColor, RGB(250, 240, 200));
    EXPECT_EQ(viewState.textColor, RGB(10, 60, 10));

    contrastOn = false;
    systemChanged();
    ViewPicture after = captureView();
    // The text and the client size are the same in both pictures, so each pixel must match, not
    // just the background.
    EXPECT_EQ(after.pixels, before.pixels);
    // The window is closed here so that the settings file can be read afterwards. It holds colours
    // as decimal COLORREF values: RGB(250, 240, 200) is 13168890.
    EXPECT_EQ(closeMainWindow(), 0);
    const std::string ini = readFile(folder.file("tevrano.ini"));
    EXPECT_EQ(iniValue(ini, "P1", "FNC"), std::to_string(RGB(250, 240, 200)));
    EXPECT_EQ(iniValue(ini, "P1", "FTC"), std::to_string(RGB(10, 60, 10)));
    ASSERT_NE(startMainWindow(folder.path), nullptr);  // for the fixture's close
}

// The title bar is asked to be dark exactly while the background shown is dark.
TEST_F(WindowColours, TheTitleBarFollowsTheBackground) {
    struct Case {
        COLORREF back;
        bool contrast;
        BOOL dark;
    };
    // The last two cases expect dark whatever colour is stored, because in high contrast the
    // background shown is the system's black.
    const Case cases[] = {
        {RGB(255, 255, 255), false, FALSE}, {RGB(20, 20, 30), false, TRUE},
        {RGB(200, 200, 190), false, FALSE}, {RGB(90, 90, 90), false, TRUE},
        {RGB(255, 255, 255), true, TRUE},   {RGB(20, 20, 30), true, TRUE},
    };
    for (const Case& c : cases) {
        viewState.backColor = c.back;
        contrastOn = c.contrast;
        attributes.clear();
        systemChanged();
        // One settings change must lead to exactly one request, even when the answer is the same
        // as in the case before.
        ASSERT_EQ(attributes.size(), 1u);
        EXPECT_EQ(attributes[0].window, appState.mainWindow);
        EXPECT_EQ(attributes[0].attribute, 20u);
        EXPECT_EQ(attributes[0].value, c.dark) << std::hex << c.back << " contrast " << c.contrast;
    }
}

}  // namespace
