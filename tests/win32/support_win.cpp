#include "support_win.h"

#include <cstdio>

#include "app/app_state_win.h"

namespace {

std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

void removeTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string full = dir + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(full);
            else {
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

}  // namespace

TempFolder::TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned counter;
    for (;;) {
        char name[MAX_PATH];
        snprintf(name, sizeof name, "%stevrano-test-%lu-%u", base, GetCurrentProcessId(), ++counter);
        if (CreateDirectoryA(name, nullptr)) {
            path = name;
            break;
        }
    }
    if (!path.empty() && path.back() == '\\') path.pop_back();
}

TempFolder::~TempFolder() { removeTree(path); }

void writeFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string readFile(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void pumpMessages(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));  // leave it for closeMainWindow
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (milliseconds) Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

HWND startMainWindow(const std::string& programDir, const std::string& commandLine) {
    (void)commandLine;
    initAppState(GetModuleHandleA(nullptr));
    lstrcpynA(appState.programDir, programDir.c_str(), sizeof appState.programDir);
    lstrcpynA(appState.settingsPath, (programDir + "\\tevrano.ini").c_str(), sizeof appState.settingsPath);
    lstrcpynA(appState.siblingSettingsPath, (programDir + "\\brenvikor.cfg").c_str(),
              sizeof appState.siblingSettingsPath);
    HWND window = createMainWindow();
    pumpMessages();
    return window;
}

int closeMainWindow() {
    if (!appState.mainWindow || !IsWindow(appState.mainWindow)) return -1;
    SendMessageA(appState.mainWindow, WM_CLOSE, 0, 0);
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < 10000) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                appState.mainWindow = nullptr;
                return int(msg.wParam);
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    return -1;
}

std::string corpusPath(const char* relative) { return backslashed(std::string(TEVRANO_CORPUS_DIR) + "/" + relative); }

bool Program::start(const std::string& folder, const std::string& arguments) {
    std::string exe = folder + "\\tevrano.exe";
    if (!CopyFileA(backslashed(TEVRANO_EXE_PATH).c_str(), exe.c_str(), FALSE)) return false;
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &info) != 0;
}

namespace {
struct FindState {
    DWORD processId;
    HWND found;
};
BOOL CALLBACK findWindowOfProcess(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<FindState*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (pid == state->processId && lstrcmpA(name, kMainClassName) == 0) {
        state->found = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND Program::findMainWindow(DWORD timeoutMs) const {
    DWORD start = GetTickCount();
    do {
        FindState state = {info.dwProcessId, nullptr};
        EnumWindows(findWindowOfProcess, LPARAM(&state));
        if (state.found && IsWindowVisible(state.found)) return state.found;
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

DWORD Program::wait(DWORD timeoutMs) {
    if (!info.hProcess) return STILL_ACTIVE;
    WaitForSingleObject(info.hProcess, timeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
}

Program::~Program() {
    if (info.hProcess) {
        if (wait(0) == STILL_ACTIVE) TerminateProcess(info.hProcess, 99);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
}
