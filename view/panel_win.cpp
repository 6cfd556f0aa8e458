// The toolbar panel's dialog procedure. The panel has no height in the normal window and is hidden
// in full screen, so it is seen as the autoscroll controller the rest of the program sends commands
// to rather than as a toolbar; its buttons still draw their images when asked to.
#include "view/panel_win.h"

#include <commctrl.h>

#include "base/app_state_win.h"
#include "res/resource.h"
#include "view/autoscroll.h"
#include "view/autoscroll_win.h"
#include "view/dpi_win.h"
#include "view/speed_indicator_win.h"
#include "view/view_records_win.h"

namespace {

// Places at 96 dpi; the panel puts its controls at the view's resolution.
struct ControlPlace {
    int id, left, top, width, height;
};

constexpr ControlPlace kPlaces[] = {
    {IDC_PANEL_OPEN, 5, 1, 24, 24},        {IDC_PANEL_FONT, 35, 1, 24, 24},
    {IDC_PANEL_BACKGROUND, 62, 1, 24, 24}, {IDC_PANEL_SLOWER, 95, 1, 24, 24},
    {IDC_PANEL_FASTER, 245, 1, 24, 24},    {IDC_PANEL_PROPERTIES, 360, 1, 24, 24},
    {IDC_PANEL_RATE, 275, 5, 30, 24},      {IDC_PANEL_AUTOSCROLL, 305, 1, 50, 24},
    {IDC_PANEL_SPEED, 120, 0, 125, 20},
};

constexpr int kPositionFieldRightGap = 30;
constexpr int kPositionFieldLeastLeft = 400;
constexpr int kPositionFieldTop = 5, kPositionFieldWidth = 50, kPositionFieldHeight = 24;

void placeControls(HWND panel) {
    for (const ControlPlace& place : kPlaces)
        MoveWindow(GetDlgItem(panel, place.id), viewPixels(place.left), viewPixels(place.top),
                   viewPixels(place.width), viewPixels(place.height), TRUE);
}

void placePositionField(HWND panel, int panelWidth) {
    int left = panelWidth - viewPixels(kPositionFieldRightGap);
    if (left < viewPixels(kPositionFieldLeastLeft)) left = viewPixels(kPositionFieldLeastLeft);
    MoveWindow(GetDlgItem(panel, IDC_PANEL_POSITION), left, viewPixels(kPositionFieldTop),
               viewPixels(kPositionFieldWidth), viewPixels(kPositionFieldHeight), TRUE);
}

// The bitmap a button shows now, or 0 for an item that is not drawn.
int imageFor(const DRAWITEMSTRUCT& item) {
    if (item.CtlID == IDC_PANEL_AUTOSCROLL)
        return viewState.autoscrollOn ? IDB_AUTOSCROLL_ON : IDB_AUTOSCROLL_OFF;
    if (item.CtlType != ODT_BUTTON || item.CtlID < IDC_PANEL_OPEN || item.CtlID > IDC_PANEL_PROPERTIES)
        return 0;
    int image = IDB_BUTTON_FIRST + 2 * int(item.CtlID - IDC_PANEL_OPEN);
    return (item.itemState & ODS_SELECTED) ? image + 1 : image;
}

void drawButton(const DRAWITEMSTRUCT& item) {
    int image = imageFor(item);
    if (!image) return;
    auto bitmap = static_cast<HBITMAP>(
        LoadImageA(appState.instance, MAKEINTRESOURCEA(image), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    if (!bitmap) return;
    HDC memory = CreateCompatibleDC(item.hDC);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    SetMapMode(memory, GetMapMode(item.hDC));
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    POINT size = {info.bmWidth, info.bmHeight};
    DPtoLP(item.hDC, &size, 1);
    POINT origin = {0, 0};
    DPtoLP(memory, &origin, 1);
    BitBlt(item.hDC, 0, 0, size.x, size.y, memory, origin.x, origin.y, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// The buttons that post a command to the main window, from the command table.
struct ButtonCommand {
    WORD button, command;
};
#define MENU(text)
#define RIGHT_MENU(text)
#define END_MENU
#define SEPARATOR
#define NO_BUTTON 0
#define ITEM(number, text, handler, argument, enabled, checked, keys, button) {button, number},
#define RANGE(first, last, handler, argument)
constexpr ButtonCommand kButtonCommands[] = {
#include "res/commands.inc"
};
#undef MENU
#undef RIGHT_MENU
#undef END_MENU
#undef SEPARATOR
#undef NO_BUTTON
#undef ITEM
#undef RANGE

// Dragging the thumb: the speed goes one step beyond the dragged position, in the drag's direction,
// through faster and slower, which read the trackbar again and restart a running timer.
void onThumbTrack(HWND trackbar, UINT position) {
    uint32_t old = viewState.speed;
    viewState.speed = position;
    SetFocus(appState.mainWindow);
    // A real drag has already put the thumb there; a notification sent by anyone else has not.
    SendMessageA(trackbar, TBM_SETPOS, FALSE, LPARAM(position));
    if (position > old)
        faster();
    else if (position < old)
        slower();
    if (position != old) showSpeedIndicator();
}

void onPanelCommand(WORD id) {
    switch (id) {
    case IDC_PANEL_SLOWER: stepSpeedShown(-1); return;
    case IDC_PANEL_FASTER: stepSpeedShown(+1); return;
    case IDC_PANEL_AUTOSCROLL: toggleAutoscroll(); return;
    }
    for (const ButtonCommand& forward : kButtonCommands)
        if (forward.button && forward.button == id) {
            PostMessageA(appState.mainWindow, WM_COMMAND, forward.command, 0);
            return;
        }
}

}  // namespace

void placePanelControls() {
    HWND panel = appState.panelWindow;
    placeControls(panel);
    RECT client = {};
    GetClientRect(panel, &client);
    placePositionField(panel, client.right);
}

void setSpeedTrackbar() {
    HWND trackbar = GetDlgItem(appState.panelWindow, IDC_PANEL_SPEED);
    viewState.speed = clampSpeed(viewState.speed, viewState.scrollMode);
    SendMessageA(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(kSpeedMinimum, speedMaximum(viewState.scrollMode)));
    SendMessageA(trackbar, TBM_SETPOS, TRUE, LPARAM(viewState.speed));
}

INT_PTR CALLBACK panelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    // At the first message: what WM_INITDIALOG does already addresses the panel's controls. A handle
    // left from a main window that has gone (a new window in the same process) is replaced.
    if (!appState.panelWindow || !IsWindow(appState.panelWindow)) appState.panelWindow = panel;
    switch (message) {
    case WM_INITDIALOG:
        placeControls(panel);
        setSpeedTrackbar();
        return TRUE;
    case WM_SIZE: placePositionField(panel, LOWORD(lParam)); return TRUE;
    case WM_DRAWITEM: drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_HSCROLL:
        if (LOWORD(wParam) == TB_THUMBTRACK && HWND(lParam) == GetDlgItem(panel, IDC_PANEL_SPEED))
            onThumbTrack(HWND(lParam), HIWORD(wParam));
        return TRUE;
    case WM_COMMAND: onPanelCommand(LOWORD(wParam)); return TRUE;
    }
    return FALSE;
}
