// Helpers for the Win32 tests: a temporary folder per test, starting the real main window in-process
// with its settings situation inside that folder, pumping messages, and running tevrano.exe itself.
#pragma once

#include <windows.h>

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

// Dispatches the thread's messages for the given time (and at least once).
void pumpMessages(DWORD milliseconds = 0);

// Starts the program's main window in this process, with programDir (and so the settings files) in
// the given folder, and the command line the program would have seen.
HWND startMainWindow(const std::string& programDir, const std::string& commandLine = "");

// Sends the close request and pumps until the quit message; returns its exit code (-1 if none came).
int closeMainWindow();

// The corpus file with backslashes, for Windows calls.
std::string corpusPath(const char* relative);

// Runs tevrano.exe copied into folder with the given arguments; the process handle and its id.
struct Program {
    PROCESS_INFORMATION info = {};
    bool start(const std::string& folder, const std::string& arguments);
    HWND findMainWindow(DWORD timeoutMs = 20000) const;
    // Waits for the process to end; its exit code, or STILL_ACTIVE after the timeout.
    DWORD wait(DWORD timeoutMs = 20000);
    ~Program();
};

// Installs text as the shown document the way a load does (text block, line table, placement).
void installText(const std::string& text);

// Paints the view now and copies its client area; pixel(x, y) is 0x00RRGGBB.
struct ViewPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Rightmost column in rows [top, bottom) with a pixel other than background, or -1.
    int rightmostInk(int top, int bottom, uint32_t background) const;
    bool rowsAre(int top, int bottom, uint32_t colour) const;
};
ViewPicture captureView();
// The view's pixels as they are now, without painting.
ViewPicture copyViewPixels();

// Watches for message boxes of this process with the program's caption, records their texts and
// closes them, so that a test can go on past a modal box.
struct MessageWatcher {
    MessageWatcher();
    ~MessageWatcher();
    std::vector<std::string> texts() const;
    void* state;
};

// Resizes the main window so that the view's client area is width x height.
void setViewClientSize(int width, int height);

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
