#include "app/single_instance_win.h"

#include <cwchar>

#include "app/command_line.h"
#include "app/main_record_win.h"
#include "app/messages_win.h"
#include "app/open_document_win.h"
#include "base/app_state_win.h"
#include "view/private_messages_win.h"

namespace {

// The mutex a running program with the switch on holds, and the mark on its main window: every copy
// of the program in the user's session, from any folder and with its settings in either place,
// hands over to it.
constexpr wchar_t kInstanceMutexName[] = L"Tevrano.OneInstance";
constexpr char kReceiverMark[] = "Tevrano.Receiver";
// What a handed-over block carries in dwData, so that another program's WM_COPYDATA is not taken.
constexpr ULONG_PTR kHandOverTag = 0x54564F50;
// How long the second start waits for the running program's answer before it runs on its own.
constexpr UINT kAnswerWaitMs = 2000;

// The running program's main window: of the main window's class, with the mark. The windows are walked
// with FindWindowEx rather than EnumWindows, which under Wine loads the display driver first and so
// costs the second start a third of its time.
HWND findReceiver() {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, kMainClassName, nullptr)) != nullptr)
        if (GetPropA(window, kReceiverMark)) return window;
    return nullptr;
}

// While a dialog of the program's is open (its main window disabled), the open waits for it to close.
constexpr UINT_PTR kWaitForDialogTimer = 12;  // on the main window; 10 and 11 are taken
constexpr UINT kWaitForDialogMs = 250;

void CALLBACK dialogWaitFired(HWND window, UINT, UINT_PTR timer, DWORD) {
    KillTimer(window, timer);
    PostMessageA(window, kOpenHandedOverMessage, 0, 0);
}

// A path the running program can open as a file: complete (a drive and a backslash, or a share), as
// the second start resolved it; anything else is refused with the cannot-open message.
bool completePath(const wchar_t* path) {
    return (path[0] && path[1] == L':' && path[2] == L'\\') || (path[0] == L'\\' && path[1] == L'\\');
}

}  // namespace

bool handOverToRunningProgram() {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutexName);
    if (!mutex) return false;
    CloseHandle(mutex);
    HWND receiver = findReceiver();
    if (!receiver) return false;

    // The document is resolved here, against this start's own folder, as the start-up would.
    wchar_t programPath[kLongestPath];
    GetModuleFileNameW(nullptr, programPath, kLongestPath);
    wchar_t named[kPathSize], refused[kRefusedPathSize];
    const wchar_t* path = L"";
    switch (parseCommandLine(GetCommandLineW(), programPath, appState.programDirWide, named, refused,
                             kRefusedPathSize)) {
    case kPathTaken: path = named; break;
    case kPathTooLong: path = refused; break;  // the running program says it cannot open it
    case kNoPath: break;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(receiver, &process);
    AllowSetForegroundWindow(process);  // this start is in front: the running program may come forward
    COPYDATASTRUCT data = {kHandOverTag, DWORD((wcslen(path) + 1) * sizeof(wchar_t)),
                           const_cast<wchar_t*>(path)};
    DWORD_PTR answer = FALSE;
    LRESULT sent = SendMessageTimeoutW(receiver, WM_COPYDATA, 0, LPARAM(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                       kAnswerWaitMs, &answer);
    return sent != 0 && answer == TRUE;
}

void becomeTheRunningProgram(HWND mainWindow) {
    if (!appState.instanceMutex) appState.instanceMutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    SetPropA(mainWindow, kReceiverMark, HANDLE(1));
}

void leaveTheRunningProgram(HWND mainWindow) {
    RemovePropA(mainWindow, kReceiverMark);
    if (appState.instanceMutex) CloseHandle(appState.instanceMutex);
    appState.instanceMutex = nullptr;
}

// The block is the other program's: its size is checked, and only the units up to its first zero
// (or its end) are taken.
LRESULT onCopyData(const COPYDATASTRUCT* data) {
    MainRecord* record = mainRecord();
    if (!record || !data || data->dwData != kHandOverTag || data->cbData % sizeof(wchar_t) != 0 ||
        data->cbData > sizeof record->handedOver || (data->cbData && !data->lpData))
        return FALSE;
    wchar_t* handedOver = record->handedOver;
    size_t units = data->cbData / sizeof(wchar_t), n = 0;
    const auto* from = static_cast<const wchar_t*>(data->lpData);
    for (; n < units && n + 1 < kLongestPath && from[n]; ++n) handedOver[n] = from[n];
    handedOver[n] = 0;
    PostMessageA(appState.mainWindow, kOpenHandedOverMessage, 0, 0);
    return TRUE;
}

void openHandedOver() {
    HWND window = appState.mainWindow;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    MainRecord* record = mainRecord();
    if (!record || !record->handedOver[0]) return;
    if (!IsWindowEnabled(window)) {
        SetTimer(window, kWaitForDialogTimer, kWaitForDialogMs, dialogWaitFired);
        return;
    }
    // Taken once: a later request to come forward opens nothing again.
    wchar_t path[kLongestPath];
    lstrcpynW(path, record->handedOver, kLongestPath);
    record->handedOver[0] = 0;
    if (completePath(path))
        openDroppedPath(path);
    else
        showCannotOpen(path);
}
