/*
 * Calls system routines that are looked up at run time, so that a missing library or export
 * becomes an ordinary failure result instead of stopping the program from starting. Each routine
 * in late asks for its library, which is loaded on first use, finds the export by name and either
 * forwards its arguments unchanged or returns a value its callers already read as failure. No
 * routine address is kept: every call repeats the lookup.
 */
#include "base/system_libraries_win.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shlobj.h>

#include <cwchar>

namespace {

// comctl32 is loaded by its name alone, so that the manifest's version 6 is the one loaded (the
// activation context redirects only a bare name); the others are loaded from the system's folder, never
// from the program's or the current one.
HMODULE library(const wchar_t* name, bool fromSystemFolder = true) {
    // A module already in the process is reused without adding a reference. Nothing here frees a
    // library, so the first load serves the later calls.
    if (HMODULE loaded = GetModuleHandleW(name)) return loaded;
    if (!fromSystemFolder) return LoadLibraryW(name);
    wchar_t path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    size_t nameLength = wcslen(name);
    // length leaves out the terminator, so the sum is folder, backslash and name, and >= keeps one
    // place for the zero: 19 + 1 + 11 = 31 fits. When the buffer is too small the call returns the
    // size needed, which this test refuses as well.
    if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
    path[length] = L'\\';
    // The extra unit copies the name's terminator.
    wmemcpy(path + length + 1, name, nameLength + 1);
    return LoadLibraryW(path);
}

// A null module passes through as a null routine, so the callers need one test for both a library
// that did not load and an export it lacks.
template <typename Routine> Routine* find(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // The step through void* avoids compiler warnings about casting between unrelated function
    // types.
    return reinterpret_cast<Routine*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The system's routine `name` of `module`, typed as the system's header declares it. decltype names
// the routine's type without taking its address, so that the program imports nothing of the library.
#define SYSTEM_ROUTINE(module, name) find<decltype(::name)>(module, #name)

HMODULE commonControls() { return library(L"comctl32.dll", false); }
HMODULE commonDialogs() { return library(L"comdlg32.dll"); }
HMODULE shell() { return library(L"shell32.dll"); }
HMODULE com() { return library(L"ole32.dll"); }
HMODULE multimedia() { return library(L"winmm.dll"); }
HMODULE windowManager() { return library(L"dwmapi.dll"); }

}  // namespace

namespace late {

// Inside this namespace the macro's ::name still means the header's declaration, not the wrapper
// of the same name.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    auto* routine = SYSTEM_ROUTINE(commonControls(), InitCommonControlsEx);
    return routine ? routine(controls) : FALSE;
}

// FALSE is also what a cancelled dialog returns, so a caller sees no choice made.
BOOL ChooseColorA(CHOOSECOLORA* choice) {
    auto* routine = SYSTEM_ROUTINE(commonDialogs(), ChooseColorA);
    return routine ? routine(choice) : FALSE;
}

BOOL ChooseFontA(CHOOSEFONTA* choice) {
    auto* routine = SYSTEM_ROUTINE(commonDialogs(), ChooseFontA);
    return routine ? routine(choice) : FALSE;
}

HWND FindTextW(FINDREPLACEW* request) {
    auto* routine = SYSTEM_ROUTINE(commonDialogs(), FindTextW);
    return routine ? routine(request) : nullptr;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* dialog) {
    auto* routine = SYSTEM_ROUTINE(commonDialogs(), GetOpenFileNameW);
    return routine ? routine(dialog) : FALSE;
}

void DragFinish(HDROP drop) {
    if (auto* routine = SYSTEM_ROUTINE(shell(), DragFinish)) routine(drop);
}

// 0 reads as no files when the count is asked for, and as nothing copied when a name is.
UINT DragQueryFileA(HDROP drop, UINT file, char* name, UINT size) {
    auto* routine = SYSTEM_ROUTINE(shell(), DragQueryFileA);
    return routine ? routine(drop, file, name, size) : 0;
}

UINT DragQueryFileW(HDROP drop, UINT file, wchar_t* name, UINT size) {
    auto* routine = SYSTEM_ROUTINE(shell(), DragQueryFileW);
    return routine ? routine(drop, file, name, size) : 0;
}

void SHAddToRecentDocs(UINT flags, const void* item) {
    if (auto* routine = SYSTEM_ROUTINE(shell(), SHAddToRecentDocs)) routine(flags, item);
}

void SHChangeNotify(LONG event, UINT flags, const void* first, const void* second) {
    if (auto* routine = SYSTEM_ROUTINE(shell(), SHChangeNotify)) routine(event, flags, first, second);
}

// On E_FAIL path is left unwritten; findAppDataSettings then returns with its settings paths
// empty.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, wchar_t* path) {
    auto* routine = SYSTEM_ROUTINE(shell(), SHGetFolderPathW);
    return routine ? routine(owner, folder, token, flags, path) : E_FAIL;
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* request) {
    auto* routine = SYSTEM_ROUTINE(shell(), ShellExecuteExA);
    return routine ? routine(request) : FALSE;
}

HRESULT CoInitialize(void* reserved) {
    auto* routine = SYSTEM_ROUTINE(com(), CoInitialize);
    return routine ? routine(reserved) : E_FAIL;
}

// The fallback clears *made, as COM does on failure, so that no stale pointer is left for the
// caller to release.
HRESULT CoCreateInstance(REFCLSID type, IUnknown* outer, DWORD context, REFIID iid, void** made) {
    auto* routine = SYSTEM_ROUTINE(com(), CoCreateInstance);
    if (routine) return routine(type, outer, context, iid, made);
    *made = nullptr;
    return E_FAIL;
}

// Any result but TIMERR_NOERROR makes initAppState keep the longest period it already has, 30000
// by default.
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    auto* routine = SYSTEM_ROUTINE(multimedia(), timeGetDevCaps);
    return routine ? routine(caps, size) : MMRESULT(TIMERR_NOCANDO);
}

// The same error the system gives for a timer it does not know.
MMRESULT timeKillEvent(UINT timer) {
    auto* routine = SYSTEM_ROUTINE(multimedia(), timeKillEvent);
    return routine ? routine(timer) : MMRESULT(MMSYSERR_INVALPARAM);
}

// Here routine is the caller's callback, so the looked-up function is called system. 0 is no valid
// timer number and means that none was started.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK routine, DWORD_PTR user, UINT flags) {
    auto* system = SYSTEM_ROUTINE(multimedia(), timeSetEvent);
    return system ? system(delay, resolution, routine, user, flags) : 0;
}

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) {
    auto* routine = SYSTEM_ROUTINE(windowManager(), DwmSetWindowAttribute);
    return routine ? routine(window, attribute, value, size) : E_FAIL;
}

}  // namespace late
