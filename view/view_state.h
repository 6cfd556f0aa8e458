// The records the reading view works on: the display text, the table of line starts built from it,
// the advance widths of the view font and the view's placement, drawing and scrolling state.
// There is one of each in the program (defined by the view's Win32 side); core routines never touch
// those instances but take what they work on as parameters. The records use platform-neutral types
// laid out like their Win32 counterparts, so the shell can hand them to the system unchanged.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/scale.h"
#include "view/prompter.h"

// The text being shown: UTF-16 units, CR LF paragraph ends, no terminator. textLength and every
// offset into it (line starts, the reading position) count units. The block is allocated by whoever
// produces the text and released whole by whoever replaces it.
struct DocumentText {
    char16_t* text = nullptr;
    uint32_t textLength = 0;  // in UTF-16 units
    void* textBlock = nullptr;
};

// Where each display line starts. words[0] is the used size in bytes without the final zero word,
// 4 * (line count + 1); words[1 .. line count] are the line starts as offsets from the start of the
// text, strictly ascending; then a zero word. Built only by breakLines.
struct LineTable {
    uint32_t* words = nullptr;
    uint32_t capacity = 0;  // bytes in the block
};

// Advance widths in pixels of the view font for every UTF-16 unit, two levels deep: page[u >> 8]
// holds the widths of the 256 units u & ~255 .. u | 255, or is kUnmeasuredPage (all 0) for a page that
// was not measured (no unit of the text is in it). Whoever fills the table owns the pages (the
// view's widths cache, a test's arrays); the core only reads them. The advance of a character made of a
// surrogate pair is not a sum of its units: pairWidth gives it, and the table's entries of the high
// surrogates are only what a high surrogate without its low one measures.
struct PairWidth {
    uint32_t codePoint;  // U+10000 and above
    int32_t width;
};
inline constexpr int32_t kUnmeasuredPage[256] = {};
struct CharWidths {
    CharWidths() {
        for (const int32_t*& p : page) p = kUnmeasuredPage;
    }
    const int32_t* page[256];
    // The characters above U+FFFF the text holds, ascending by code point, with their advances.
    const PairWidth* pairs = nullptr;
    uint32_t pairCount = 0;
};

inline int32_t unitWidth(const CharWidths& widths, char16_t unit) {
    return widths.page[unit >> 8][unit & 255];
}

// Laid out like the system's LOGFONTA; height is negative (a character height).
struct FontSpec {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    char faceName[32] = {};
};

// Laid out like the system's WINDOWPLACEMENT.
struct Placement {
    uint32_t length = 44, flags = 0, showCmd = 0;
    Point minPosition, maxPosition;
    Rect normalPosition;
};

enum ScrollMode : uint32_t { Smooth = 0, HalfScreen = 1, Wave = 2 };

// The mode a stored scrollMode value stands for: Smooth, HalfScreen, or Wave for 2 and anything
// larger (a damaged settings file), the reading the properties dialog gives such a value too.
inline ScrollMode effectiveScrollMode(uint32_t scrollMode) {
    if (scrollMode == Smooth) return Smooth;
    if (scrollMode == HalfScreen) return HalfScreen;
    return Wave;
}

// The speed range: 1 to 20 in the Smooth mode, 1 to 61 in the others.
constexpr uint32_t kSpeedMinimum = 1;
constexpr uint32_t kSmoothSpeedMaximum = 20;
constexpr uint32_t kOtherSpeedMaximum = 61;  // HalfScreen and Wave

// Values of ViewState::busy.
enum : uint8_t { kIdle = 0, kPainting = 1, kStepping = 2 };

constexpr int32_t kDefaultMargin = 5;
constexpr uint32_t kDefaultSpeed = 20;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kScrollBarWidth = 16;  // at kBaseDpi

// Where the text stands in the view: the line table and the placement of its lines, the margins and
// the client rectangle at the monitor's resolution, and the reading position.
struct ViewPlacement {
    LineTable lineTable;
    bool documentReady = false;
    bool bannerShown = false;  // the text laid out is the built-in banner, which the next load replaces
    uint32_t lineCount = 0;
    uint32_t firstLine = 0;
    int32_t firstLineY = kDefaultMargin;
    uint32_t lineHeight = 0;
    uint32_t visibleLines = 0;
    int32_t marginLeft = kDefaultMargin, marginRight = kDefaultMargin;
    int32_t marginTop = kDefaultMargin, marginBottom = kDefaultMargin;
    Rect clientRect;
    // The reading position: the offset of the line a re-layout puts at the top, and what the document's
    // record stores. The tick moves it on the timer thread (under busy) while the saves read it on the
    // user-interface thread, hence atomic.
    std::atomic<uint32_t> topLineOffset{0};
    // Set by the open command while it looks up and loads the next document, under busy: the tick
    // then leaves topLineOffset (the incoming document's position) alone.
    bool positionHeld = false;
    int32_t scrollBarWidth = kScrollBarWidth;
    // Dots per inch of the monitor the main window is on; margins, lineHeight and the font's pixel
    // height are at this resolution.
    uint32_t dpi = kBaseDpi;
};

// How the view looks: the colours, the font as the settings keep it, and full screen.
struct ViewLook {
    uint32_t textColor = 0;
    uint32_t backColor = kWhite;
    FontSpec logFont;
    bool fullScreen = false;
};

// The autoscroll engine's state: on or off, the mode and speed and the tick period they give, the
// ticks the rate counts, and the Wave mode's row, next line and marker. A tick moves the text dpi /
// kBaseDpi pixels on average: the remainder carried from tick to tick (0 .. kBaseDpi - 1) is
// tickPhase, stepped under busy.
struct AutoscrollState {
    std::atomic<bool> autoscrollOn{false};
    uint32_t scrollMode = Smooth;
    uint32_t speed = kDefaultSpeed;
    uint32_t tickPeriod = 0;
    uint32_t tickCount = 0, rateWindowStart = 0;
    uint32_t waveRow = 0, waveNextLine = 0;
    Point waveMarker[2];
    uint32_t tickPhase = 0;
};

// The view's one record: the three above, the flag the tick and the painter share them under
// (view/busy_win.h), and the prompter's options and run (view/prompter.h). Core routines take the part they
// work on. The system's handles the view works with (its font, its timers) are the Win32 side's
// (view/view_handles_win.h).
struct ViewState : ViewPlacement, ViewLook, AutoscrollState {
    std::atomic<uint8_t> busy{kIdle};
    PrompterOptions prompter;  // the mirror, the reading line, the held rate, the remote keys, the countdown
    PrompterRun prompterRun;   // what autoscroll keeps of them from tick to tick
};
