#include "app/recent_menu_win.h"

#include <windows.h>

#include "app/app_state_win.h"
#include "app/recent_files.h"
#include "import/document_state_win.h"
#include "import/open_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"

namespace {

constexpr int kFixedFileItems = 4;

void rebuildFileMenu() {
    HMENU file = GetSubMenu(appState.mainMenu, 0);
    int items = GetMenuItemCount(file);
    if (items > kFixedFileItems) {
        DeleteMenu(file, kFixedFileItems, MF_BYPOSITION);
        for (int i = 0; i < items - kFixedFileItems - 1; ++i) DeleteMenu(file, CMD_RECENT_FIRST + i, MF_BYCOMMAND);
    }
    if (recentFiles.count == 0) return;
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    for (uint32_t k = 0; k < recentFiles.count && k < kRecentSlots; ++k)
        AppendMenuA(file, MF_STRING, CMD_RECENT_FIRST + k, recentFiles.slots[k]);
    DrawMenuBar(appState.mainWindow);
}

}  // namespace

void addRecentFile(const char* path) {
    addRecentFile(recentFiles, path);
    rebuildFileMenu();
}

void openRecentFile(uint32_t slot) {
    documentState.recentFileRequest = false;
    if (!copyRecentPath(recentFiles, slot, appState.currentPath, sizeof appState.currentPath)) return;
    documentState.recentFileRequest = true;
    openCommand();
}
