// The view's Win32 side beside its core record (ViewState): the view font and its widths cache, the
// identifiers of the timers and the bookkeeping their routines share with this thread, the windows the
// view makes for itself (the speed indicator, full screen's menu strip and the scroll bar's holder), the
// delay of the automatic full screen, the drawing buffer, the taskbar button and the system's colours. One
// instance, the only process-wide record of the view's Win32 modules; each window's own state lives in a
// record of that window.
#pragma once

#include <windows.h>

#include <atomic>

#include "view/chapters.h"
#include "view/hyphen_break.h"
#include "view/widths_cache_win.h"

struct PainterRecord;  // view/painter_win.cpp

// The mark on a search's match (view/match_mark_win.h): the match, and where the text stood when it was
// marked, since the mark goes when the text moves.
struct MatchMark {
    bool on = false;
    uint32_t start = 0, length = 0;
    uint32_t firstLine = 0;
    int32_t firstLineY = 0;
};

// The view's hyphenation (view/hyphenation_win.h): the program's one Hyphenator, whether the lines are
// hyphenated and the language the shown document declares.
struct ViewHyphenation {
    bool on = false;
    HyphenLanguage declared = kNoHyphenation;
    Hyphenator hyphenator = {};
};
struct ITaskbarList3;

// The units of one run and their advances: what one ExtTextOutW draws in one font
// (view/text_out_win.h), grown to the longest run drawn.
struct RunBuffer {
    wchar_t* units = nullptr;
    INT* advances = nullptr;
    uint32_t capacity = 0;
};

// The taskbar button's progress (view/taskbar_win.h): the shell's object for the button, whether the
// program started COM for it, whether the progress is shown, and the message the shell sends when it
// makes the button anew.
struct TaskbarButton {
    ITaskbarList3* list = nullptr;
    bool comStarted = false, progressShown = false;
    UINT createdMessage = 0;
};

struct ViewHandles {
    HFONT font = nullptr;            // the view font, selected into the view's own device context
    HGDIOBJ previousFont = nullptr;  // what the font replaced there
    UINT autoscrollTimer = 0;        // the running tick timer, 0 while autoscroll is off
    UINT idleTimer = 0;              // the mouse-idle timer last started
    // The autoscroll engine (view/autoscroll_win.cpp): liveTimer names the one tick timer whose ticks
    // count, liveIdleTimer the mouse-idle timer not yet spent, routinesInside the timer routines
    // running now. Each routine raises the count before it reads liveTimer, and the killer clears
    // liveTimer before it reads the count.
    std::atomic<UINT> liveTimer{0};
    std::atomic<UINT> liveIdleTimer{0};
    std::atomic<int> routinesInside{0};
    // Whether this thread has asked the system to keep the display on. The system keeps a thread's
    // request until the thread changes it, so each change is made once, on this thread.
    bool displayHeld = false;

    HWND speedIndicator = nullptr;   // made at its first showing, destroyed with the main window
    HWND menuStrip = nullptr;        // full screen's menu strip; null outside full screen
    HWND scrollBarHolder = nullptr;  // full screen's holder of the scroll bar; null outside full screen
    // The automatic full screen this long after an open (milliseconds); the tests shorten it.
    UINT fullScreenDelay = 20000;
    // How many times the text was broken into lines: whoever keeps lines of its own (the second view)
    // breaks them again when it changes.
    uint32_t layouts = 0;
    // The second view's window while it is open (view/second_view_win.h); its record hangs on it. The
    // tick reads it: while it is open the text moves with the main window minimised.
    std::atomic<HWND> secondView{nullptr};
    // The view window's painter record, made and released with the window; the tick (on the timer
    // thread) reads it to ask for its picture.
    std::atomic<PainterRecord*> painter{nullptr};
    // The view font's widths cache (view/char_widths_win.h) and the core's view of it, the buffer the lines
    // are drawn from, the taskbar button, and whether the system's high contrast is on
    // (view/window_colours_win.h).
    WidthsRecord widths;
    CharWidths charWidths;  // the widths the breaker and the painter read, pointing into widths
    RunBuffer textRun;
    TaskbarButton taskbar;
    bool highContrast = false;
    // The view's hyphenation, the chapters of the text on screen as the speed indicator names them
    // (view/reading_note_win.h), and the mark on a search's match.
    ViewHyphenation hyphenation;
    Chapters chapters;
    MatchMark matchMark;
};

extern ViewHandles viewHandles;
