// The paint benchmark: the program's own main window in full screen (the screen's size: 1920 x 1080 on
// the test display, 3840 x 2160 on the one scripts/bench starts for the 4K figures), a 16-pixel font,
// a long justified document from the corpus, autoscroll at speed 20 (one pixel every 10 ms) for five
// seconds. The view's window procedure is wrapped to time every WM_PAINT and every
// tick paint (the message a tick posts to the view for its picture); the ticks that stepped are read
// off the distance the text moved, so the tick itself is measured untouched.
// After the run, in the same process, what the incremental paint cannot go below: the move of the
// text band's pixels one row up, by ScrollDC in the view and by memmove in memory, with the pixels in
// the cache and with them coming from memory (after a sweep over 64 MB, as between two ticks the
// pixels go out to the display and other work runs).
//
// paint_bench                 the run, one line of results
// paint_bench --size WxH      the same, checking first that the screen (which full screen covers) is
//                             W x H, for figures of a given size; scripts/bench starts the display so
// paint_bench --smoke         a short run that only has to paint and step (the test suite's, so that
//                             the benchmark cannot rot); it fails when no tick stepped or none was painted
// paint_bench --widths        the advance widths of the benchmark font, as the table bench/ keeps
// paint_bench --mirror        the run with the picture mirrored left to right and upside down (a
//                             prompter's glass); --left-to-right and --upside-down mirror it one way
//                             only
// paint_bench --reading-line  the run with the reading line shown (with --mirror or without)
// paint_bench --beside        the main window in the left half of the screen instead of full screen
// paint_bench --second-view   the same with the second view beside it, its picture as large as the right
//                             half; the view's paints (timed) bring it along, so their times hold both
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "import/display_text.h"
#include "import/load_document.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/view_records_win.h"
#include "view/painter_win.h"
#include "view/font_layout_win.h"
#include "view/layout.h"
#include "view/second_view_win.h"
#include "view/view_handles_win.h"

namespace {

constexpr int kFontHeight = -16;  // a character height of 16 pixels
constexpr char kFaceName[] = "DejaVu Sans";
constexpr uint32_t kSpeed = 20;
constexpr DWORD kRunMs = 5000, kSmokeRunMs = 500;
constexpr DWORD kSettleMs = 500, kSmokeSettleMs = 100;
constexpr double kPeriodMs = 10.0;

const char* const kCorpusTexts[] = {
    "txt\\fortunes-ru_love.cp1251.crlf.txt",
    "txt\\vimtutor.ru.cp1251.crlf.txt",
    "txt\\fbsample_voina-i-mir.libru.cp1251.crlf.txt",
};

// The program's default font at the benchmark's size and face.
void setBenchFont(FontSpec& font) {
    setDefaultFont(font);
    font.height = kFontHeight;
    strcpy(font.faceName, kFaceName);
}

int printWidths() {
    FontSpec benchFont;
    setBenchFont(benchFont);
    LOGFONTA logFont = toLogFont(benchFont);
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontIndirectA(&logFont);
    HGDIOBJ old = SelectObject(dc, font);
    INT widths[256] = {};
    GetCharWidth32A(dc, 0, 255, widths);
    char face[64] = {};
    GetTextFaceA(dc, sizeof face, face);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    printf("// Advance widths of %s, character height %d pixels (cell height %ld), code page 1251,\n", face,
           -kFontHeight, long(metrics.tmHeight));
    printf("// measured with GetCharWidth32A by bench/win32/paint_bench --widths.\n");
    for (int i = 0; i < 256; ++i) printf("%d,%s", widths[i], i % 16 == 15 ? "\n" : " ");
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return 0;
}

// The document: the corpus texts loaded as the program loads them, until it is long.
std::u16string longDocument() {
    std::string raw;
    while (raw.size() < 2000000)
        for (const char* name : kCorpusTexts) raw += readFile(corpusPath(name));
    MemoryDocument memory = {reinterpret_cast<const uint8_t*>(raw.data()), raw.size()};
    DocumentFile file = memoryDocumentFile(memory);
    DocumentState state;
    RawText text;
    DocumentText display;
    if (!loadDocument(file, state, text, nullptr) ||
        !makeDisplayText(text, state.documentEncoding, state.documentFormat, display))
        return u"";
    std::u16string shown(display.text, display.textLength);
    free(display.textBlock);
    return shown;
}

WNDPROC viewProc = nullptr;
std::vector<double> paintMs;
LARGE_INTEGER frequency;

double now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

LRESULT CALLBACK timedViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT && message != kTickPaintMessage)
        return CallWindowProcA(viewProc, window, message, wParam, lParam);
    double start = now();
    LRESULT result = CallWindowProcA(viewProc, window, message, wParam, lParam);
    GdiFlush();
    paintMs.push_back(now() - start);
    return result;
}

// The distance the text has moved, in pixels: every line is lineHeight high.
int64_t pixelPosition() {
    return int64_t(viewState.firstLine) * viewState.lineHeight + (viewState.marginTop - viewState.firstLineY);
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t i = size_t(share * double(values.size() - 1) + 0.5);
    return values[i];
}

// The median time of `run`, repeated; `before` runs untimed ahead of each.
template <typename Before, typename Run> double medianMs(int repetitions, Before before, Run run) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        before();
        double start = now();
        run();
        times.push_back(now() - start);
    }
    return percentile(times, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false, flop = false, flip = false, readingLine = false, beside = false, second = false;
    long wantWidth = 0, wantHeight = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--widths") == 0) return printWidths();
        if (strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else if (strcmp(argv[i], "--mirror") == 0) {
            flop = flip = true;
        } else if (strcmp(argv[i], "--left-to-right") == 0) {
            flop = true;
        } else if (strcmp(argv[i], "--upside-down") == 0) {
            flip = true;
        } else if (strcmp(argv[i], "--reading-line") == 0) {
            readingLine = true;
        } else if (strcmp(argv[i], "--beside") == 0) {
            beside = true;
        } else if (strcmp(argv[i], "--second-view") == 0) {
            beside = second = true;
        } else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                   sscanf(argv[i + 1], "%ldx%ld", &wantWidth, &wantHeight) == 2 && wantWidth > 0 &&
                   wantHeight > 0) {
            ++i;
        } else {
            fprintf(stderr, "usage: paint_bench [--size WIDTHxHEIGHT] [--smoke] [--mirror | --left-to-right "
                            "| --upside-down] [--reading-line] "
                            "[--beside | --second-view]"
                            " | --widths\n");
            return 2;
        }
    }
    // Full screen covers the monitor: the size asked for has to be the screen's.
    long screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (wantWidth && (screenWidth != wantWidth || screenHeight != wantHeight)) {
        fprintf(stderr, "paint_bench: the screen is %ldx%ld, not %ldx%ld\n", screenWidth, screenHeight,
                wantWidth, wantHeight);
        return 2;
    }
    QueryPerformanceFrequency(&frequency);
    std::u16string document = longDocument();

    TempFolder folder;
    if (!startMainWindow(folder.path)) {
        fprintf(stderr, "paint_bench: no main window\n");
        return 1;
    }
    if (beside) {
        SetWindowPos(appState.mainWindow, nullptr, 0, 0, screenWidth / 2, screenHeight, SWP_NOZORDER);
    } else {
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_FULL_SCREEN, 0);
    }
    pumpMessages(300);
    setBenchFont(viewState.logFont);
    applyFont();
    installUnits(document);
    viewState.prompter.mirrorHorizontal = flop;
    viewState.prompter.mirrorVertical = flip;
    if (readingLine) viewState.prompter.readingLine = kReadingLineShown;
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
    RECT secondClient = {};
    if (second) {
        // Its client area the right half of the screen, its frame outside.
        SendMessageA(appState.mainWindow, WM_COMMAND, CMD_SECOND_VIEW, 0);
        RECT frame = {LONG(screenWidth / 2), 0, LONG(screenWidth), LONG(screenHeight)};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        HWND window = viewHandles.secondView;
        SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left,
                     frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(window, &secondClient);
    }
    pumpMessages(300);
    RECT client;
    GetClientRect(appState.viewWindow, &client);

    viewState.speed = kSpeed;
    SendDlgItemMessageA(appState.panelWindow, IDC_PANEL_SPEED, TBM_SETPOS, TRUE, kSpeed);
    viewProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(appState.viewWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(timedViewProc)));
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    pumpMessages(smoke ? kSmokeSettleMs : kSettleMs);

    paintMs.clear();
    int64_t startPosition = pixelPosition();
    double start = now();
    pumpMessages(smoke ? kSmokeRunMs : kRunMs);
    double elapsed = now() - start;
    int64_t stepped = pixelPosition() - startPosition;
    std::vector<double> paints = paintMs;
    SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    pumpMessages(100);

    double total = 0;
    for (double ms : paints) total += ms;
    // Whole periods only: a window a few milliseconds longer than 500 periods holds 500 or 501 ticks,
    // as the timer's phase falls.
    double expected = std::floor(elapsed / kPeriodMs);
    double skipped = expected - double(stepped);
    const char* layout = second ? "with the second view, " : beside ? "windowed, " : "";
    const char* mirrored = flop && flip ? "mirrored, "
                           : flop       ? "left to right, "
                           : flip       ? "upside down, "
                                        : "";
    printf("%s%s%sscreen %ldx%ld, view %ldx%ld, %u lines of %u px, period %u ms\n", mirrored,
           readingLine ? "reading line, " : "", layout, screenWidth, screenHeight, long(client.right),
           long(client.bottom), viewState.lineCount, viewState.lineHeight, viewState.tickPeriod);
    if (second) {
        SecondViewTop top = secondViewTop();
        printf("second view %ldx%ld, lines of %u px, at unit %u\n", long(secondClient.right),
               long(secondClient.bottom), top.lineHeight, top.lineStart);
    }
    printf("ticks/s %.1f  paints/s %.1f  paint median %.2f ms  p95 %.2f ms  paint share %.1f %%  "
           "skipped %.0f of %.0f\n",
           double(stepped) * 1000.0 / elapsed, double(paints.size()) * 1000.0 / elapsed,
           percentile(paints, 0.5), percentile(paints, 0.95), total * 100.0 / elapsed,
           skipped < 0 ? 0 : skipped, expected);
    SetWindowLongPtrA(appState.viewWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(viewProc));

    // The band's pixels, 32 bits each as the window surface holds them, moved up by one row.
    RECT band = {0, viewState.marginTop, client.right, client.bottom - viewState.marginBottom};
    size_t row = size_t(band.right) * 4, bytes = row * size_t(band.bottom - band.top);
    std::vector<uint8_t> pixels(bytes + row, 0x5A), sweep(64u << 20);
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    auto scroll = [&] {
        ScrollDC(appState.viewDC, 0, -1, &band, &band, uncovered, nullptr);
        GdiFlush();
    };
    // An upside-down view moves its picture down.
    auto scrollDown = [&] {
        ScrollDC(appState.viewDC, 0, 1, &band, &band, uncovered, nullptr);
        GdiFlush();
    };
    auto move = [&] { memmove(pixels.data(), pixels.data() + row, bytes); };
    auto nothing = [] {};
    uint8_t fill = 0;
    auto evict = [&] { memset(sweep.data(), ++fill, sweep.size()); };
    int hot = smoke ? 3 : 100, cold = smoke ? 3 : 50;
    double scrollHot = medianMs(hot, nothing, scroll), moveHot = medianMs(hot, nothing, move);
    double scrollCold = medianMs(cold, evict, scroll), moveCold = medianMs(cold, evict, move);
    double downHot = medianMs(hot, nothing, scrollDown), downCold = medianMs(cold, evict, scrollDown);
    DeleteObject(uncovered);
    printf("band %ldx%ld, %.1f MB moved one row: in the cache ScrollDC %.2f ms, memmove %.2f ms; "
           "from memory ScrollDC %.2f ms, memmove %.2f ms\n",
           long(band.right), long(band.bottom - band.top), double(bytes) / 1e6, scrollHot, moveHot,
           scrollCold, moveCold);
    printf("moved one row down by ScrollDC: in the cache %.2f ms, from memory %.2f ms\n", downHot, downCold);
    // Between two ticks the pixels go out of the cache (see above): the move from memory is what a
    // tick's paint cannot go below.
    printf("paint median / memmove from memory %.2f\n",
           moveCold > 0 ? percentile(paints, 0.5) / moveCold : 0.0);
    closeSecondView();
    closeMainWindow();
    if (smoke && (stepped <= 0 || paints.empty())) {
        fprintf(stderr, "paint_bench: the run stepped %lld pixels in %u paints\n", (long long)stepped,
                unsigned(paints.size()));
        return 1;
    }
    return 0;
}
