/*
 * Turns the rows of the command table into an array and runs commands from it. The small handlers
 * and state routines at the top share one signature, taking an int, so that a row can point at
 * them and supply the argument. Menu and accelerator numbers come in through runCommand and plain
 * key presses through runKeyPress; both search the rows in order and end in run, which asks the
 * row's enabled routine before calling its handler. updateMenuMarks asks the same routines for the
 * menu, so what is greyed and what refuses to run agree. Nothing is cached here: the routines read
 * the current options and view state at each call.
 */
#include "app/commands_win.h"

#include "app/font_dialogs_win.h"
#include "app/file_types_win.h"
#include "app/messages_win.h"
#include "app/bookmarks_win.h"
#include "app/contents_win.h"
#include "app/find_win.h"
#include "app/navigation_win.h"
#include "app/open_document_win.h"
#include "app/prompter_dialogs_win.h"
#include "import/document_state_win.h"
#include "res/resource.h"
#include "app/about_win.h"
#include "settings/document_types.h"
#include "app/properties_win.h"
#include "base/app_state_win.h"
#include "settings/settings_win.h"
#include "view/autoscroll_win.h"
#include "view/font_layout_win.h"
#include "view/fullscreen_win.h"
#include "view/hyphenation_win.h"
#include "view/layout.h"
#include "view/prompter_commands_win.h"
#include "view/second_view_win.h"
#include "view/speed_indicator_win.h"
#include "view/view_records_win.h"

namespace {

// The handlers, each taking its row's argument.
void openFromDialog(int) { openDocument(OpenOrigin::Dialog); }
void selectFormat(int) { chooseFormat(); }
// The program's end: the second view goes with it, which a close of the main window alone leaves.
void exitProgram(int) {
    closeSecondView();
    SendMessageA(appState.mainWindow, WM_CLOSE, 0, 0);
}
// The argument is the encoding's number, the same one encodingInForce compares for the check mark.
void reloadAs(int encoding) { chooseEncoding(Encoding(encoding)); }
void chooseFont(int) { chooseViewFont(); }
// The font steps, the full screen and the mirror are the second view's own while the user is in it.
void stepFontSize(int delta) {
    if (secondViewActive())
        stepSecondViewFont(delta);
    else
        stepFont(delta);
}
void chooseBackgroundColour(int) { chooseBackground(); }
void autoscrollOnOff(int) { autoscrollCommand(); }
void speedStep(int direction) { speedStepCommand(direction); }
void fullScreenOnOff(int) {
    if (secondViewActive())
        toggleSecondViewFullScreen();
    else
        toggleFullScreen();
}
void editProperties(int) { propertiesCommand(); }
void showAbout(int) { aboutCommand(); }
// Only a failure is reported; a successful registration passes without a message.
void registerTypes(int) {
    if (!registerFileTypes()) showMessage(kMessageTypesUnregistered, MB_OK | MB_ICONEXCLAMATION);
}
void unregisterTypes(int) { unregisterFileTypes(); }
// The recent files share one range, so slot is the row's argument plus the item's distance from
// the range's first number.
void openRecent(int slot) { openRecentFile(uint32_t(slot)); }
// Hyphenation on or off: the text is laid out again with the same line at the top. The reading
// position stays where it is when it lies on the top line, so that turning the option on and off comes
// back to the very line; the top line's start is taken when the view moved on from it.
void hyphenationOnOff(int) {
    // Any stored value other than 1 counts as off and is turned to 1 here.
    options.hyphenation = options.hyphenation == 1 ? 0 : 1;
    // The view works from its own flag, which has to be set before the text is laid out again
    // below.
    viewHandles.hyphenation.on = options.hyphenation == 1;
    // Both places are taken, and looked up in the line table, before the new layout replaces the
    // old lines.
    uint32_t top = topLineStart(), stored = viewState.topLineOffset;
    const LineTable& table = viewState.lineTable;
    // With a top line covering 1000 to 1059, a stored 1020 is on it and is kept; a stored 900 lies
    // before it, so 1000 is used.
    bool onTop = stored >= top && lineForOffset(table, stored) == lineForOffset(table, top);
    relayoutKeepingTop(onTop ? stored : top);
}
// The argument picks the axis, 0 for mirrorHorizontal and anything else for mirrorVertical, as in
// mirrored below.
void mirrorOnOff(int upsideDown) {
    if (secondViewActive())
        mirrorSecondView(upsideDown != 0);
    else
        toggleMirror(upsideDown != 0);
}
void readingLineOnOff(int) { toggleReadingLine(); }
void readingLineStep(int direction) { stepReadingLineBy(direction); }
void readingLineColour(int) { chooseReadingLineColour(); }
void heldRateOnOff(int) { toggleHeldRate(); }
void remoteKeysOnOff(int) { toggleRemoteKeys(); }
void countdownOnOff(int) { toggleCountdown(); }
void secondViewOnOff(int) {
    toggleSecondView();
    updateDisplayRequest();  // a minimised main window's text moves while the second view shows it
}
void find(int) { findCommand(); }
void findAgain(int backward) { findAgainCommand(backward != 0); }
void goTo(int) { goToCommand(); }
void back(int) { goBackCommand(); }
void forward(int) { goForwardCommand(); }
void addBookmarkHere(int) { addBookmarkCommand(); }
void listBookmarks(int) { bookmarksCommand(); }
void contents(int) { contentsCommand(); }
void whereAmI(int) { showSpeedIndicatorWith(true); }

// Enabled while a document is shown (the banner has nothing to find or mark).
bool documentShown(int) { return viewState.documentReady && !viewState.bannerShown; }

// The check marks: the encoding in force (ANSI before any document named one), full screen and
// hyphenation.
bool encodingInForce(int encoding) {
    int32_t inForce = documentState.documentEncoding == EncodingNone ? ANSI : documentState.documentEncoding;
    return inForce == encoding;
}
bool fullScreenOn(int) { return viewState.fullScreen; }
bool hyphenationOn(int) { return options.hyphenation == 1; }
bool mirrored(int upsideDown) {
    return (upsideDown ? viewState.prompter.mirrorVertical : viewState.prompter.mirrorHorizontal) == 1;
}
bool readingLineShown(int) { return viewState.prompter.readingLine != 0; }
// The rate doubles as the switch: 0 words a minute means that none is held.
bool rateHeld(int) { return viewState.prompter.wordsPerMinute != 0; }
bool remoteKeysOn(int) { return viewState.prompter.remoteKeys == 1; }
bool countingDown(int) { return viewState.prompter.countdown != 0; }
bool secondViewShown(int) { return secondViewOpen(); }

}  // namespace

// The rows of res/commands.inc as CommandRow records.
#define MENU(text)
// The table also describes the menu's structure; those lines expand to nothing here, leaving just
// the command rows.
#define RIGHT_MENU(text)
#define END_MENU
#define SEPARATOR
// Both are null but stand in different columns: a null enabled routine lets the command run, a
// null checked routine leaves the item's mark alone.
#define ALWAYS nullptr
#define NEVER nullptr
#define NO_BUTTON 0
// Empty braces zero the key slots, and a slot whose key is 0 is skipped by every search below.
#define NO_KEYS                                                                                              \
    {}
// The place is dropped here. The keys become one braced list, and more than kMostKeysPerCommand of
// them will not compile.
#define KEYS(place, ...)                                                                                     \
    { __VA_ARGS__ }
// The letter is made a string and its first character taken as the virtual-key code, so it must be
// a capital or a digit: F gives 0x46, the F key, while f would give 0x66, which is VK_NUMPAD6.
#define PLAIN(letter)                                                                                        \
    CommandKey { KeyKind::Accelerator, 0, WORD(#letter[0]) }
#define CTRL(letter)                                                                                         \
    CommandKey { KeyKind::Accelerator, FCONTROL, WORD(#letter[0]) }
#define CTRL_VK(key)                                                                                         \
    CommandKey { KeyKind::Accelerator, FCONTROL, (key) }
#define ALT_VK(key)                                                                                          \
    CommandKey { KeyKind::Accelerator, FALT, (key) }
#define CTRL_SHIFT(letter)                                                                                   \
    CommandKey { KeyKind::Accelerator, FCONTROL | FSHIFT, WORD(#letter[0]) }
#define CTRL_SHIFT_VK(key)                                                                                   \
    CommandKey { KeyKind::Accelerator, FCONTROL | FSHIFT, (key) }
#define SHIFT_VK(key)                                                                                        \
    CommandKey { KeyKind::Accelerator, FSHIFT, (key) }
// The modifiers field is a mere filler here: runKeyPress does not look at it.
#define PRESS(key)                                                                                           \
    CommandKey { KeyKind::Press, 0, (key) }
// The values must follow CommandRow's field order, which differs from nothing but the doubled
// number: a single command is a range of one.
#define ITEM(number, text, handler, argument, enabled, checked, keys, button)                                \
    {(number), (number), (handler), (argument), (enabled), (checked), keys, (button), (text)},
// A range has no state routines, keys, button or text, so run never refuses it and updateMenuMarks
// passes it by.
#define RANGE(first, last, handler, argument)                                                                \
    {(first), (last), (handler), (argument), nullptr, nullptr, {}, 0, nullptr},
const CommandRow kCommandRows[] = {
#include "res/commands.inc"
};
#undef MENU
#undef RIGHT_MENU
#undef END_MENU
#undef SEPARATOR
#undef ALWAYS
#undef NEVER
#undef NO_BUTTON
#undef NO_KEYS
#undef KEYS
#undef PLAIN
#undef CTRL
#undef CTRL_VK
#undef ALT_VK
#undef CTRL_SHIFT
#undef CTRL_SHIFT_VK
#undef SHIFT_VK
#undef PRESS
#undef ITEM
#undef RANGE
// Counted here because the header declares the array without its size.
const size_t kCommandRowCount = sizeof kCommandRows / sizeof kCommandRows[0];

namespace {

bool hasAccelerator(const CommandRow& row) {
    for (const CommandKey& key : row.keys)
        if (key.key && key.kind == KeyKind::Accelerator) return true;
    return false;
}

// A disabled command does nothing, yet the callers still report it as handled. For a range from
// 500 with argument 0, number 503 hands the handler 3.
void run(const CommandRow& row, WORD number) {
    if (row.enabled && !row.enabled(row.argument)) return;
    row.handler(row.argument + (number - row.first));
}

}  // namespace

bool runCommand(WORD number) {
    for (size_t i = 0; i < kCommandRowCount; ++i) {
        const CommandRow& row = kCommandRows[i];
        if (number >= row.first && number <= row.last) {
            run(row, number);
            return true;
        }
        // A range is shut out, and so is a row without an accelerator: its number plus the offset
        // stays unclaimed.
        if (row.first == row.last && number == row.first + ACCELERATOR_OFFSET && hasAccelerator(row)) {
            // Passes row.first, not number, or the offset would be added to the handler's
            // argument.
            run(row, row.first);
            return true;
        }
    }
    return false;
}

bool runKeyPress(WPARAM key) {
    for (size_t i = 0; i < kCommandRowCount; ++i)
        for (const CommandKey& press : kCommandRows[i].keys)
            if (press.key && press.kind == KeyKind::Press && press.key == key) {
                // The first row naming the key takes it, so a key should stand in one row; a
                // disabled row still swallows the press.
                run(kCommandRows[i], kCommandRows[i].first);
                return true;
            }
    return false;
}

void updateMenuMarks() {
    for (size_t i = 0; i < kCommandRowCount; ++i) {
        const CommandRow& row = kCommandRows[i];
        // Rows without a routine are left as the menu has them. MF_BYCOMMAND finds the item in
        // submenus too.
        if (row.checked)
            CheckMenuItem(appState.mainMenu, row.first,
                          MF_BYCOMMAND | (row.checked(row.argument) ? MF_CHECKED : MF_UNCHECKED));
        if (row.enabled)
            EnableMenuItem(appState.mainMenu, row.first,
                           MF_BYCOMMAND | (row.enabled(row.argument) ? MF_ENABLED : MF_GRAYED));
    }
}
