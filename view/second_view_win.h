// The second view: a top-level window of its own, for a prompter's operator or its glass, that shows
// the text of the main view at the main view's position, moved by the same autoscroll tick. It can be
// put on another monitor and made full screen there, and it has its own mirror and font size: its
// lines are the main view's text broken to its own width in the main view font scaled to its size,
// drawn with that scale. Its record lives with its window (made at WM_CREATE, released at
// WM_DESTROY); viewHandles.secondView names the window while it is open.
//
// Threads: everything here runs on the user-interface thread. The second view reads the main view's
// position (firstLine, firstLineY) under busy, as the main painter does, and draws after releasing it;
// its own lines and picture are its own, which the tick never touches. So the busy rule covers both
// painters: a tick that finds either of them reading is skipped, and neither waits for a tick.
#pragma once

#include <windows.h>

#include <cstdint>

// The Second view command: the window opened beside the main one, or closed when it is open.
void toggleSecondView();
bool secondViewOpen();
// Closed when open (the program's exit, the main window going).
void closeSecondView();

// Whether the second view is the window the user works in: the mirror, the font steps and full
// screen are then its own, not the main view's.
bool secondViewActive();
void mirrorSecondView(bool upsideDown);
bool secondViewMirrored(bool upsideDown);
void stepSecondViewFont(int delta);
// Full screen over the monitor the second view is on, or back to its window.
void toggleSecondViewFullScreen();

// The second view brought to where the main view stands now and drawn where that changed: after each
// of the main view's paints (tick paints included), at its own paint, and on its own timer.
void followMainView();

// The start and end of the line at its top, the rows of it gone above the band and its line height, as last
// drawn (the tests compare them with the main view's); all 0 before its first picture.
struct SecondViewTop {
    uint32_t lineStart = 0, lineEnd = 0;
    uint32_t rowsGone = 0;
    uint32_t lineHeight = 0;
};
SecondViewTop secondViewTop();
