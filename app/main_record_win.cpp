/*
 * Ties the record's life to the window through its user data, so other code reaches it with
 * mainRecord and gets null outside that life.
 */
#include "app/main_record_win.h"

#include <new>

#include "base/app_state_win.h"

bool makeMainRecord(HWND window) {
    auto* record = new (std::nothrow) MainRecord;
    if (!record) return false;
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(record));
    return true;
}

void releaseMainRecord(HWND window) {
    auto* record = reinterpret_cast<MainRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!record) return;
    if (record->find.dialog) DestroyWindow(record->find.dialog);
    // Cleared before the delete, so a later lookup finds null and not freed memory.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete record;
}

MainRecord* mainRecord() {
    HWND window = appState.mainWindow;
    return window ? reinterpret_cast<MainRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}
