// The main window's commands: the menu as the user sees it, which numbers are commands, and the
// message boxes the commands can end in, with their icons and owners.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/app_state_win.h"
#include "app/commands_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "settings/settings_win.h"
#include "support_win.h"
#include "view/speed_indicator_win.h"
#include "view/view_records_win.h"

namespace {

struct MenuItem {
    const char* text;  // nullptr for a separator
    UINT command;
};

std::vector<MenuItem> expectedMenu(int popup) {
    switch (popup) {
    case 0:
        return {{"&Open...\tCtrl+O", CMD_OPEN},
                {"Select &format...\tCtrl+M", CMD_SELECT_FORMAT},
                {nullptr, 0},
                {"E&xit", CMD_EXIT}};
    case 1:
        return {{"&ANSI\tA", CMD_ENCODING_ANSI},
                {"A&SCII\tS", CMD_ENCODING_ASCII},
                {"&KOI8R\tK", CMD_ENCODING_KOI8R},
                {"&UTF-8\tU", CMD_ENCODING_UTF8}};
    case 2:
        return {{"Change &font...\tCtrl+T", CMD_CHANGE_FONT},
                {"&Increase font\tCtrl+Up", CMD_INCREASE_FONT},
                {"&Decrease font\tCtrl+Down", CMD_DECREASE_FONT},
                {"Change &background...", CMD_CHANGE_BACKGROUND},
                {nullptr, 0},
                {"&Hyphenation", CMD_HYPHENATION}};
    case 3:
        return {{"&Autoscrolling\tInsert", CMD_AUTOSCROLL},
                {"&Slower\tLeft", CMD_SLOWER},
                {"&Faster\tRight", CMD_FASTER},
                {nullptr, 0},
                {"&Full screen\tAlt+Enter", CMD_FULL_SCREEN},
                {nullptr, 0},
                {"&Properties...\tCtrl+P", CMD_PROPERTIES},
                {nullptr, 0},
                {"&Register file types", CMD_REGISTER_TYPES},
                {"&Unregister file types", CMD_UNREGISTER_TYPES},
                {nullptr, 0},
                {"&Mirror\tCtrl+H", CMD_MIRROR},
                {"&Upside down\tCtrl+Shift+H", CMD_UPSIDE_DOWN},
                {"&Reading line\tCtrl+R", CMD_READING_LINE},
                {"Reading line &higher\tCtrl+Shift+Up", CMD_READING_LINE_HIGHER},
                {"Reading line &lower\tCtrl+Shift+Down", CMD_READING_LINE_LOWER},
                {"Reading line &colour...", CMD_READING_LINE_COLOUR},
                {"Hold &words per minute\tCtrl+W", CMD_HOLD_WORDS_PER_MINUTE},
                {"Remote &keys", CMD_REMOTE_KEYS},
                {"Count&down before autoscroll", CMD_COUNTDOWN},
                {"Second &view\tCtrl+Shift+V", CMD_SECOND_VIEW}};
    case 4:
        return {{"&Contents...\tCtrl+L", CMD_CONTENTS},
                {"&Find...\tCtrl+F", CMD_FIND},
                {"Find &next\tF3", CMD_FIND_NEXT},
                {"Find &previous\tShift+F3", CMD_FIND_PREVIOUS},
                {nullptr, 0},
                {"&Go to...\tCtrl+G", CMD_GO_TO},
                {"&Back\tAlt+Left", CMD_BACK},
                {"F&orward\tAlt+Right", CMD_FORWARD},
                {nullptr, 0},
                {"&Add bookmark\tCtrl+D", CMD_ADD_BOOKMARK},
                {"Boo&kmarks...\tCtrl+B", CMD_BOOKMARKS},
                {nullptr, 0},
                {"&Where am I\tCtrl+I", CMD_WHERE_AM_I}};
    default: return {{"&About...", CMD_ABOUT}};
    }
}

TEST_F(MainWindowTest, MenuItemsHaveTheirTextsAndCommands) {
    for (int popup = 0; popup < 6; ++popup) {
        HMENU menu = GetSubMenu(appState.mainMenu, popup);
        std::vector<MenuItem> items = expectedMenu(popup);
        ASSERT_EQ(GetMenuItemCount(menu), int(items.size())) << "popup " << popup;
        for (size_t i = 0; i < items.size(); ++i) {
            MENUITEMINFOA info = {};
            char text[128] = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = sizeof text;
            ASSERT_TRUE(GetMenuItemInfoA(menu, UINT(i), TRUE, &info));
            if (!items[i].text) {
                EXPECT_TRUE(info.fType & MFT_SEPARATOR) << "popup " << popup << " item " << i;
                continue;
            }
            EXPECT_STREQ(text, items[i].text) << "popup " << popup << " item " << i;
            EXPECT_EQ(info.wID, items[i].command) << items[i].text;
        }
    }
}

// The menu bar and the accelerator table are written from the command table: every row's text on its
// item, every accelerator of a row (and nothing else) in the accelerator table with the row's number
// plus ACCELERATOR_OFFSET, and the key presses nowhere in it.
TEST_F(MainWindowTest, MenuAndAcceleratorsAreTheCommandTables) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDA_MAIN));
    ACCEL entries[64];
    int count = CopyAcceleratorTableA(table, entries, 64);
    DestroyAcceleratorTable(table);
    int accelerators = 0;
    for (size_t i = 0; i < kCommandRowCount; ++i) {
        const CommandRow& row = kCommandRows[i];
        if (!row.text) continue;
        char text[128] = {};
        GetMenuStringA(appState.mainMenu, row.first, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, row.text);
        for (const CommandKey& key : row.keys) {
            if (!key.key) continue;
            int found = 0;
            for (int e = 0; e < count; ++e)
                found += entries[e].key == key.key &&
                         (entries[e].fVirt & ~FNOINVERT) == (FVIRTKEY | key.modifiers) &&
                         entries[e].cmd == row.first + ACCELERATOR_OFFSET;
            EXPECT_EQ(found, key.kind == KeyKind::Accelerator ? 1 : 0) << row.text << " key " << key.key;
            accelerators += key.kind == KeyKind::Accelerator;
        }
    }
    EXPECT_EQ(count, accelerators);
}

// Watches for any dialog of this process (the About box, the colour dialog, the properties) and
// cancels it; counts what it saw.
struct DialogSpy {
    std::atomic<int> seen{0};
    std::atomic<bool> stop{false};
    std::thread thread;
    DialogSpy() {
        thread = std::thread([this] {
            while (!stop) {
                EnumWindows(cancelDialogs, LPARAM(this));
                Sleep(20);
            }
        });
    }
    ~DialogSpy() {
        stop = true;
        thread.join();
    }
    static BOOL CALLBACK cancelDialogs(HWND window, LPARAM param) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (pid != GetCurrentProcessId() || window == appState.panelWindow || !IsWindowVisible(window) ||
            lstrcmpA(name, "#32770") != 0)
            return TRUE;
        reinterpret_cast<DialogSpy*>(param)->seen += 1;
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
};

// Only the accelerator numbers of the command table (menu command + ACCELERATOR_OFFSET) stand for menu
// commands: 399 is no About box, 301 no Exit, 332 no colour dialog, 334 no autoscroll.
TEST_F(MainWindowTest, OnlyAcceleratorNumbersStandForMenuCommands) {
    installText(numberedLines(300));
    const uint32_t speed = viewState.speed;
    for (WPARAM command : {399, 301, 332, 334, 335, 310, 300, 302}) {
        DialogSpy spy;
        PostMessageA(appState.mainWindow, WM_COMMAND, command, 0);
        pumpMessages(300);
        EXPECT_EQ(spy.seen, 0) << command;
        EXPECT_TRUE(IsWindow(appState.mainWindow)) << command;
        EXPECT_FALSE(viewState.autoscrollOn) << command;
        EXPECT_EQ(viewState.speed, speed) << command;
    }
    DialogSpy spy;
    PostMessageA(appState.mainWindow, WM_COMMAND, CMD_PROPERTIES + ACCELERATOR_OFFSET, 0);
    ASSERT_TRUE(pumpUntil([&] { return spy.seen > 0; }, 5000)) << "333 is the properties' accelerator";
    pumpMessages(100);
}

bool greyed(UINT command) {
    return (GetMenuState(appState.mainMenu, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

void openEveryPopup() {
    for (int popup = 0; popup < GetMenuItemCount(appState.mainMenu); ++popup)
        SendMessageA(appState.mainWindow, WM_INITMENUPOPUP, WPARAM(GetSubMenu(appState.mainMenu, popup)),
                     popup);
}

// The enabled column: on the banner the commands that work on a document are greyed when the menu
// opens, and neither their numbers, their accelerators nor their keys run them; every other item is
// enabled. Once a document is shown, every item is enabled and the same numbers run.
TEST_F(MainWindowTest, CommandsOnADocumentAreGreyedAndRefusedOnTheBanner) {
    const UINT onDocument[] = {CMD_CONTENTS,  CMD_FIND,      CMD_FIND_NEXT, CMD_FIND_PREVIOUS,
                               CMD_GO_TO,     CMD_BACK,      CMD_FORWARD,   CMD_ADD_BOOKMARK,
                               CMD_BOOKMARKS, CMD_WHERE_AM_I};
    auto needsDocument = [&](UINT command) {
        for (UINT c : onDocument)
            if (c == command) return true;
        return false;
    };
    openEveryPopup();
    for (size_t i = 0; i < kCommandRowCount; ++i) {
        const CommandRow& row = kCommandRows[i];
        if (row.text) {
            EXPECT_EQ(greyed(row.first), needsDocument(row.first)) << row.text;
        }
    }
    {
        DialogSpy spy;
        for (UINT command : onDocument) {
            PostMessageA(appState.mainWindow, WM_COMMAND, command, 0);
            PostMessageA(appState.mainWindow, WM_COMMAND, command + ACCELERATOR_OFFSET, 0);
        }
        PostMessageA(appState.mainWindow, WM_KEYDOWN, VK_F3, 0);
        PostMessageA(appState.mainWindow, WM_KEYDOWN, VK_BACK, 0);
        pumpMessages(500);
        EXPECT_EQ(spy.seen, 0);
        EXPECT_EQ(settingsStore.bookmarks.count, 0u);
        EXPECT_FALSE(speedIndicatorWindow() && IsWindowVisible(speedIndicatorWindow()));
    }
    installText(numberedLines(300));
    openEveryPopup();
    for (size_t i = 0; i < kCommandRowCount; ++i) {
        const CommandRow& row = kCommandRows[i];
        if (row.text) {
            EXPECT_FALSE(greyed(row.first)) << row.text;
        }
    }
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ADD_BOOKMARK + ACCELERATOR_OFFSET, 0);
    EXPECT_EQ(settingsStore.bookmarks.count, 1u);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_WHERE_AM_I, 0);
    EXPECT_TRUE(speedIndicatorWindow() && IsWindowVisible(speedIndicatorWindow()));
}

// The catalogue of messages: message 3 with the stop icon and no owner; the two warnings with the
// exclamation icon, owned by the main window.
TEST_F(MainWindowTest, MessageBoxesCarryTheirIconsAndOwners) {
    MessageWatcher watcher;
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_ENCODING_UTF8, 0);  // the banner: no file to reload
    SendMessageA(appState.viewWindow, WM_DROPFILES,
                 WPARAM(dropBlock({folder.file("a.txt"), folder.file("b.txt")})), 0);
    installText(numberedLines(200));
    setViewClientSize(600, int(viewState.lineHeight) * 2);
    SendMessageA(appState.mainWindow, WM_COMMAND, CMD_AUTOSCROLL, 0);
    ASSERT_TRUE(pumpUntil([&] { return watcher.boxes().size() == 3; }, 5000));
    std::vector<ShownBox> boxes = watcher.boxes();
    EXPECT_EQ(boxes[0].icon, ShownBox::kStop);
    EXPECT_EQ(boxes[0].owner, nullptr);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(boxes[i].icon, ShownBox::kExclamation) << boxes[i].text;
        EXPECT_EQ(boxes[i].owner, appState.mainWindow) << boxes[i].text;
    }
}

}  // namespace
