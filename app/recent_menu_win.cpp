#include "app/recent_menu_win.h"

#include <windows.h>

#include <cstring>

#include "import/kept_path_win.h"
#include "res/resource.h"  // the command table's names
#include "settings/recent_files.h"
#include "settings/settings_win.h"
#include "base/app_state_win.h"

namespace {

constexpr int kFixedFileItems = 4;

// The recent list's command numbers, as the command table's range row for openRecent gives them.
struct CommandRange {
    UINT first, last;
    const char* handler;
};
#define MENU(text)
#define RIGHT_MENU(text)
#define END_MENU
#define SEPARATOR
#define ITEM(number, text, handler, argument, enabled, checked, keys, button)
#define RANGE(first, last, handler, argument) {(first), (last), #handler},
constexpr CommandRange kRanges[] = {
#include "res/commands.inc"
};
#undef MENU
#undef RIGHT_MENU
#undef END_MENU
#undef SEPARATOR
#undef ITEM
#undef RANGE

constexpr bool sameName(const char* a, const char* b) {
    for (; *a && *a == *b; ++a) ++b;
    return *a == *b;
}
constexpr CommandRange rangeOf(const char* handler) {
    for (const CommandRange& range : kRanges)
        if (sameName(range.handler, handler)) return range;
    return CommandRange{0, 0, ""};
}
constexpr CommandRange kRecentCommands = rangeOf("openRecent");
static_assert(kRecentCommands.first != 0, "the command table has the recent list's range");
static_assert(kRecentCommands.last - kRecentCommands.first + 1 >= kRecentSlots, "a number for every slot");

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
            DeleteMenu(file, kRecentCommands.first + UINT(i), MF_BYCOMMAND);
    }
    if (recentFiles.count == 0) return;
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    for (uint32_t k = 0; k < recentFiles.count && k < kRecentSlots; ++k)
        appendRecentItem(file, kRecentCommands.first + k, recentFiles.slots[k]);
    DrawMenuBar(appState.mainWindow);
}

}  // namespace

void addRecentFile(const char* path) {
    addRecentFile(recentFiles, path);
    rebuildFileMenu();
}
