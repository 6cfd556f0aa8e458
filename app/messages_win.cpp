#include "app/messages_win.h"

#include <cstdlib>

#include "app/app_state_win.h"
#include "app/message_text.h"
#include "res/resource.h"
#include "settings/settings_win.h"

const char kMessageCaption[] = "Message from Tevrano";

int showMessage(UINT number, UINT type) {
    char messageTemplate[256] = {};
    LoadStringA(appState.instance, IDS_MESSAGE_BASE + number, messageTemplate, sizeof messageTemplate);
    char* text = composeMessage(messageTemplate, appState.currentPath);
    int result = MessageBoxA(nullptr, text ? text : messageTemplate, kMessageCaption, type);
    free(text);
    return result;
}

void tellOfUnsavedSettings() {
    if (takeUnsavedSettingsNotice()) showMessage(kMessageSettingsUnsaved, MB_OK | MB_ICONEXCLAMATION);
}
