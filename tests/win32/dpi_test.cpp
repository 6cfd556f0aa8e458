// The program at 120, 144 and 192 dots per inch: the layout, the picture and the panel are the 96-dpi
// ones in proportion, the settings file keeps its 96-dpi values, the autoscroll moves dpi / 96 pixels
// a tick on average in whole pixels spread evenly, and a change of resolution keeps the top line.
//
// Wine takes the resolution from the registry when a process starts, so each resolution runs in a
// child process of this test (this executable again, running the AtDpi tests) with LogPixels set for
// it; the parent measures the same situation at 96 dpi first and hands the child its figures.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/autoscroll.h"
#include "view/autoscroll_win.h"
#include "view/dpi_win.h"
#include "view/layout.h"
#include "view/line_table.h"
#include "view/view_records_win.h"
#include "view/busy_win.h"
#include "view/painter_win.h"
#include "view/font_layout_win.h"

namespace {

const char kDpiVariable[] = "TEVRANO_TEST_DPI";              // set in a child: the resolution it runs at
const char kReferenceVariable[] = "TEVRANO_TEST_REFERENCE";  // the parent's 96-dpi figures
const char kDesktopKey[] = "Control Panel\\Desktop";

// Margins of every size, a font in points, a white background; the view is 600 x 400 at 96 dpi.
const char kFixture[] = "[H]\r\nPN=1\r\nCP=1\r\n[P1]\r\nFNC=16777215\r\nSAP=20\r\nAO=0\r\nFH=12\r\n"
                        "ML=10\r\nMT=7\r\nMR=12\r\nMB=3\r\n";
const char kDefaultFontFixture[] = "[H]\r\nPN=1\r\nCP=1\r\n[P1]\r\nFNC=16777215\r\nSAP=20\r\nAO=0\r\n";
constexpr int kViewWidth = 600, kViewHeight = 400;
constexpr uint32_t kWhitePixel = 0xFFFFFF;

std::string environment(const char* name) {
    char value[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length && length < sizeof value ? value : "";
}

uint32_t childDpi() { return uint32_t(atoi(environment(kDpiVariable).c_str())); }

std::string text() {
    std::string t;
    for (int p = 0; p < 60; ++p) {
        for (int w = 0; w < 14 + p % 5 * 6; ++w) t += w % 3 ? "слово " : "длинноеслово ";
        t += "конец.\r\n";
    }
    return t;
}

// What a reader sees of the layout: the view's fields and, from its picture, where the ink of the
// first lines lies.
using Figures = std::map<std::string, int>;

Figures measure(const std::string& folderPath, const char* fixture, uint32_t dpi) {
    writeFile(folderPath + "\\tevrano.ini", fixture);
    Figures f;
    if (!startMainWindow(folderPath)) return f;
    setViewClientSize(scaleForDpi(kViewWidth, kBaseDpi, dpi), scaleForDpi(kViewHeight, kBaseDpi, dpi));
    installText(text());
    ViewPicture picture = captureView();
    f["dpi"] = int(viewState.dpi);
    f["lineHeight"] = int(viewState.lineHeight);
    f["visibleLines"] = int(viewState.visibleLines);
    f["marginLeft"] = viewState.marginLeft;
    f["marginTop"] = viewState.marginTop;
    f["marginRight"] = viewState.marginRight;
    f["marginBottom"] = viewState.marginBottom;
    f["fontHeight"] = viewState.logFont.height;
    RECT main = {}, view = {};
    GetClientRect(appState.mainWindow, &main);
    GetWindowRect(appState.viewWindow, &view);
    f["strip"] = int(main.right - (view.right - view.left));
    RECT faster = {};
    GetWindowRect(GetDlgItem(appState.panelWindow, IDC_PANEL_FASTER), &faster);
    MapWindowPoints(nullptr, appState.panelWindow, reinterpret_cast<POINT*>(&faster), 2);
    f["fasterLeft"] = faster.left;
    f["fasterWidth"] = faster.right - faster.left;

    // The first line is justified: its ink spans the text width. Ink rows of the first line, from
    // the line's top, and the blank columns left and right of the first three lines.
    int top = viewState.marginTop, lh = int(viewState.lineHeight);
    int inkTop = -1, inkBottom = -1;
    for (int y = top; y < top + lh; ++y)
        if (!picture.rowsAre(y, y + 1, kWhitePixel)) {
            if (inkTop < 0) inkTop = y - top;
            inkBottom = y - top;
        }
    f["inkTop"] = inkTop;
    f["inkBottom"] = inkBottom;
    f["blankRight"] = picture.width - 1 - picture.rightmostInk(top, top + 3 * lh, kWhitePixel);
    int leftmost = picture.width;
    for (int y = top; y < top + 3 * lh; ++y)
        for (int x = 0; x < leftmost; ++x)
            if (picture.pixel(x, y) != kWhitePixel) leftmost = x;
    f["blankLeft"] = leftmost;
    f["blankTopRows"] = picture.rowsAre(0, top, kWhitePixel) ? 1 : 0;

    // The dialogs, laid out by the system from their templates.
    const struct {
        const char *caption, *name;
        WPARAM command;
    } dialogs[] = {{"About program", "about", CMD_ABOUT}, {"Properties", "properties", CMD_PROPERTIES}};
    for (const auto& d : dialogs) {
        RECT client = {};
        withDialog(d.caption, d.command, [&client](HWND dialog) {
            GetClientRect(dialog, &client);
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        f[std::string(d.name) + ".width"] = client.right;
        f[std::string(d.name) + ".height"] = client.bottom;
    }
    return f;
}

// Whether the settings file has the line key=value.
bool hasLine(const std::string& ini, const std::string& line) {
    size_t at = ini.find("\n" + line);
    size_t end = at + 1 + line.size();
    return at != std::string::npos && (end == ini.size() || ini[end] == '\r');
}

std::string figuresText(const Figures& f) {
    std::string out;
    for (const auto& [name, value] : f) out += name + " " + std::to_string(value) + "\n";
    return out;
}

Figures figuresFrom(const std::string& text) {
    Figures f;
    size_t at = 0;
    while (at < text.size()) {
        size_t space = text.find(' ', at), end = text.find('\n', at);
        if (space == std::string::npos || end == std::string::npos) break;
        f[text.substr(at, space - at)] = atoi(text.substr(space + 1, end - space - 1).c_str());
        at = end + 1;
    }
    return f;
}

// LogPixels of the current user set for the life of the object, then put back as it was.
struct LogPixels {
    HKEY key = nullptr;
    DWORD before = 0;
    bool had = false;
    explicit LogPixels(DWORD dpi) {
        RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr);
        DWORD size = sizeof before, type = 0;
        had = RegQueryValueExA(key, "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&before), &size) ==
              ERROR_SUCCESS;
        RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~LogPixels() {
        if (had)
            RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before),
                           sizeof before);
        else
            RegDeleteValueA(key, "LogPixels");
        RegCloseKey(key);
    }
};

// This executable again, running the AtDpi tests at dpi; its exit code, its output in *output.
DWORD runChild(uint32_t dpi, const std::string& reference, const TempFolder& folder, std::string* output) {
    LogPixels pixels(dpi);
    SetEnvironmentVariableA(kDpiVariable, std::to_string(dpi).c_str());
    SetEnvironmentVariableA(kReferenceVariable, reference.c_str());
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string line = std::string("\"") + module + "\" --gtest_filter=AtDpi.*";
    std::string log = folder.file("child.log");
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out =
        CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
    PROCESS_INFORMATION info = {};
    BOOL started = CreateProcessA(module, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.path.c_str(),
                                  &startup, &info);
    SetEnvironmentVariableA(kDpiVariable, nullptr);
    SetEnvironmentVariableA(kReferenceVariable, nullptr);
    DWORD code = STILL_ACTIVE;
    if (started) {
        WaitForSingleObject(info.hProcess, 120000);
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    CloseHandle(out);
    *output = readFile(log);
    return started ? code : DWORD(-1);
}

struct ProgramAtDpi : ::testing::TestWithParam<uint32_t> {};

TEST_P(ProgramAtDpi, LaysOutDrawsAndScrollsInProportion) {
    TempFolder folder;
    TempFolder plain, defaults;
    std::string reference = figuresText(measure(plain.path, kFixture, kBaseDpi));
    EXPECT_EQ(closeMainWindow(), 0);
    Figures defaultFont = measure(defaults.path, kDefaultFontFixture, kBaseDpi);
    EXPECT_EQ(closeMainWindow(), 0);
    reference += "default.lineHeight " + std::to_string(defaultFont["lineHeight"]) + "\n";
    writeFile(folder.file("reference.txt"), reference);
    std::string output;
    DWORD code = runChild(GetParam(), folder.file("reference.txt"), folder, &output);
    EXPECT_EQ(code, 0u) << output;
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ProgramAtDpi, ::testing::Values(120u, 144u, 192u));

// --- In the child, at its resolution --------------------------------------------------------------

struct AtDpi : ::testing::Test {
    uint32_t dpi = 0;
    Figures reference;
    void SetUp() override {
        dpi = childDpi();
        if (dpi == 0) GTEST_SKIP() << "runs in a child process at another resolution";
        reference = figuresFrom(readFile(environment(kReferenceVariable)));
        ASSERT_EQ(reference["dpi"], int(kBaseDpi));
    }
    int scaled(const char* name) { return scaleForDpi(reference[name], kBaseDpi, dpi); }
    // |value - reference * dpi / 96| within `pixels`.
    void expectNear(const Figures& f, const char* name, double pixels) {
        double expected = reference[name] * double(dpi) / kBaseDpi;
        EXPECT_NEAR(f.at(name), expected, pixels)
            << name << " at " << dpi << " dpi, " << reference[name] << " at 96";
    }
};

TEST_F(AtDpi, LayoutPictureAndSettingsAreThe96DpiOnesInProportion) {
    TempFolder folder;
    Figures f = measure(folder.path, kFixture, dpi);
    ASSERT_EQ(f["dpi"], int(dpi)) << "the window's resolution is the one the registry gives";
    EXPECT_EQ(windowDpi(appState.mainWindow), dpi);

    // Sizes the program sets itself are exact; the font's are the rasteriser's, within its rounding
    // (the pixel size from the points, the ascent and the descent each rounded).
    for (const char* name :
         {"marginLeft", "marginTop", "marginRight", "marginBottom", "strip", "fasterLeft", "fasterWidth"})
        EXPECT_EQ(f[name], scaled(name)) << name;
    EXPECT_EQ(f["fontHeight"], -MulDiv(12, int(dpi), 72)) << "12 points at this resolution";
    expectNear(f, "lineHeight", 1.5);
    EXPECT_NEAR(f["visibleLines"], reference["visibleLines"], 1);

    // The picture: blank margins of the scaled width, the first line's ink where the 96-dpi one is.
    EXPECT_EQ(f["blankTopRows"], 1);
    expectNear(f, "blankLeft", 2);
    expectNear(f, "blankRight", 2);
    expectNear(f, "inkTop", 2);
    expectNear(f, "inkBottom", 2);

    // The dialogs grow with the resolution, as the system lays them out from their dialog units.
    // Those follow the dialog font's average character, whose whole pixels grow less evenly than the
    // resolution (at 120 dpi Wine's dialogs are 1.14 times as large, at 192 dpi 1.85 times): the
    // growth is at least half the resolution's and at most a tenth beyond it.
    double growth = double(dpi) / kBaseDpi;
    for (const char* name : {"about.width", "about.height", "properties.width", "properties.height"}) {
        EXPECT_GE(f[name], reference[name] * (1 + (growth - 1) / 2))
            << name << ", " << reference[name] << " at 96";
        EXPECT_LE(f[name], reference[name] * growth * 1.1) << name << ", " << reference[name] << " at 96";
    }

    // The properties dialog shows the margins as the settings file has them.
    withDialog("Properties", CMD_PROPERTIES, [](HWND dialog) {
        char text[16];
        const std::pair<int, const char*> boxes[] = {{IDC_PROP_MARGIN_LEFT, "10"},
                                                     {IDC_PROP_MARGIN_TOP, "7"},
                                                     {IDC_PROP_MARGIN_RIGHT, "12"},
                                                     {IDC_PROP_MARGIN_BOTTOM, "3"}};
        for (const auto& [id, shown] : boxes) {
            GetDlgItemTextA(dialog, id, text, sizeof text);
            EXPECT_STREQ(text, shown) << id;
        }
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(viewState.marginLeft, scaled("marginLeft")) << "a margin confirmed unchanged keeps its pixels";

    ASSERT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.file("tevrano.ini"));
    for (const char* line : {"FH=12", "ML=10", "MT=7", "MR=12", "MB=3"})
        EXPECT_TRUE(hasLine(ini, line)) << "stored at 96 dpi: " << line;
}

TEST_F(AtDpi, TheSystemsDefaultFontGrowsInProportion) {
    TempFolder folder;
    Figures f = measure(folder.path, kDefaultFontFixture, dpi);
    EXPECT_NEAR(f["lineHeight"], reference["default.lineHeight"] * double(dpi) / kBaseDpi, 1.5);
    EXPECT_EQ(closeMainWindow(), 0);
}

// The autoscroll timer's routine, counted: after each tick the step it made is recorded (the
// position read under busy, as the painter reads it).
using TimeSetEvent = MMRESULT(WINAPI*)(UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT);
TimeSetEvent realTimeSetEvent = nullptr;
LPTIMECALLBACK programTick = nullptr;
constexpr int kMostSteps = 400;
std::atomic<int> stepCount{0};
int steps[kMostSteps];
uint32_t lastLine = 0;
int32_t lastY = 0;

void CALLBACK countedTick(UINT timer, UINT message, DWORD_PTR user, DWORD_PTR a, DWORD_PTR b) {
    programTick(timer, message, user, a, b);
    uint8_t idle = kIdle;
    while (!viewState.busy.compare_exchange_weak(idle, kStepping)) idle = kIdle;
    uint32_t line = viewState.firstLine;
    int32_t y = viewState.firstLineY;
    releaseBusy();
    int moved = int(line - lastLine) * int(viewState.lineHeight) + (lastY - y);
    lastLine = line;
    lastY = y;
    int n = stepCount.load();
    if (moved != 0 && n < kMostSteps) {  // 0: a tick that found a paint running and was skipped
        steps[n] = moved;
        stepCount.store(n + 1);
    }
}

MMRESULT WINAPI countedTimeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK routine, DWORD_PTR user,
                                    UINT flags) {
    if (flags & TIME_PERIODIC) {
        programTick = routine;
        routine = countedTick;
    }
    return realTimeSetEvent(delay, resolution, routine, user, flags);
}

TEST_F(AtDpi, AutoscrollMovesDpiOver96PixelsATickSpreadEvenly) {
    ASSERT_TRUE(replaceImport("winmm.dll", "timeSetEvent", reinterpret_cast<void*>(countedTimeSetEvent),
                              reinterpret_cast<void**>(&realTimeSetEvent)));
    TempFolder folder;
    measure(folder.path, kFixture, dpi);
    lastLine = viewState.firstLine;
    lastY = viewState.firstLineY;
    stepCount = 0;
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    ASSERT_TRUE(viewState.autoscrollOn.load());
    pumpUntil([] { return stepCount.load() >= 60; }, 10000);
    killAutoscrollTimer();
    MSG msg;  // the tick paint still waiting, as the message loop would dispatch it
    while (PeekMessageA(&msg, appState.viewWindow, kTickPaintMessage, kTickPaintMessage, PM_REMOVE))
        DispatchMessageA(&msg);
    UpdateWindow(appState.viewWindow);
    int n = stepCount.load();
    ASSERT_GE(n, 24);

    // Every step is a whole number of pixels next to dpi / 96, and every run of as many ticks as the
    // pattern repeats after moves exactly its share: at 144, 1 and 2 alternate (3 pixels in 2 ticks).
    int low = int(dpi / kBaseDpi), high = int((dpi + kBaseDpi - 1) / kBaseDpi);
    uint32_t a = dpi, b = kBaseDpi;
    while (b) {
        uint32_t r = a % b;
        a = b;
        b = r;
    }
    int period = int(kBaseDpi / a), share = int(dpi / a);
    std::string seen;
    for (int i = 0; i < n; ++i) seen += std::to_string(steps[i]) + " ";
    for (int i = 0; i < n; ++i) EXPECT_TRUE(steps[i] == low || steps[i] == high) << seen;
    for (int i = 0; i + period <= n; ++i) {
        int sum = 0;
        for (int k = 0; k < period; ++k) sum += steps[i + k];
        ASSERT_EQ(sum, share) << "ticks " << i << " on: " << seen;
    }

    // The moved picture is the full repaint's, after steps of more than one pixel.
    ViewPicture shown = copyViewPixels();
    ViewPicture repainted = captureView();
    ASSERT_EQ(shown.width, repainted.width);
    ASSERT_EQ(shown.height, repainted.height);
    EXPECT_TRUE(shown.pixels == repainted.pixels) << "the tick paints left a picture a repaint does not give";
    EXPECT_EQ(closeMainWindow(), 0);
}

// --- A change of resolution, at 96 dpi in this process ----------------------------------------------

struct DpiChange : MainWindowTest {};

TEST_F(DpiChange, TheViewFollowsAtOnceKeepingItsTopLineAndTheFileKeeps96DpiValues) {
    ASSERT_EQ(viewState.dpi, kBaseDpi);
    setViewClientSize(600, 400);
    viewState.logFont.height = -16;
    applyFont();
    installText(text());
    // A few pages down, through the scroll bar, which leaves the opening position behind.
    for (int i = 0; i < 3; ++i) SendMessageA(appState.mainWindow, WM_VSCROLL, SB_PAGEDOWN, 0);
    uint32_t top = viewState.firstLine;
    ASSERT_GT(top, 5u);
    std::string topText = shownLine(top);
    uint32_t lineHeight = viewState.lineHeight;

    const struct {
        UINT dpi;
        int32_t margin, fontHeight, strip;
    } steps[] = {{144, 8, -24, 24}, {192, 10, -32, 32}, {120, 6, -20, 20}, {96, 5, -16, 16}};
    for (const auto& step : steps) {
        RECT window = {};
        GetWindowRect(appState.mainWindow, &window);
        RECT suggested = {window.left + 10, window.top + 5, window.left + 10 + 700 * int(step.dpi) / 96,
                          window.top + 5 + 500 * int(step.dpi) / 96};
        SendMessageA(appState.mainWindow, WM_DPICHANGED, MAKEWPARAM(step.dpi, step.dpi), LPARAM(&suggested));
        RECT now = {};
        GetWindowRect(appState.mainWindow, &now);
        EXPECT_TRUE(EqualRect(&now, &suggested))
            << "the window takes the suggested rectangle at " << step.dpi;
        EXPECT_EQ(viewState.dpi, step.dpi);
        EXPECT_EQ(viewState.marginLeft, step.margin) << step.dpi;
        EXPECT_EQ(viewState.marginBottom, step.margin) << step.dpi;
        EXPECT_EQ(viewState.logFont.height, step.fontHeight) << step.dpi;
        EXPECT_EQ(viewState.scrollBarWidth, step.strip) << step.dpi;
        EXPECT_EQ(viewState.firstLineY, viewState.marginTop);
        EXPECT_EQ(shownLine(viewState.firstLine), topText) << "the top line stays at " << step.dpi;
        if (step.dpi == 192) {
            EXPECT_GT(viewState.lineHeight, lineHeight * 3 / 2) << "the font made anew";
        }
    }
    EXPECT_EQ(viewState.lineHeight, lineHeight) << "back at 96 dpi, the font of before";

    RECT at144 = {0, 0, 900, 700};
    SendMessageA(appState.mainWindow, WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&at144));
    // Closed at 144 dpi: the settings file has the 96-dpi values.
    ASSERT_EQ(closeMainWindow(), 0);
    std::string ini = readFile(folder.file("tevrano.ini"));
    for (const char* line : {"FH=12", "ML=5", "MT=5", "MR=5", "MB=5"})
        EXPECT_TRUE(hasLine(ini, line)) << "stored at 96 dpi: " << line;
    ASSERT_NE(startMainWindow(folder.path), nullptr);  // for the fixture's close
}

}  // namespace
