/*
 * Converts paths between UTF-16 and the ANSI code page and accepts a spelling only if it survives
 * the way back. keepPath tries the path itself, then its short form, each through spellExactly.
 */
#include "import/kept_path_win.h"

#include <cstring>

// Exact means also that the bytes read back as the same UTF-16 text.
bool spellExactly(const wchar_t* path, char* out, size_t capacity) {
    if (capacity == 0) return false;
    out[0] = 0;
    BOOL replaced = FALSE;
    int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, out, int(capacity), nullptr, &replaced);
    if (bytes <= 0 || replaced) {
        out[0] = 0;
        return false;
    }
    wchar_t back[MAX_PATH * 2];
    // The -1 length includes the terminating zero, so back can be compared as a string.
    int units = MultiByteToWideChar(CP_ACP, 0, out, -1, back, MAX_PATH * 2);
    if (units <= 0 || wcscmp(back, path) != 0) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool keepPath(const wchar_t* path, char* out, size_t capacity) {
    if (spellExactly(path, out, capacity)) return true;
    wchar_t shortForm[MAX_PATH * 2];
    DWORD length = GetShortPathNameW(path, shortForm, MAX_PATH * 2);
    // When the buffer is too small, the call returns the size needed instead of failing with zero.
    if (length == 0 || length >= MAX_PATH * 2) return false;
    return spellExactly(shortForm, out, capacity);
}

bool widePath(const char* path, wchar_t* out, size_t capacity) {
    if (capacity == 0) return false;
    out[0] = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, out, int(capacity)) > 0) return true;
    out[0] = 0;
    return false;
}

void shownFileName(const char* path, wchar_t* out, size_t capacity) {
    wchar_t wide[MAX_PATH * 2], longForm[MAX_PATH * 2];
    const wchar_t* name = L"";
    if (widePath(path, wide, MAX_PATH * 2)) {
        DWORD length = GetLongPathNameW(wide, longForm, MAX_PATH * 2);
        // The long form needs an existing file; otherwise the path as kept is shown.
        name = length && length < MAX_PATH * 2 ? longForm : wide;
        // name moves behind each separator while p runs on, leaving the last component.
        for (const wchar_t* p = name; *p; ++p)
            if (*p == L'\\' || *p == L'/') name = p + 1;
    }
    lstrcpynW(out, name, int(capacity));
}
