#include "support_win.h"

#include <shlobj.h>
#include <winioctl.h>

#include <atomic>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "app/startup_win.h"
#include "base/app_state_win.h"
#include "app/messages_win.h"
#include "import/cp1251.h"
#include "import/display_text.h"
#include "import/document_state_win.h"
#include "settings/settings_win.h"
#include "view/line_table.h"
#include "view/speed_indicator_win.h"
#include "view/view_records_win.h"
#include "view/busy_win.h"
#include "view/document_text_win.h"
#include "view/font_layout_win.h"
#include "view/fullscreen_win.h"
#include "view/private_messages_win.h"
#include "view/view_handles_win.h"

namespace {

std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// In UTF-16, so that files of any name go too.
void removeTree(const std::wstring& dir) {
    // Works depth first, because RemoveDirectoryW takes only an empty folder.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following these two would recurse into the same folder or its parent. In a do-while,
            // continue still runs the condition, so the search moves on to the next entry.
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(full);
            else {
                // DeleteFileW refuses a read-only file, so its attributes are reset first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(search, &found));
        // An open search keeps the folder in use, so it is closed before the folder is removed.
        FindClose(search);
    }
    SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(dir.c_str());
}

}  // namespace

TempFolder::TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned counter;
    for (;;) {
        char name[MAX_PATH];
        // GetTempPathA ends its result with a backslash, so none is added. The counter is shared
        // by the objects of this process, and a name left by an earlier process with the same id
        // makes CreateDirectoryA fail and the loop try the next number.
        snprintf(name, sizeof name, "%stevrano-test-%lu-%u", base, GetCurrentProcessId(), ++counter);
        if (CreateDirectoryA(name, nullptr)) {
            path = name;
            break;
        }
    }
    if (!path.empty() && path.back() == '\\') path.pop_back();
}

// In the long-path form, so that the folders a test makes deeper than the short limit go too.
TempFolder::~TempFolder() {
    if (!path.empty()) removeTree(L"\\\\?\\" + wide(path));
}

// Writes the bytes as they are, without line-end conversion, over an existing file. Empty input
// leaves a file of length zero.
void writeFile(const std::string& path, const std::string& bytes) {
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Needs CRLF line ends and the exact case of both names; a missing section or key gives an empty
// text. In "[A]\r\nx=1\r\n[B]\r\n" section A is cut to "[A]\r\nx=1", x is found at 3, its value
// starts at 3 + 1 + 3 = 7 and the result is "1".
std::string iniValue(const std::string& ini, const std::string& section, const std::string& key) {
    size_t at = ini.find("[" + section + "]\r\n");
    if (at == std::string::npos) return "";
    size_t end = ini.find("\r\n[", at + 1);
    std::string body = ini.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The leading line end keeps a key from matching the tail of a longer one. The header's own
    // line end serves the first key.
    size_t k = body.find("\r\n" + key + "=");
    if (k == std::string::npos) return "";
    size_t v = k + key.size() + 3;
    // The last value of a section has no line end after it; the count is then huge and substr
    // stops at the end of the body.
    return body.substr(v, body.find("\r\n", v) - v);
}

// A file that can't be opened gives the same empty result as an empty one. Sharing for writing
// lets a test read a file that is still open for writing elsewhere.
std::string readFile(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// The queue is emptied at least once, even for 0 milliseconds. The unsigned difference of tick
// counts stays right when the counter wraps.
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

// The condition is tested before the first pump, so one that already holds returns at once. It
// runs on this thread between messages, not during their handling.
bool pumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        pumpMessages(5);
    }
    return true;
}

std::wstring wide(const std::string& text) {
    std::wstring out(text.size() + 1, L'\0');
    // The length -1 makes the conversion include the terminator, which is taken off again: "ab"
    // gives 3 and the text is cut to 2. Conversion ends at the first zero character.
    out.resize(size_t(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &out[0], int(out.size()))) - 1);
    return out;
}

std::string narrow(const std::wstring& text) {
    std::string out(text.size() * 2 + 1, '\0');
    int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], int(out.size()), nullptr, nullptr);
    out.resize(size_t(bytes) - 1);
    return out;
}

HWND startMainWindow(const std::string& programDir, const std::string& commandLine) {
    return startMainWindow(programDir, wide(commandLine));
}

HWND startMainWindow(const std::string& programDir, const std::wstring& commandLine) {
    static std::wstring line;
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    line = std::wstring(L"\"") + module + L"\"" + (commandLine.empty() ? L"" : L" " + commandLine);
    appState.commandLine = line.c_str();
    // A fresh start of the program: its records hold their start values.
    options = Options();
    recentFiles = RecentFiles();
    settingsStore.fields = SettingsFields();
    documentState = DocumentState();
    initAppState(GetModuleHandleA(nullptr));
    // An empty folder is one the program cannot name: no path beside it.
    auto beside = [&](const char* name) { return programDir.empty() ? std::string() : programDir + name; };
    lstrcpynA(appState.programDir, programDir.c_str(), sizeof appState.programDir);
    lstrcpynW(appState.programDirWide, wide(programDir).c_str(), MAX_PATH);
    lstrcpynA(appState.settingsPath, beside("\\tevrano.ini").c_str(), sizeof appState.settingsPath);
    lstrcpynA(appState.siblingSettingsPath, beside("\\brenvikor.cfg").c_str(),
              sizeof appState.siblingSettingsPath);
    HWND window = createMainWindow();
    pumpMessages();
    return window;
}

// Returns the exit code from WM_QUIT, or -1 when there is no window or no quit arrives within ten
// seconds. A WM_QUIT that pumpMessages met earlier was posted again, so it is still found here.
int closeMainWindow() {
    if (!appState.mainWindow || !IsWindow(appState.mainWindow)) return -1;
    SendMessageA(appState.mainWindow, WM_CLOSE, 0, 0);
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < 10000) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Cleared so that a second call returns -1 instead of using a stale handle.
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

std::string corpusPath(const char* relative) {
    return backslashed(std::string(TEVRANO_CORPUS_DIR) + "/" + relative);
}

// The executable is copied into the test's folder, so the folder it takes its paths from is the
// test's own. That folder is also the working directory, which lets an argument such as b.txt be
// given without a path.
bool Program::start(const std::string& folder, const std::string& arguments) {
    std::string exe = folder + "\\tevrano.exe";
    if (!CopyFileA(backslashed(TEVRANO_EXE_PATH).c_str(), exe.c_str(), FALSE)) return false;
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &info) != 0;
}

bool Program::start(const std::wstring& folder, const std::wstring& arguments) {
    std::wstring exe = folder + L"\\tevrano.exe";
    if (!CopyFileW(wide(backslashed(TEVRANO_EXE_PATH)).c_str(), exe.c_str(), FALSE)) return false;
    std::wstring commandLine = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The
    // handles land in info, where wait() and the destructor use them.
    return CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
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
    // The class is compared as well as the process, because a process can own other top-level
    // windows. Returning FALSE ends the enumeration at the first match.
    if (pid == state->processId && lstrcmpA(name, kMainClassName) == 0) {
        state->found = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

// Looks at least once, then every 50 ms until the window is visible; null means the time ran out.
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

// STILL_ACTIVE is the answer both for a program never started and for one that outlasts the
// timeout, so callers compare with the exit code they expect.
DWORD Program::wait(DWORD timeoutMs) {
    if (!info.hProcess) return STILL_ACTIVE;
    WaitForSingleObject(info.hProcess, timeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
}

Program::~Program() {
    if (info.hProcess) {
        // A zero timeout only asks for the state. A process still running is ended with code 99,
        // so it does not outlive its test.
        if (wait(0) == STILL_ACTIVE) TerminateProcess(info.hProcess, 99);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
}

void installUnits(const std::u16string& units) {
    auto* block = static_cast<char16_t*>(malloc((units.size() ? units.size() : 1) * sizeof(char16_t)));
    if (!units.empty()) memcpy(block, units.data(), units.size() * sizeof(char16_t));
    installDocumentText(DocumentText{block, uint32_t(units.size()), block});
    relayout(Relayout::Load);
    pumpMessages();
}

void installText(const std::string& text) {
    std::u16string units(text.size(), u'\0');
    widen1251(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), &units[0]);
    installUnits(units);
}

namespace {

std::string narrowed(const char16_t* units, uint32_t count) {
    std::string bytes(count, '\0');
    for (uint32_t i = 0; i < count; ++i) bytes[i] = char(unicodeTo1251(units[i]));
    return bytes;
}

}  // namespace

std::string documentBytes() { return narrowed(documentText.text, documentText.textLength); }

// Rows from top up to but not including bottom are scanned, clipped to the picture; -1 means they
// hold background alone. Each row is read from the right and only down to the best column so far:
// with width 10 and best 6, the next row looks at columns 9 to 7.
int ViewPicture::rightmostInk(int top, int bottom, uint32_t background) const {
    int best = -1;
    for (int y = top < 0 ? 0 : top; y < bottom && y < height; ++y)
        for (int x = width - 1; x > best; --x)
            if (pixel(x, y) != background) {
                best = x;
                break;
            }
    return best;
}

// An empty range of rows gives true, so a caller has to pass rows that lie within the picture for
// the answer to mean something.
bool ViewPicture::rowsAre(int top, int bottom, uint32_t colour) const {
    for (int y = top < 0 ? 0 : top; y < bottom && y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixel(x, y) != colour) return false;
    return true;
}

ViewPicture captureView() {
    hideSpeedIndicator();  // a window of its own over the view, not part of the view's picture
    InvalidateRect(appState.viewWindow, nullptr, FALSE);
    // Sends the paint message at once instead of leaving it to the message loop, so the copy below
    // sees the repaint.
    UpdateWindow(appState.viewWindow);
    return copyViewPixels();
}

// Copies what is on the view now without repainting it. Comparing the result with captureView
// therefore shows where step-by-step painting differs from a full repaint.
ViewPicture copyViewPixels() {
    GdiFlush();
    RECT client;
    GetClientRect(appState.viewWindow, &client);
    ViewPicture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    if (picture.width <= 0 || picture.height <= 0) return picture;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    // A negative height stores the top row first. At 32 bits a pixel the rows have no padding, so
    // the picture is one run of width times height values.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(appState.viewDC);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, appState.viewDC, 0, 0, SRCCOPY);
    // GDI may hold drawing calls in a batch; the copy has to be carried out before the bits are
    // read directly.
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(p, p + size_t(picture.width) * size_t(picture.height));
    // The top byte carries no colour and would spoil comparisons. What remains is 0xRRGGBB, with
    // red and blue the other way round from a COLORREF.
    for (uint32_t& px : picture.pixels) px &= 0xFFFFFF;
    // A bitmap can't be deleted while it is selected into a device context.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return picture;
}

namespace {
// Shared by the watching thread and the test's thread: boxes is touched under lock, while stop is
// atomic and needs none.
struct WatcherState {
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<ShownBox> boxes;
    std::thread thread;
};

// The icon of a message box: the static control showing an icon, compared with the system's own.
BOOL CALLBACK findIcon(HWND child, LPARAM param) {
    char name[16] = {};
    GetClassNameA(child, name, sizeof name);
    // The type of a static control is a number in the low style bits, not a set of flags, so the
    // bits are masked and compared whole.
    if (lstrcmpiA(name, "Static") != 0 || (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
        return TRUE;
    DWORD_PTR icon = 0;
    // The time limit keeps a user-interface thread that doesn't answer from holding up the watcher
    // for good.
    SendMessageTimeoutA(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
    auto* found = reinterpret_cast<ShownBox::Icon*>(param);
    // The system's icons are shared, so loading one again gives the same handle and comparing
    // handles is enough.
    if (HICON(icon) == LoadIconA(nullptr, MAKEINTRESOURCEA(32513)))  // IDI_HAND
        *found = ShownBox::kStop;
    else if (HICON(icon) == LoadIconA(nullptr, MAKEINTRESOURCEA(32515)))  // IDI_EXCLAMATION
        *found = ShownBox::kExclamation;
    else if (icon)
        *found = ShownBox::kOtherIcon;
    return TRUE;
}

BOOL CALLBACK closeProgramBoxes(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<WatcherState*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Boxes of other processes are left alone.
    if (pid != GetCurrentProcessId()) return TRUE;
    // Read quietly: the user-interface thread may be waiting for this one.
    if (quietWindowText(window) == kMessageCaption && IsWindowVisible(window)) {
        ShownBox box;
        box.text = quietWindowText(GetDlgItem(window, 0xFFFF));
        EnumChildWindows(window, findIcon, LPARAM(&box.icon));
        box.owner = GetWindow(window, GW_OWNER);
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->boxes.push_back(box);
        }
        // Posted after the box has been read, since its text, icon and owner are gone once it
        // closes.
        PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}
}  // namespace

MessageWatcher::MessageWatcher() {
    auto* s = new WatcherState;
    state = s;
    // The thread holds the pointer to the heap state, not to this object, and the state stays
    // alive until the destructor has joined the thread.
    s->thread = std::thread([s] {
        while (!s->stop) {
            EnumWindows(closeProgramBoxes, LPARAM(s));
            Sleep(20);
        }
    });
}

MessageWatcher::~MessageWatcher() {
    auto* s = static_cast<WatcherState*>(state);
    // The order matters: stop ends the loop, join waits for a pass under way, and then nothing
    // uses the state any more when it is deleted.
    s->stop = true;
    s->thread.join();
    delete s;
}

// Returns a copy made under the lock, so callers such as texts() can walk it while the watcher
// goes on adding.
std::vector<ShownBox> MessageWatcher::boxes() const {
    auto* s = static_cast<WatcherState*>(state);
    std::lock_guard<std::mutex> guard(s->lock);
    return s->boxes;
}

std::vector<std::string> MessageWatcher::texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : boxes()) texts.push_back(box.text);
    return texts;
}

// Sets the file's end without writing data. The sparse mark comes first, so that where the file
// system takes it the empty range needs no disk space.
bool makeLargeFile(const std::string& path, uint64_t size) {
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);  // may be refused
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

void setViewClientSize(int width, int height) {
    RECT window, client;
    GetWindowRect(appState.mainWindow, &window);
    GetClientRect(appState.viewWindow, &client);
    // The main window is changed by what the view lacks, which relies on the view following its
    // size one to one. A client area of 580 by 390 asked to be 600 by 400 makes the main window 20
    // wider and 10 higher.
    int dw = width - client.right, dh = height - client.bottom;
    SetWindowPos(appState.mainWindow, nullptr, 0, 0, window.right - window.left + dw,
                 window.bottom - window.top + dh, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    pumpMessages();
}

namespace {
struct DriverState {
    std::string caption;
    void (*act)(HWND, void*);
    void* context;
    std::atomic<bool> stop{false}, found{false};
    std::thread thread;
};
struct DriverSearch {
    const char* caption;
    HWND window;
};
BOOL CALLBACK findCaption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DriverSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    // Read without sending a message, so a busy user-interface thread can't hold up the search.
    if (quietWindowText(window) == search->caption) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

// The action runs on the driver's thread, once, for the first visible window of this process with
// the caption. The context has to stay valid until the destructor has joined that thread.
DialogDriver::DialogDriver(const char* caption, void (*act)(HWND, void*), void* context) {
    auto* s = new DriverState;
    s->caption = caption;
    s->act = act;
    s->context = context;
    state = s;
    s->thread = std::thread([s] {
        // At 20 ms a turn, 500 turns give the dialog about ten seconds to appear.
        for (int i = 0; i < 500 && !s->stop; ++i) {
            DriverSearch search = {s->caption.c_str(), nullptr};
            EnumWindows(findCaption, LPARAM(&search));
            if (search.window) {
                s->found = true;
                s->act(search.window, s->context);
                return;
            }
            Sleep(20);
        }
    });
}

DialogDriver::~DialogDriver() {
    auto* s = static_cast<DriverState*>(state);
    s->stop = true;
    s->thread.join();
    delete s;
}

bool DialogDriver::found() const { return static_cast<DriverState*>(state)->found; }

std::string copyCorpusFile(const char* relative, const TempFolder& folder, const char* name) {
    std::string target = folder.file(name);
    CopyFileA(corpusPath(relative).c_str(), target.c_str(), FALSE);
    // CopyFileA carries the attributes over, so a read-only source would leave a copy that a test
    // can't change.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return target;
}

std::string shownLine(uint32_t i) {
    if (i >= viewState.lineCount) return "";
    uint32_t start = lineStart(viewState.lineTable, i),
             end = lineEnd(viewState.lineTable, i, documentText.textLength);
    std::string line = narrowed(documentText.text + start, end - start);
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.resize(line.size() - 2);
    return line;
}

std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "Строка номер " + std::to_string(i) + "\r\n";
    return text;
}

std::string verseParagraphs(int count) {
    const char* words[] = {"Мороз",     "и",    "солнце;",    "день",  "чудесный!",  "Еще",      "ты",
                           "дремлешь,", "друг", "прелестный", "Пора,", "красавица,", "проснись:"};
    std::string text;
    for (int p = 0; p < count; ++p) {
        for (int w = 0; w < 25 + p % 4 * 9; ++w) text += std::string(words[(p * 5 + w) % 13]) + " ";
        text += p % 3 ? "конец.\r\n" : "конец.\r\n\r\n";
    }
    return text;
}

void paintNow() {
    MSG msg;
    while (PeekMessageA(&msg, appState.viewWindow, kTickPaintMessage, kTickPaintMessage, PM_REMOVE))
        DispatchMessageA(&msg);
    UpdateWindow(appState.viewWindow);
}

Placed placement() {
    claimBusy();
    // Both values are copied before the release, so the pair is taken within a single claim.
    Placed p = {viewState.firstLine, viewState.firstLineY};
    releaseBusy();
    return p;
}

std::string windowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::wstring wideWindowText(HWND window) {
    WCHAR text[1024] = {};
    InternalGetWindowText(window, text, 1024);
    return text;
}

std::string quietWindowText(HWND window) {
    // InternalGetWindowText sends no message.
    WCHAR wide[1024] = {};
    InternalGetWindowText(window, wide, 1024);
    char text[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

// WM_NULL does nothing, so a reply shows only that the window's thread is handling messages.
bool answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

HGLOBAL dropBlock(const std::vector<std::string>& paths) {
    // The list ends with an empty string, hence one byte beyond each path's own terminator. For
    // "a" and "bc" that is 2 + 3 + 1 = 6 bytes after the header, and the zeroed block supplies the
    // last one.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& p : paths) size += p.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    char* p = reinterpret_cast<char*>(drop + 1);
    for (const std::string& path : paths) {
        memcpy(p, path.c_str(), path.size() + 1);
        p += path.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

HGLOBAL dropBlock(const std::vector<std::wstring>& paths) {
    // Sizes here are in bytes, while the pointer below moves in characters; fWide tells the
    // receiver which kind follows.
    size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
    for (const std::wstring& p : paths) size += (p.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* p = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& path : paths) {
        memcpy(p, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        p += path.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

void dropFile(const std::wstring& path, DWORD pumpMs) {
    // The block is not freed here: the receiver of WM_DROPFILES has to release it with DragFinish.
    SendMessageA(appState.viewWindow, WM_DROPFILES, WPARAM(dropBlock(std::vector<std::wstring>{path})), 0);
    pumpMessages(pumpMs);
}

void dropFile(const std::string& path, DWORD pumpMs) {
    SendMessageA(appState.viewWindow, WM_DROPFILES, WPARAM(dropBlock({path})), 0);
    pumpMessages(pumpMs);
}

// Sends the size message without resizing the window, so the layout sees a width the real window
// does not have. With an outer width of 584 and a client width of 580 the border is 4, and asking
// for 600 sends 604 plus kScrollBarWidth.
void sendViewWidth(int viewWidth, int height) {
    RECT outer, inner;
    GetWindowRect(appState.viewWindow, &outer);
    GetClientRect(appState.viewWindow, &inner);
    int border = outer.right - outer.left - inner.right;
    SendMessageA(appState.mainWindow, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(viewWidth + border + kScrollBarWidth, height));
}

namespace {
// The dialog withDialog waits for; only one at a time, on this thread.
struct ModalDriver {
    const char* caption;
    std::function<void(HWND)> action;
    bool ran;
    int ticks;
};
// Global because a timer procedure gets no context of the caller's. It points into withDialog's
// stack frame and is null outside that call.
ModalDriver* modalDriver;

BOOL CALLBACK findModal(HWND window, LPARAM param) {
    char className[16] = {}, caption[64] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    // "#32770" is the system's window class for dialogs.
    if (strcmp(className, "#32770") == 0 && strcmp(caption, modalDriver->caption) == 0) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK driveModal(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!modalDriver || modalDriver->ran) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findModal, LPARAM(&dialog));
    if (!dialog) {
        ++modalDriver->ticks;
        return;
    }
    KillTimer(nullptr, timer);
    // Set before the action, which may run a message loop itself; a tick already queued then
    // returns at the top instead of acting twice.
    modalDriver->ran = true;
    modalDriver->action(dialog);
}
}  // namespace

// A modal dialog keeps SendMessageA from returning, so the timer must be running before the
// command is sent, and the action has to close the dialog for this call to end.
void withDialog(const char* caption, WPARAM command, std::function<void(HWND)> action) {
    ModalDriver d = {caption, std::move(action), false, 0};
    modalDriver = &d;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, driveModal);
    SendMessageA(appState.mainWindow, WM_COMMAND, command, 0);
    // Needed when the dialog never came; otherwise driveModal has already stopped the timer.
    KillTimer(nullptr, timer);
    modalDriver = nullptr;
    EXPECT_TRUE(d.ran) << "no dialog \"" << caption << "\" after " << d.ticks << " ticks";
}

namespace {

bool replaceImportEntry(const char* dll, const char* function, void* replacement, void** original) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return false;
    bool found = false;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0 || !d->OriginalFirstThunk)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            *original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            found = true;
        }
    }
    return found;
}

// The routines the program loads late (base/system_libraries_win) are looked up by name at each call,
// never through the import table: a replacement of one is answered by a layer in front of
// GetProcAddress, put into the import table once.
struct LateReplacement {
    HMODULE module;
    std::string name;
    void* replacement;
};
std::vector<LateReplacement> lateReplacements;
FARPROC(WINAPI* systemProcAddress)(HMODULE, LPCSTR) = nullptr;

FARPROC WINAPI answeredProcAddress(HMODULE module, LPCSTR name) {
    if (HIWORD(name))
        for (const LateReplacement& late : lateReplacements)
            if (late.module == module && late.name == name)
                return reinterpret_cast<FARPROC>(late.replacement);
    return systemProcAddress(module, name);
}

// *original is set only when `set`; false when `dll` has no such routine. The routine is answered only
// when it is asked of that library, so that a layer tried on each of two libraries (the soak test's)
// never takes itself for the original.
bool replaceLateRoutine(const char* dll, const char* function, void* replacement, void** original, bool set) {
    if (!systemProcAddress &&
        !replaceImportEntry("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(answeredProcAddress),
                            reinterpret_cast<void**>(&systemProcAddress)))
        return false;
    HMODULE module = LoadLibraryA(dll);
    if (!module) return false;
    for (LateReplacement& late : lateReplacements)
        if (late.module == module && late.name == function) {
            if (set) *original = late.replacement;
            late.replacement = replacement;
            return true;
        }
    FARPROC system = systemProcAddress(module, function);
    if (!system) return false;
    if (set) *original = reinterpret_cast<void*>(system);
    lateReplacements.push_back({module, function, replacement});
    return true;
}

}  // namespace

bool replaceImport(const char* dll, const char* function, void* replacement, void** original) {
    bool entry = replaceImportEntry(dll, function, replacement, original);
    return replaceLateRoutine(dll, function, replacement, original, !entry) || entry;
}

// Goes on through the whole enumeration, so one pass can fill both main and box. The caller sets
// processId and clears both fields beforehand.
BOOL CALLBACK findProgramWindows(HWND window, LPARAM param) {
    auto* w = reinterpret_cast<ProgramWindows*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != w->processId || !IsWindowVisible(window)) return TRUE;
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, kMainClassName) == 0) w->main = window;
    if (quietWindowText(window) == kMessageCaption) w->box = window;
    return TRUE;
}

void openMenuPopup(int popup) {
    HWND owner = appState.mainWindow;
    if (GetMenu(owner) != appState.mainMenu && viewHandles.menuStrip) owner = viewHandles.menuStrip;
    SendMessageA(owner, WM_INITMENUPOPUP, WPARAM(GetSubMenu(appState.mainMenu, popup)),
                 MAKELPARAM(popup, FALSE));
}

namespace {

// The routines a full disk wraps, one for each settings file a pass opened while the seam was in.
std::deque<SettingsFileIo> wrappedSettingsIo;

SettingsFileIo& wrapped(void* context) { return *static_cast<SettingsFileIo*>(context); }

void halfwaySeam(SettingsFileIo& io) {
    wrappedSettingsIo.push_back(io);
    io.context = &wrappedSettingsIo.back();
    io.openForReading = [](void* c, uint64_t* size) {
        return wrapped(c).openForReading(wrapped(c).context, size);
    };
    io.readAll = [](void* c, uint8_t* buffer, uint32_t length) {
        return wrapped(c).readAll(wrapped(c).context, buffer, length);
    };
    io.closeReading = [](void* c) { wrapped(c).closeReading(wrapped(c).context); };
    io.createTemporary = [](void* c) { return wrapped(c).createTemporary(wrapped(c).context); };
    io.writeTemporary = [](void* c, const uint8_t* bytes, uint32_t length) {
        wrapped(c).writeTemporary(wrapped(c).context, bytes, length / 2);
        return false;
    };
    io.replaceWithTemporary = [](void*) { return false; };  // the engine discards the temporary file
    io.discardTemporary = [](void* c) { wrapped(c).discardTemporary(wrapped(c).context); };
}

}  // namespace

void failSettingsWritesHalfway(bool on) { settingsStore.ioSeam = on ? halfwaySeam : nullptr; }
