// Start-up: the resources, the accelerator table's exact modifiers, the main window and its close.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "app/startup_win.h"
#include "base/app_state_win.h"
#include "app/messages_win.h"
#include "res/resource.h"
#include "support_win.h"

namespace {

// Checks start-up at three levels. Two tests read the accelerator table from this executable's own
// resources: one compares it row by row, the other feeds it hand-made key messages and sees which
// command comes out. One test opens the main window inside the test process and reads it through
// appState, while two others launch the program as a separate process and can judge it only by its
// windows and exit code. The last calls initAppState directly and compares the paths it derives.
TEST(Startup, AcceleratorTableHasItsEntriesInOrder) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDA_MAIN));
    ASSERT_NE(table, nullptr);
    ACCEL entries[32];
    // The buffer has one slot more than the 31 expected rows, so an added entry raises the count
    // to 32 and fails the comparison below instead of being cut off unseen.
    int count = CopyAcceleratorTableA(table, entries, 32);
    struct Row {
        WORD key;
        BYTE modifiers;
        WORD command;
    };
    // Commands are written as plain numbers, so renumbering one in the resources fails here even
    // if its name stays the same.
    const Row expected[] = {
        {'O', FCONTROL, 303},
        {'O', 0, 303},
        {'M', FCONTROL, 304},
        {'M', 0, 304},
        {'A', 0, 361},
        {'S', 0, 362},
        {'K', 0, 363},
        {'U', 0, 364},
        {'P', FCONTROL, 333},
        {'P', 0, 333},
        {'T', FCONTROL, 331},
        {'T', 0, 331},
        {VK_RETURN, FALT, 337},
        {VK_UP, FCONTROL, 338},
        {VK_DOWN, FCONTROL, 339},
        // The navigation's: find, find previous, go to, back, forward, bookmarks, contents, where am I.
        {'F', FCONTROL, 341},
        {VK_F3, FSHIFT, 343},
        {'G', FCONTROL, 344},
        {VK_LEFT, FALT, 345},
        {VK_RIGHT, FALT, 346},
        {'D', FCONTROL, 347},
        {'B', FCONTROL, 348},
        {'L', FCONTROL, 340},
        {'I', FCONTROL, 349},
        // Then the prompter's.
        {'H', FCONTROL, 370},
        {'H', FCONTROL | FSHIFT, 371},
        {'R', FCONTROL, 372},
        {VK_UP, FCONTROL | FSHIFT, 373},
        {VK_DOWN, FCONTROL | FSHIFT, 374},
        {'W', FCONTROL, 376},
        {'V', FCONTROL | FSHIFT, 379},
    };
    // Must stop the test on a mismatch, because the loop uses count to index both arrays.
    ASSERT_EQ(count, int(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(entries[i].key, expected[i].key) << "row " << i;
        // FNOINVERT concerns only menu highlighting and is masked out. FVIRTKEY is required in
        // each row: without it the key would be matched as a character code. Ctrl+O gives 1 | 8 =
        // 9.
        EXPECT_EQ(entries[i].fVirt & ~FNOINVERT, FVIRTKEY | expected[i].modifiers) << "row " << i;
        EXPECT_EQ(entries[i].cmd, expected[i].command) << "row " << i;
    }
    DestroyAcceleratorTable(table);
}

// A window that records the commands the accelerator translation sends it.
WORD lastCommand;
// TranslateAcceleratorA sends WM_COMMAND rather than posting it, so lastCommand is already set
// when the call returns and no message loop is needed.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) lastCommand = LOWORD(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Startup, AcceleratorModifiersMustMatchExactly) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = recordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "AcceleratorProbe";
    RegisterClassA(&wc);
    // The window has no menu, so a disabled menu item can't hold a command back; only the key and
    // its modifiers decide.
    HWND window = CreateWindowA("AcceleratorProbe", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    HACCEL table = LoadAcceleratorsA(wc.hInstance, MAKEINTRESOURCEA(IDA_MAIN));
    struct Case {
        WORD key;
        BYTE modifier;  // the virtual key held down, or 0
        bool alt;       // the key arrives as a system key
        WORD command;   // 0: must not be translated
    };
    const Case cases[] = {
        {'O', 0, false, 303},
        {'O', VK_SHIFT, false, 0},
        {'O', VK_CONTROL, false, 303},
        {'A', VK_CONTROL, false, 0},
        {'P', VK_MENU, true, 0},
        {'P', 0, false, 333},
        {VK_RETURN, VK_MENU, true, 337},
        {VK_RETURN, 0, false, 0},
        {VK_UP, VK_CONTROL, false, 338},
        {VK_UP, 0, false, 0},
        {'T', VK_SHIFT, false, 0},
    };
    for (const Case& c : cases) {
        BYTE keys[256] = {};
        // The translation takes Ctrl, Shift and Alt from the thread's key state, not from the
        // message; the high bit marks a key as down. The array starts zeroed for each case, so no
        // modifier carries over.
        if (c.modifier) keys[c.modifier] = 0x80;
        SetKeyboardState(keys);
        // Cleared so that a command left by the previous case can't pass for this one, and so that
        // 0 afterwards proves nothing was sent.
        lastCommand = 0;
        // Bit 29 of lParam says that Alt is held, as in a real WM_SYSKEYDOWN; the low 1 is the
        // repeat count.
        MSG msg = {window, UINT(c.alt ? WM_SYSKEYDOWN : WM_KEYDOWN), c.key, c.alt ? (1 << 29) | 1 : 1, 0, {}};
        int translated = TranslateAcceleratorA(window, table, &msg);
        EXPECT_EQ(translated != 0, c.command != 0) << "key " << c.key << " with " << int(c.modifier);
        EXPECT_EQ(lastCommand, c.command) << "key " << c.key << " with " << int(c.modifier);
    }
    // The key state belongs to the thread and would otherwise stay with the last case's modifier
    // for later tests.
    BYTE none[256] = {};
    SetKeyboardState(none);
    DestroyAcceleratorTable(table);
    DestroyWindow(window);
}

TEST(Startup, MainWindowHasItsClassMenuAndPaths) {
    TempFolder folder;
    HWND window = startMainWindow(folder.path);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(appState.mainWindow, window);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, "VELKORACLASS");
    EXPECT_EQ(GetClassLongA(window, GCL_STYLE), UINT(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS));
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    // WS_OVERLAPPEDWINDOW is several bits together, so the masked value is compared with the
    // whole; a test for non-zero would pass with just one of them.
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, LONG(WS_OVERLAPPEDWINDOW));

    HMENU menu = GetMenu(window);
    ASSERT_EQ(menu, appState.mainMenu);
    ASSERT_EQ(GetMenuItemCount(menu), 6);
    const char* titles[] = {"&File", "&Encoding", "Forma&t", "&Service", "&Navigation", "&Help"};
    // Separators count as items here, and also in the positions used below.
    const int itemCounts[] = {4, 4, 6, 21, 13, 1};
    for (int i = 0; i < 6; ++i) {
        char text[64] = {};
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, titles[i]);
        EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, i)), itemCounts[i]) << titles[i];
    }
    MENUITEMINFOA help = {};
    help.cbSize = sizeof help;
    help.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, 5, TRUE, &help);
    EXPECT_TRUE(help.fType & MFT_RIGHTJUSTIFY) << "Help sits at the right end";
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 3), 6), UINT(CMD_PROPERTIES));
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 3), 8), UINT(CMD_REGISTER_TYPES));
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 3), 9), UINT(CMD_UNREGISTER_TYPES));
    char registerText[64] = {}, unregisterText[64] = {};
    GetMenuStringA(GetSubMenu(menu, 3), 8, registerText, sizeof registerText, MF_BYPOSITION);
    GetMenuStringA(GetSubMenu(menu, 3), 9, unregisterText, sizeof unregisterText, MF_BYPOSITION);
    EXPECT_STREQ(registerText, "&Register file types");
    EXPECT_STREQ(unregisterText, "&Unregister file types");
    MENUITEMINFOA separator = {};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(GetSubMenu(menu, 3), 3, TRUE, &separator);
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);

    EXPECT_NE(appState.maxTimerPeriod, 0u);
    EXPECT_EQ(GetModuleHandleA("RICHED32.DLL"), nullptr) << "the program reads RTF itself";
    EXPECT_NE(appState.accelerators, nullptr);
    EXPECT_EQ(closeMainWindow(), 0);
}

TEST(Startup, ProgramStartsAndEndsWithExitCodeZeroOnClose) {
    TempFolder folder;
    Program program;
    ASSERT_TRUE(program.start(folder.path, ""));
    HWND window = program.findMainWindow();
    ASSERT_NE(window, nullptr);
    std::string title = windowText(window);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(title.rfind("Tevrano", 0), 0u) << title;
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.wait(), 0u);
}

// %APPDATA% pointed at a folder of the test's own while the object lives.
struct OwnAppData {
    TempFolder folder;
    char saved[MAX_PATH] = {};
    // Members are initialised before the constructor's body runs, so the old value is read before
    // it is replaced. A length of 0 makes the destructor remove the variable instead of setting it
    // to an empty text.
    DWORD savedLength = GetEnvironmentVariableA("APPDATA", saved, MAX_PATH);
    OwnAppData() { SetEnvironmentVariableA("APPDATA", folder.path.c_str()); }
    ~OwnAppData() { SetEnvironmentVariableA("APPDATA", savedLength ? saved : nullptr); }
};

// The program's own path of 257 to 259 characters is skipped whole on the command line, so the
// argument after it is found: the document opens, and no message comes. The settings of a program in
// so deep a folder do not fit beside it and go to %APPDATA%: a folder of the test's own, so that no
// later test finds them there.
TEST(Startup, ALongProgramPathLeavesTheArgumentWhole) {
    for (size_t length : {257u, 259u}) {
        TempFolder folder;
        // Must exist before the program starts, since a child process receives its copy of the
        // environment at launch.
        OwnAppData appData;
        // The suffix is 12 characters, so the folder must have 245 or 247. The longer path, 259,
        // is the most that MAX_PATH allows beside the terminating null.
        const size_t dirLength = length - strlen("\\tevrano.exe");
        std::string dir = folder.path;
        // Each round adds 101 characters and leaves a gap of at least 51 for the last folder. From
        // a 40-character start towards 245, the gap goes 205, then 104, and the last name gets 103
        // letters.
        while (dirLength - dir.size() > 151) {
            dir += "\\" + std::string(100, 'd');
            ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        }
        dir += "\\" + std::string(dirLength - dir.size() - 1, 'e');
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        ASSERT_EQ(dir.size() + strlen("\\tevrano.exe"), length);
        writeFile(dir + "\\b.txt", "a short document");
        Program program;
        ASSERT_TRUE(program.start(dir, "b.txt"));
        ProgramWindows windows{program.info.dwProcessId};
        bool shown = pumpUntil(
            [&] {
                windows.main = windows.box = nullptr;
                EnumWindows(findProgramWindows, LPARAM(&windows));
                // A message box also ends the wait, so an unwanted message is reported at once
                // rather than after 20 seconds; the check of windows.box below tells the two
                // outcomes apart.
                return windows.box || (windows.main && windowText(windows.main) == "Tevrano - b.txt");
            },
            20000);
        EXPECT_TRUE(shown) << length;
        EXPECT_EQ(windows.box, nullptr) << "no message for a program path of " << length;
        // Dismisses the box so that the program can go on to its close.
        if (windows.box) PostMessageA(windows.box, WM_COMMAND, IDOK, 0);
        HWND main = program.findMainWindow();
        ASSERT_NE(main, nullptr);
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.wait(), 0u);
    }
}

TEST(Startup, ProgramDirectoryComesFromTheProgramFile) {
    initAppState(GetModuleHandleA(nullptr));
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string dir = module;
    // Cuts at the last backslash and drops it too: C:\t\x.exe becomes C:\t.
    dir.resize(dir.rfind('\\'));
    EXPECT_EQ(appState.programDir, dir);
    EXPECT_EQ(appState.settingsPath, dir + "\\tevrano.ini");
    EXPECT_EQ(appState.siblingSettingsPath, dir + "\\brenvikor.cfg");
}

}  // namespace
