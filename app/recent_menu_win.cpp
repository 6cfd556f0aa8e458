#include "app/recent_menu_win.h"

#include <windows.h>

#include <cstring>

#include "import/kept_path_win.h"
#include "res/resource.h"
#include "settings/recent_files.h"
#include "settings/settings_win.h"
#include "base/app_state_win.h"

namespace {

constexpr int kFixedFileItems = 4;

// A path kept in its short form (import/kept_path_win.h) is shown by its long name, as the user knows
// the file; every other path is shown as the slot holds it. Only a path with a "~", as every short
// name has, is looked up on disk, so a slot on a share that is gone does not hold up the menu.
void appendRecentItem(HMENU file, UINT command, const char* slot) {
    wchar_t wide[kRecentSlotSize], longForm[kRecentSlotSize];
    char spelled[kRecentSlotSize];
    if (strchr(slot, '~') && widePath(slot, wide, kRecentSlotSize)) {
        DWORD length = GetLongPathNameW(wide, longForm, kRecentSlotSize);
        if (length && length < kRecentSlotSize && !spellExactly(longForm, spelled, sizeof spelled)) {
            AppendMenuW(file, MF_STRING, command, longForm);
            return;
        }
    }
    AppendMenuA(file, MF_STRING, command, slot);
}

void rebuildFileMenu() {
    HMENU file = GetSubMenu(appState.mainMenu, 0);
    int items = GetMenuItemCount(file);
    if (items > kFixedFileItems) {
        DeleteMenu(file, kFixedFileItems, MF_BYPOSITION);
        for (int i = 0; i < items - kFixedFileItems - 1; ++i)
            DeleteMenu(file, CMD_RECENT_FIRST + i, MF_BYCOMMAND);
    }
    if (recentFiles.count == 0) return;
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    for (uint32_t k = 0; k < recentFiles.count && k < kRecentSlots; ++k)
        appendRecentItem(file, CMD_RECENT_FIRST + k, recentFiles.slots[k]);
    DrawMenuBar(appState.mainWindow);
}

}  // namespace

void addRecentFile(const char* path) {
    addRecentFile(recentFiles, path);
    rebuildFileMenu();
}
