/*
 * Looks up each library function by name at run time and calls it with the program's instance; the
 * module handle in appState links registration at start-up to the release at shutdown.
 */
#include "app/ctl3d_win.h"

#include "base/app_state_win.h"

namespace {

typedef BOOL(WINAPI* Ctl3dCall)(HINSTANCE);

// Null when the library lacks the name, so callers test the result first.
Ctl3dCall ctl3dEntry(const char* name) {
    return reinterpret_cast<Ctl3dCall>(reinterpret_cast<void*>(GetProcAddress(appState.ctl3dModule, name)));
}

}  // namespace

void registerCtl3d() {
    if (!appState.ctl3dModule) appState.ctl3dModule = LoadLibraryA("CTL3D32.DLL");
    if (!appState.ctl3dModule) return;
    Ctl3dCall reg = ctl3dEntry("Ctl3dRegister");
    Ctl3dCall autoSubclass = ctl3dEntry("Ctl3dAutoSubclass");
    if (reg) reg(appState.instance);
    if (autoSubclass) autoSubclass(appState.instance);
}

void releaseCtl3d() {
    if (!appState.ctl3dModule) return;
    Ctl3dCall unreg = ctl3dEntry("Ctl3dUnregister");
    if (unreg) unreg(appState.instance);
}
