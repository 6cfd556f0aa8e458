/*
 * Funnels every message into the narrow showMessageFor, which loads a template by number, lets
 * composeMessage insert the path and shows the result in a box without an owner. The UTF-16
 * overload converts its path to the ANSI code page and calls the narrow one. The other functions
 * pick the number, the icon and the path.
 */
#include "app/messages_win.h"

#include <cstdlib>

#include "app/message_text.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "base/app_state_win.h"

int showMessage(UINT number, UINT type) { return showMessageFor(number, type, appState.currentPath); }

int showMessageFor(UINT number, UINT type, const char* path) {
    char messageTemplate[256] = {};
    LoadStringA(appState.instance, IDS_MESSAGE_BASE + number, messageTemplate, sizeof messageTemplate);
    char* text = composeMessage(messageTemplate, path);
    // When composeMessage returns null, the template itself is shown, its markers not replaced.
    int result = MessageBoxA(nullptr, text ? text : messageTemplate, kMessageCaption, type);
    free(text);
    return result;
}

int showMessageFor(UINT number, UINT type, const wchar_t* path) {
    // Given a length of -1, the measuring call counts the terminator too, so calloc needs no extra
    // byte. If measuring or allocation fails, the message still appears, with an empty path.
    int bytes = WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr);
    char* spelled = bytes > 0 ? static_cast<char*>(calloc(size_t(bytes), 1)) : nullptr;
    if (spelled) WideCharToMultiByte(CP_ACP, 0, path, -1, spelled, bytes, nullptr, nullptr);
    int result = showMessageFor(number, type, spelled ? spelled : "");
    free(spelled);
    return result;
}

void showCannotOpen(const char* path) { showMessageFor(kMessageCannotOpen, MB_OK | MB_ICONHAND, path); }

void showCannotOpen(const wchar_t* path) { showMessageFor(kMessageCannotOpen, MB_OK | MB_ICONHAND, path); }

void showTooLarge(const char* path) { showMessageFor(kMessageTooLarge, MB_OK | MB_ICONHAND, path); }

void showUnsavedSettingsMessage() { showMessage(kMessageSettingsUnsaved, MB_OK | MB_ICONEXCLAMATION); }

void tellOfUnsavedSettings() {
    if (takeUnsavedSettingsNotice()) showUnsavedSettingsMessage();
    if (takeSettingsMovedNotice()) showMessage(kMessageSettingsMoved, MB_OK | MB_ICONEXCLAMATION);
}

void refuseUnkeptPath(const wchar_t* path) {
    // A name that names no file at all is one that cannot be opened, whatever its letters.
    bool exists = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    showMessageFor(exists ? kMessageUnkeptName : kMessageCannotOpen, MB_OK | MB_ICONHAND, path);
}
