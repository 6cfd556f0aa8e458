// Helpers for the Win32 tests: a temporary folder per test, starting the real main window in-process
// with its settings situation inside that folder, pumping messages, and running tevrano.exe itself.
#pragma once

#include <windows.h>

#include <string>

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
