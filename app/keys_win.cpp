/*
 * Turns keys, wheel turns and view clicks into scrolling by way of one key handler: the wheel
 * sends and a click posts key messages to the main window, which lead back to onKeyDown.
 */
#include "app/keys_win.h"

#include "app/commands_win.h"
#include "app/navigation_win.h"

#include "base/app_state_win.h"
#include "settings/settings_win.h"
#include "view/prompter_commands_win.h"
#include "view/scrolling_win.h"

LRESULT onKeyDown(WPARAM key) {
    // Stops at the first taker, so a key used there does not scroll as well.
    if (prompterKeyPress(key) || runKeyPress(key)) return 0;
    switch (key) {
    case VK_UP: scrollLineUp(); break;
    case VK_DOWN: scrollLineDown(); break;
    case VK_PRIOR: scrollPageUp(); break;
    case VK_NEXT:
    case VK_SPACE: scrollPageDown(); break;
    case VK_HOME:
        // Noted before the scroll, which would otherwise already have changed the position.
        noteJumpFrom();
        scrollHome();
        break;
    case VK_END:
        noteJumpFrom();
        scrollEnd();
        break;
    }
    return 0;
}

LRESULT onMouseWheel(WPARAM wParam) {
    // The cast keeps the sign: 0xFF88 is -120, a turn down, where unsigned 65416 would count as
    // up.
    auto distance = short(HIWORD(wParam));
    SendMessageA(appState.mainWindow, WM_KEYDOWN, distance > 0 ? VK_UP : VK_DOWN, 0);
    return 0;
}

LRESULT onViewClick(bool upperHalf) {
    if (options.clickScrolling != 1) return 0;
    WPARAM key = upperHalf ? VK_PRIOR : VK_NEXT;
    PostMessageA(appState.mainWindow, WM_KEYDOWN, key, 0);
    PostMessageA(appState.mainWindow, WM_KEYUP, key, 0);
    return 0;
}

LRESULT onAppCommand(LPARAM lParam) {
    if (GET_APPCOMMAND_LPARAM(lParam) != APPCOMMAND_MEDIA_PLAY_PAUSE) return FALSE;
    prompterKeyPress(VK_MEDIA_PLAY_PAUSE);
    return TRUE;
}

LRESULT hideCursor() {
    SetCursor(nullptr);
    return 0;
}
