// The soak run: autoscroll at speed 20 on a long document while the window is resized, the speed
// changed, the document reloaded in another encoding and the font changed at random moments. At the
// start (after a warm-up) and at the end it takes the program's live GDI objects, its open handles and
// its private memory; none may grow beyond noise. TEVRANO_SOAK_SECONDS sets the length (default 120;
// scripts/soak runs it for as long as asked).
//
// The GDI objects are counted by a small layer put in front of gdi32 and user32 in this executable's
// import table: every handle the program's own code creates is kept until it is deleted (Wine's
// GetGuiResources answers 0). Objects the system's controls make for themselves are not the
// program's and are not counted.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "support_win.h"
#include "view/view_records_win.h"

namespace {

std::mutex gdiLock;
std::set<HANDLE>* liveGdi = nullptr;
long gdiCreated = 0, gdiDeleted = 0;

HANDLE created(HANDLE h) {
    if (h) {
        std::lock_guard<std::mutex> guard(gdiLock);
        if (liveGdi->insert(h).second) ++gdiCreated;
    }
    return h;
}
void deleted(HANDLE h) {
    std::lock_guard<std::mutex> guard(gdiLock);
    if (liveGdi->erase(h)) ++gdiDeleted;
}
size_t liveGdiCount() {
    std::lock_guard<std::mutex> guard(gdiLock);
    return liveGdi->size();
}

// The originals, filled when the import table is patched.
decltype(&CreateFontIndirectA) realCreateFontIndirectA;
decltype(&CreateFontA) realCreateFontA;
decltype(&CreateSolidBrush) realCreateSolidBrush;
decltype(&CreatePen) realCreatePen;
decltype(&CreateCompatibleBitmap) realCreateCompatibleBitmap;
decltype(&CreateCompatibleDC) realCreateCompatibleDC;
decltype(&CreateBitmap) realCreateBitmap;
decltype(&CreateDIBSection) realCreateDIBSection;
decltype(&CreateRectRgn) realCreateRectRgn;
decltype(&CreateBrushIndirect) realCreateBrushIndirect;
decltype(&CreatePatternBrush) realCreatePatternBrush;
decltype(&LoadBitmapA) realLoadBitmapA;
decltype(&LoadImageA) realLoadImageA;
decltype(&DeleteObject) realDeleteObject;
decltype(&DeleteDC) realDeleteDC;
decltype(&GetDC) realGetDC;
decltype(&ReleaseDC) realReleaseDC;

HFONT WINAPI hookCreateFontIndirectA(const LOGFONTA* f) { return HFONT(created(realCreateFontIndirectA(f))); }
HFONT WINAPI hookCreateFontA(int a, int b, int c, int d, int e, DWORD f, DWORD g, DWORD h, DWORD i, DWORD j,
                             DWORD k, DWORD l, DWORD m, LPCSTR n) {
    return HFONT(created(realCreateFontA(a, b, c, d, e, f, g, h, i, j, k, l, m, n)));
}
HBRUSH WINAPI hookCreateSolidBrush(COLORREF c) { return HBRUSH(created(realCreateSolidBrush(c))); }
HPEN WINAPI hookCreatePen(int s, int w, COLORREF c) { return HPEN(created(realCreatePen(s, w, c))); }
HBITMAP WINAPI hookCreateCompatibleBitmap(HDC dc, int w, int h) {
    return HBITMAP(created(realCreateCompatibleBitmap(dc, w, h)));
}
HDC WINAPI hookCreateCompatibleDC(HDC dc) { return HDC(created(realCreateCompatibleDC(dc))); }
HBITMAP WINAPI hookCreateBitmap(int w, int h, UINT p, UINT b, const void* bits) {
    return HBITMAP(created(realCreateBitmap(w, h, p, b, bits)));
}
HBITMAP WINAPI hookCreateDIBSection(HDC dc, const BITMAPINFO* i, UINT u, void** bits, HANDLE s, DWORD o) {
    return HBITMAP(created(realCreateDIBSection(dc, i, u, bits, s, o)));
}
HRGN WINAPI hookCreateRectRgn(int a, int b, int c, int d) {
    return HRGN(created(realCreateRectRgn(a, b, c, d)));
}
HBRUSH WINAPI hookCreateBrushIndirect(const LOGBRUSH* b) {
    return HBRUSH(created(realCreateBrushIndirect(b)));
}
HBRUSH WINAPI hookCreatePatternBrush(HBITMAP b) { return HBRUSH(created(realCreatePatternBrush(b))); }
HBITMAP WINAPI hookLoadBitmapA(HINSTANCE i, LPCSTR n) { return HBITMAP(created(realLoadBitmapA(i, n))); }
HANDLE WINAPI hookLoadImageA(HINSTANCE i, LPCSTR n, UINT type, int w, int h, UINT flags) {
    HANDLE image = realLoadImageA(i, n, type, w, h, flags);
    // Shared images belong to the system; bitmaps the program loads are its own.
    return type == IMAGE_BITMAP && !(flags & LR_SHARED) ? created(image) : image;
}
BOOL WINAPI hookDeleteObject(HGDIOBJ h) {
    BOOL ok = realDeleteObject(h);
    if (ok) deleted(h);
    return ok;
}
BOOL WINAPI hookDeleteDC(HDC dc) {
    BOOL ok = realDeleteDC(dc);
    if (ok) deleted(dc);
    return ok;
}
// A DC taken with GetDC and never released is a leak of the same kind.
HDC WINAPI hookGetDC(HWND w) { return HDC(created(realGetDC(w))); }
int WINAPI hookReleaseDC(HWND w, HDC dc) {
    int released = realReleaseDC(w, dc);
    if (released) deleted(dc);
    return released;
}

struct Hook {
    const char* name;
    void* replacement;
    void** original;
};
#define HOOK(f)                                                                                              \
    { #f, reinterpret_cast < void*>(hook##f), reinterpret_cast < void**>(&real##f) }
const Hook kHooks[] = {
    HOOK(CreateFontIndirectA),
    HOOK(CreateFontA),
    HOOK(CreateSolidBrush),
    HOOK(CreatePen),
    HOOK(CreateCompatibleBitmap),
    HOOK(CreateCompatibleDC),
    HOOK(CreateBitmap),
    HOOK(CreateDIBSection),
    HOOK(CreateRectRgn),
    HOOK(CreateBrushIndirect),
    HOOK(CreatePatternBrush),
    HOOK(LoadBitmapA),
    HOOK(LoadImageA),
    HOOK(DeleteObject),
    HOOK(DeleteDC),
    HOOK(GetDC),
    HOOK(ReleaseDC),
};

// Puts the hooks into this executable's import table; returns how many entries were replaced.
int patchImports() {
    int patched = 0;
    for (const Hook& h : kHooks)
        for (const char* dll : {"gdi32.dll", "user32.dll"})
            patched += replaceImport(dll, h.name, h.replacement, h.original);
    return patched;
}

struct Figures {
    size_t gdi = 0;
    DWORD handles = 0;
    SIZE_T privateBytes = 0;
};

Figures takeFigures() {
    Figures f;
    f.gdi = liveGdiCount();
    // Wine answers 0 here; then the handles are counted one by one: every multiple of 4 up to a
    // bound the process never reaches that names an open handle.
    if (!GetProcessHandleCount(GetCurrentProcess(), &f.handles) || f.handles == 0) {
        f.handles = 0;
        for (uintptr_t h = 4; h < 0x20000; h += 4) {
            DWORD flags = 0;
            if (GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) ++f.handles;
        }
    }
    typedef BOOL(WINAPI * MemoryInfo)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo");
    if (!found) found = GetProcAddress(LoadLibraryA("psapi.dll"), "GetProcessMemoryInfo");
    auto memoryInfo = reinterpret_cast<MemoryInfo>(reinterpret_cast<void*>(found));
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (memoryInfo && memoryInfo(GetCurrentProcess(), reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&counters),
                                 sizeof counters))
        // The commit charge is the private memory too; Wine leaves PrivateUsage at 0.
        f.privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    return f;
}

struct Random {
    uint32_t state;
    uint32_t next(uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

int panelRate() {
    char text[16] = {};
    GetWindowTextA(GetDlgItem(appState.panelWindow, IDC_PANEL_RATE), text, sizeof text);
    return atoi(text);
}

// A long document: the corpus's plain texts one after another, many times over.
std::string longDocument() {
    const char* parts[] = {"txt/vimtutor.ru.cp1251.crlf.txt", "txt/fortunes-ru_love.cp1251.crlf.txt",
                           "txt/fbsample_voina-i-mir.libru.cp1251.crlf.txt"};
    std::string text;
    while (text.size() < (4u << 20))
        for (const char* p : parts) text += readFile(corpusPath(p));
    return text;
}

TEST(Soak, AutoscrollWithResizesReloadsAndFontChangesLeaksNothing) {
    const char* length = getenv("TEVRANO_SOAK_SECONDS");
    DWORD seconds = length && atoi(length) > 0 ? DWORD(atoi(length)) : 120;
    DWORD warmUp = seconds >= 60 ? 15 : seconds / 4;

    std::set<HANDLE> live;
    liveGdi = &live;
    ASSERT_GT(patchImports(), 5);
    Figures before = takeFigures();
    ASSERT_GT(before.handles, 0u);
    ASSERT_GT(before.privateBytes, 0u);
    TempFolder folder;
    writeFile(folder.file("long.txt"), longDocument());
    ASSERT_NE(startMainWindow(folder.path, "long.txt"), nullptr);
    ASSERT_GT(viewState.lineCount, 10000u);
    setViewClientSize(900, 700);
    SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_INSERT, 0);
    pumpMessages(200);
    ASSERT_TRUE(viewState.autoscrollOn.load());
    ASSERT_EQ(viewState.speed, 20u);

    Random random{20261222};
    Figures start, end;
    bool started = false;
    long actions[5] = {};
    int32_t speedOffset = 0, fontOffset = 0;
    std::vector<int> rates;
    DWORD begin = GetTickCount(), lastRate = begin;
    while (GetTickCount() - begin < seconds * 1000) {
        pumpMessages(30 + random.next(400));
        if (!started && GetTickCount() - begin >= warmUp * 1000) {
            start = takeFigures();
            started = true;
        }
        if (GetTickCount() - lastRate >= 2100) {
            lastRate = GetTickCount();
            if (viewState.autoscrollOn && viewState.speed == 20) rates.push_back(panelRate());
        }
        uint32_t action = random.next(5);
        ++actions[action];
        switch (action) {
        case 0:  // resize
            setViewClientSize(400 + int(random.next(900)), 300 + int(random.next(600)));
            break;
        case 1: {  // one step slower or faster, back towards 20
            bool faster = speedOffset < 0 || (speedOffset == 0 && random.next(2));
            SendMessageA(appState.mainWindow, WM_KEYDOWN, faster ? VK_RIGHT : VK_LEFT, 0);
            speedOffset += faster ? 1 : -1;
            break;
        }
        case 2:  // reload in another encoding, mostly the document's own
            SendMessageA(appState.mainWindow, WM_COMMAND,
                         random.next(4) ? CMD_ENCODING_ANSI : CMD_ENCODING_ANSI + random.next(4), 0);
            break;
        case 3: {  // font one step larger or smaller, never far from the start
            bool larger = fontOffset < 0 || (fontOffset == 0 && random.next(2));
            SendMessageA(appState.mainWindow, WM_COMMAND, larger ? CMD_INCREASE_FONT : CMD_DECREASE_FONT, 0);
            fontOffset += larger ? 1 : -1;
            break;
        }
        default:  // a while of plain scrolling
            pumpMessages(500);
            break;
        }
        if (!viewState.autoscrollOn) SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_INSERT, 0);
    }
    // Back to the starting state before the last figures: speed 20, the first font size, the same size.
    for (; speedOffset > 0; --speedOffset) SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_LEFT, 0);
    for (; speedOffset < 0; ++speedOffset) SendMessageA(appState.mainWindow, WM_KEYDOWN, VK_RIGHT, 0);
    for (; fontOffset > 0; --fontOffset) SendMessageA(appState.mainWindow, WM_COMMAND, CMD_DECREASE_FONT, 0);
    for (; fontOffset < 0; ++fontOffset) SendMessageA(appState.mainWindow, WM_COMMAND, CMD_INCREASE_FONT, 0);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_ANSI, 0);
    setViewClientSize(900, 700);
    pumpMessages(500);
    end = takeFigures();
    bool stillScrolling = viewState.autoscrollOn;
    bool answering = answers(appState.mainWindow);

    double rateSum = 0;
    int rateMin = rates.empty() ? 0 : rates[0], rateMax = rateMin;
    for (int r : rates) {
        rateSum += r;
        if (r < rateMin) rateMin = r;
        if (r > rateMax) rateMax = r;
    }
    std::printf(
        "[soak] %lu s (figures from %lu s); actions: %ld resizes, %ld speed steps, %ld reloads, %ld font "
        "changes, %ld pauses\n",
        (unsigned long)seconds, (unsigned long)warmUp, actions[0], actions[1], actions[2], actions[3],
        actions[4]);
    std::printf("[soak] ticks per second at speed 20: mean %.1f, min %d, max %d over %u windows\n",
                rates.empty() ? 0.0 : rateSum / double(rates.size()), rateMin, rateMax,
                unsigned(rates.size()));
    std::printf("[soak] GDI objects %u -> %u (created %ld, deleted %ld); handles %lu -> %lu; private memory "
                "%lu KB -> %lu KB\n",
                unsigned(start.gdi), unsigned(end.gdi), gdiCreated, gdiDeleted, (unsigned long)start.handles,
                (unsigned long)end.handles, (unsigned long)(start.privateBytes / 1024),
                (unsigned long)(end.privateBytes / 1024));
    std::fflush(stdout);

    EXPECT_TRUE(stillScrolling);
    EXPECT_TRUE(answering);
    EXPECT_GT(gdiCreated, 10) << "the counting layer saw none of the program's GDI work";
    EXPECT_LE(end.gdi, start.gdi + 2) << "GDI objects grew";
    EXPECT_LE(end.handles, start.handles + 8) << "handles grew";
    EXPECT_LE(end.privateBytes, start.privateBytes + (8u << 20)) << "private memory grew";
    EXPECT_EQ(closeMainWindow(), 0);
}

}  // namespace
