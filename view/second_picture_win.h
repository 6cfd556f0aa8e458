// The second view's record and picture (view/second_view_win.h): the record its window makes and
// releases, and the drawing of the main view's text at the main view's position into its picture.
// User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "view/justified_line_win.h"
#include "view/second_view.h"
#include "view/view_state.h"

// Every input of the picture but the position: when one changes, the picture is drawn anew.
struct PictureInputs {
    int32_t width = 0, height = 0;
    uint32_t lineHeight = 0, mainLineHeight = 0;
    const uint32_t* lineWords = nullptr;
    const char16_t* text = nullptr;
    uint32_t textColor = 0, backColor = 0;
    HFONT font = nullptr;
    bool autoscrollOn = false, documentReady = false;
    uint32_t readingLine = 0, readingLineColour = 0, countdown = 0;
    uint8_t mirrorHorizontal = 0, mirrorVertical = 0;
    bool operator==(const PictureInputs& o) const {
        return width == o.width && height == o.height && lineHeight == o.lineHeight &&
               mainLineHeight == o.mainLineHeight && lineWords == o.lineWords && text == o.text &&
               textColor == o.textColor && backColor == o.backColor && font == o.font &&
               autoscrollOn == o.autoscrollOn && documentReady == o.documentReady &&
               readingLine == o.readingLine && readingLineColour == o.readingLineColour &&
               countdown == o.countdown && mirrorHorizontal == o.mirrorHorizontal &&
               mirrorVertical == o.mirrorVertical;
    }
};

struct SecondView {
    HWND window = nullptr;
    HDC screen = nullptr;  // the window's own context (CS_OWNDC)
    // The picture: a bitmap of the client's size.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;
    // Its own lines: the main view's text broken to its width, again whenever the main view's lines
    // were broken anew (viewHandles.layouts) or its own width or size changed.
    LineTable table;
    uint32_t layouts = UINT32_MAX;
    int32_t tableWidth = -1;
    const char16_t* tableText = nullptr;  // the text they were broken from
    uint32_t tableLength = 0;
    // Its own look: the mirror and the character height (pixels) of its font.
    uint8_t mirrorHorizontal = 0, mirrorVertical = 0;
    uint32_t fontHeight = 0;
    bool fullScreen = false;
    WINDOWPLACEMENT placement = {sizeof(WINDOWPLACEMENT), 0, 0, {}, {}, {}};
    LineAdvances advances;  // the line being drawn's
    // What the picture shows.
    bool drawn = false;
    PictureInputs inputs;
    LinePosition at;
};

// The main view font's character height in pixels, as its steps count it.
uint32_t mainFontHeight();

// The picture brought to where the main view stands now, drawn where that changed: moved by the rows
// the text went on by, or drawn whole.
void followMainViewIn(SecondView& view);

// Everything the record holds released, and the record.
void releaseSecondView(SecondView* view);
