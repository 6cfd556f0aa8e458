// The mirrored picture, for a prompter's glass: left to right, upside down, or both. While the view is
// mirrored the painter draws the picture as always, in its own coordinates, but into a bitmap of the
// view's size instead of onto the screen, and every part it drew is copied to the screen flipped. So
// the picture on screen is exactly the unmirrored one flipped, pixel for pixel, in every mode. The
// bitmap is made at the first mirrored paint and kept while its size holds, in the painter's record.
// User-interface thread.
#pragma once

#include <windows.h>

#include "view/view_state.h"

// The bitmap the mirrored picture is drawn into.
struct MirrorCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;
    int32_t width = 0, height = 0;
};

// Whether the view is mirrored in either direction.
bool viewMirrored();

// The context to draw the picture into while mirrored: the bitmap, as large as `client`, with the view
// context's font, text and background colours; null when no bitmap can be had (the painter then draws
// unmirrored).
HDC mirrorCanvas(MirrorCanvas& canvas, const Rect& client);

// Where rectangle `picture` of the picture shows on the screen of a view of `client`'s size (and,
// the flip being its own inverse, which part of the picture a screen rectangle shows).
RECT shownRect(const RECT& picture, const Rect& client);

// The rows of the screen (or the picture) y, counted from the bottom upside down.
int32_t shownRow(int32_t y, const Rect& client);

// Copies `picture` (drawn on the canvas) to the screen, flipped as the view is mirrored.
void showMirrored(const MirrorCanvas& canvas, const RECT& picture, const Rect& client);

// The bitmap released (the view is going).
void releaseMirror(MirrorCanvas& canvas);
