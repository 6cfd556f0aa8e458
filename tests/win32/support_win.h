// Helpers for the Win32 tests: a temporary folder per test, starting the real main window in-process
// with its settings situation inside that folder, pumping messages, dropping files on the view,
// driving dialogs and message boxes, copying the view's pixels, and running tevrano.exe itself.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A fresh folder under the temporary directory, removed with its files when the object goes.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::string path;  // without a trailing backslash
    std::string file(const char* name) const { return path + "\\" + name; }
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// The value of key in [section] of a settings text, or "" (the tests' own small reader).
std::string iniValue(const std::string& ini, const std::string& section, const std::string& key);

// Dispatches the thread's messages for the given time (and at least once).
void pumpMessages(DWORD milliseconds = 0);

// Pumps until done() or the time is up; whether done() held.
bool pumpUntil(const std::function<bool()>& done, DWORD milliseconds);

// Starts the program's main window in this process, with programDir (and so the settings files) in
// the given folder, and the command line the program would have seen. An empty programDir is a folder
// the program cannot name: no settings file beside it.
HWND startMainWindow(const std::string& programDir, const std::string& commandLine = "");
// The same with a command line in UTF-16, as the system hands over a name of any letters.
HWND startMainWindow(const std::string& programDir, const std::wstring& commandLine);

// Texts between the code page and UTF-16 (the system's conversions; the narrow form is lossy).
std::wstring wide(const std::string& text);
std::string narrow(const std::wstring& text);

// Sends the close request and pumps until the quit message; returns its exit code (-1 if none came).
int closeMainWindow();

// The main window started in a fresh temporary folder before each test, and closed with exit code 0
// after it.
struct MainWindowTest : ::testing::Test {
    TempFolder folder;
    void SetUp() override { ASSERT_NE(startMainWindow(folder.path), nullptr); }
    void TearDown() override { EXPECT_EQ(closeMainWindow(), 0); }
};

// The corpus file with backslashes, for Windows calls.
std::string corpusPath(const char* relative);

// Runs tevrano.exe copied into folder with the given arguments; the process handle and its id.
struct Program {
    PROCESS_INFORMATION info = {};
    bool start(const std::string& folder, const std::string& arguments);
    // The same for a folder and arguments of any letters.
    bool start(const std::wstring& folder, const std::wstring& arguments);
    HWND findMainWindow(DWORD timeoutMs = 20000) const;
    // Waits for the process to end; its exit code, or STILL_ACTIVE after the timeout.
    DWORD wait(DWORD timeoutMs = 20000);
    ~Program();
};

// Installs text as the shown document the way a load does (text block, line table, placement): the
// Windows-1251 bytes of the tests' literals, or UTF-16 units.
void installText(const std::string& text);
void installUnits(const std::u16string& units);

// The text on screen in Windows-1251 (a unit the code page lacks as its best fit or '?'), as the
// tests' literals spell it.
std::string documentBytes();

// Paints the view now and copies its client area; pixel(x, y) is 0x00RRGGBB.
struct ViewPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Rightmost column in rows [top, bottom) with a pixel other than background, or -1.
    int rightmostInk(int top, int bottom, uint32_t background) const;
    bool rowsAre(int top, int bottom, uint32_t colour) const;
};
// captureView takes the speed indicator away first: it is no part of the view's picture.
ViewPicture captureView();
// The view's pixels as they are now, without painting.
ViewPicture copyViewPixels();

// A file of the given size whose bytes are never written (sparse where the file system allows).
bool makeLargeFile(const std::string& path, uint64_t size);

// One message box as it was shown: its text, the icon it carried and its owner window.
struct ShownBox {
    std::string text;
    enum Icon { kNoIcon, kStop, kExclamation, kOtherIcon } icon = kNoIcon;
    HWND owner = nullptr;
};

// Watches for message boxes of this process with the program's caption, records their texts and
// closes them, so that a test can go on past a modal box.
struct MessageWatcher {
    MessageWatcher();
    ~MessageWatcher();
    std::vector<std::string> texts() const;
    std::vector<ShownBox> boxes() const;
    void* state;
};

// While on, every settings save fails halfway through writing, as on a full disk: only the first half
// of the text reaches the temporary file, and the file is never put in the settings file's place. The
// tests install it as the settings passes' file seam.
void failSettingsWritesHalfway(bool on);

// What opening the menu bar's popup number `popup` tells the window that carries the menu (the main
// window, or in full screen the menu strip): the check marks and greyed items are set before it shows.
void openMenuPopup(int popup);

// Resizes the main window so that the view's client area is width x height.
void setViewClientSize(int width, int height);

// Sends the main window the size message of a client area whose view is viewWidth pixels wide (its
// border and the scroll bar's strip added), without moving the window itself.
void sendViewWidth(int viewWidth, int height);

// Sends the main window `command`, which opens a modal dialog with the given caption, and runs `action`
// on the dialog from a thread timer its modal loop dispatches: on this thread, so that `action` may
// use focus, cursor and the dialog's own handlers directly. `action` must close the dialog.
void withDialog(const char* caption, WPARAM command, std::function<void(HWND dialog)> action);

// Waits on a thread of its own for a window of this process with the given caption (a modal dialog
// the test is about to open), hands it to `act` there, and is joined when it goes. `act` may send
// messages to the dialog: its thread runs the dialog's modal loop meanwhile.
struct DialogDriver {
    DialogDriver(const char* caption, void (*act)(HWND dialog, void* context), void* context = nullptr);
    ~DialogDriver();
    bool found() const;
    void* state;
};

// Copies a corpus file into folder under the given name; returns the new path.
std::string copyCorpusFile(const char* relative, const TempFolder& folder, const char* name);

// The text of line i of the shown document, without its CR LF.
std::string shownLine(uint32_t i);

// count one-line paragraphs, "Строка номер 0" on.
std::string numberedLines(int count);

// count paragraphs of verse words, 25 to 52 words long by turns, every third followed by an empty one.
std::string verseParagraphs(int count);

// What the message loop does next: the waiting tick paint, then any WM_PAINT of the view.
void paintNow();

// The first line and its y as an autoscroll tick leaves them, read under busy so that no step is half
// done.
struct Placed {
    uint32_t firstLine;
    int32_t firstLineY;
};
Placed placement();

// The window's text; quietWindowText reads it without sending a message, for a window whose thread
// may be waiting for this one.
std::string windowText(HWND window);
// The window's text as the system holds it, in UTF-16, read without sending a message (an ANSI
// window's own answer would be converted to the code page).
std::wstring wideWindowText(HWND window);
std::string quietWindowText(HWND window);

// Whether the window's thread answers a message within five seconds.
bool answers(HWND window);

// The block a drop on the view hands over in WM_DROPFILES, for the given paths.
HGLOBAL dropBlock(const std::vector<std::string>& paths);
// The same block in its UTF-16 form (fWide set), as the shell hands over names of any letters.
HGLOBAL dropBlock(const std::vector<std::wstring>& paths);
// One file dropped on the view, then the messages pumped for the given time.
void dropFile(const std::string& path, DWORD pumpMs);
void dropFile(const std::wstring& path, DWORD pumpMs);

// A counting layer in front of a system function: the entry for `function` of `dll` in this
// executable's import table (the program's code is linked into it) is replaced by `replacement`, and so
// is what GetProcAddress answers for it, which is how the program finds the routines of the libraries
// it loads late; the original is stored in *original. Whether either was found.
bool replaceImport(const char* dll, const char* function, void* replacement, void** original);

// The visible windows of another process: its main window and its message box, found by
// EnumWindows(findProgramWindows, LPARAM(&windows)).
struct ProgramWindows {
    DWORD processId;
    HWND main = nullptr, box = nullptr;
};
BOOL CALLBACK findProgramWindows(HWND window, LPARAM param);
