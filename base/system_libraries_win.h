// The system routines of the libraries the program loads when it first calls them, not at its start:
// the common controls and dialogs, the shell, COM, the multimedia timers and the desktop window
// manager (which systems before Vista lack). A second start that only
// hands its document to the running program then loads no more than user32 and gdi32, which under
// Wine halves the time it takes. Each routine has the system's name and signature, calls the system's
// own and answers the system's failure when the library or the routine cannot be loaded. Nothing is
// kept: the library stays loaded once loaded, and the routine is found again at each call (calls are
// rare: a dialog, a drop, an open, a timer started).
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

namespace late {

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

BOOL ChooseColorA(CHOOSECOLORA* choice);
BOOL ChooseFontA(CHOOSEFONTA* choice);
HWND FindTextW(FINDREPLACEW* request);         // nullptr on failure
BOOL GetOpenFileNameW(OPENFILENAMEW* dialog);  // FALSE: cancelled, or no dialog

void DragFinish(HDROP drop);
UINT DragQueryFileA(HDROP drop, UINT file, char* name, UINT size);  // 0 on failure
UINT DragQueryFileW(HDROP drop, UINT file, wchar_t* name, UINT size);
void SHAddToRecentDocs(UINT flags, const void* item);
void SHChangeNotify(LONG event, UINT flags, const void* first, const void* second);
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, wchar_t* path);  // E_FAIL
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* request);

HRESULT CoInitialize(void* reserved);  // E_FAIL on failure
HRESULT CoCreateInstance(REFCLSID type, IUnknown* outer, DWORD context, REFIID iid, void** made);

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);  // TIMERR_NOCANDO on failure
MMRESULT timeKillEvent(UINT timer);
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK routine, DWORD_PTR user, UINT flags);  // 0

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size);  // E_FAIL

}  // namespace late
