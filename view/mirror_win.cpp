#include "view/mirror_win.h"

#include "base/app_state_win.h"
#include "view/view_records_win.h"

namespace {

bool leftToRight() { return viewState.prompter.mirrorHorizontal == 1; }
bool upsideDown() { return viewState.prompter.mirrorVertical == 1; }

}  // namespace

bool viewMirrored() { return leftToRight() || upsideDown(); }

void releaseMirror(MirrorCanvas& canvas) {
    if (canvas.dc) {
        if (canvas.firstBitmap) SelectObject(canvas.dc, canvas.firstBitmap);
        DeleteDC(canvas.dc);
    }
    if (canvas.bitmap) DeleteObject(canvas.bitmap);
    canvas = MirrorCanvas();
}

HDC mirrorCanvas(MirrorCanvas& canvas, const Rect& client) {
    int32_t width = client.right, height = client.bottom;
    if (!canvas.dc || canvas.width != width || canvas.height != height) {
        releaseMirror(canvas);
        if (width <= 0 || height <= 0) return nullptr;
        canvas.dc = CreateCompatibleDC(appState.viewDC);
        canvas.bitmap = CreateCompatibleBitmap(appState.viewDC, width, height);
        if (!canvas.dc || !canvas.bitmap) {
            releaseMirror(canvas);
            return nullptr;
        }
        canvas.firstBitmap = SelectObject(canvas.dc, canvas.bitmap);
        canvas.width = width;
        canvas.height = height;
    }
    // The view's context may have changed its font or colours since the last paint.
    SelectObject(canvas.dc, GetCurrentObject(appState.viewDC, OBJ_FONT));
    SetTextColor(canvas.dc, GetTextColor(appState.viewDC));
    SetBkColor(canvas.dc, GetBkColor(appState.viewDC));
    SetBkMode(canvas.dc, GetBkMode(appState.viewDC));
    SetTextAlign(canvas.dc, GetTextAlign(appState.viewDC));
    return canvas.dc;
}

int32_t shownRow(int32_t y, const Rect& client) { return upsideDown() ? client.bottom - 1 - y : y; }

RECT shownRect(const RECT& picture, const Rect& client) {
    RECT shown = picture;
    if (leftToRight()) {
        shown.left = client.right - picture.right;
        shown.right = client.right - picture.left;
    }
    if (upsideDown()) {
        shown.top = client.bottom - picture.bottom;
        shown.bottom = client.bottom - picture.top;
    }
    return shown;
}

void showMirrored(const MirrorCanvas& canvas, const RECT& picture, const Rect& client) {
    if (!canvas.dc || picture.right <= picture.left || picture.bottom <= picture.top) return;
    RECT shown = shownRect(picture, client);
    int32_t width = picture.right - picture.left, height = picture.bottom - picture.top;
    // A negative extent of the destination turns the copy round that axis. The destination's corner
    // is then the last column (row) of the shown rectangle, not the one past it: the system takes the
    // rectangle from the corner back over the extent, the corner's own pixel included.
    int32_t x = leftToRight() ? shown.right - 1 : shown.left, w = leftToRight() ? -width : width;
    int32_t y = upsideDown() ? shown.bottom - 1 : shown.top, h = upsideDown() ? -height : height;
    StretchBlt(appState.viewDC, x, y, w, h, canvas.dc, picture.left, picture.top, width, height, SRCCOPY);
}
