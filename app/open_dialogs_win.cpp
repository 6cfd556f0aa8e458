#include "app/open_dialogs_win.h"

#include <commdlg.h>

#include <cstring>

#include "import/document_state_win.h"
#include "import/kept_path_win.h"
#include "res/resource.h"
#include "settings/document_types.h"
#include "base/app_state_win.h"
#include "base/system_libraries_win.h"

namespace {

struct FilterFormat {
    const wchar_t* pattern;
    uint8_t format;
    bool fixed;
};
// Books: every name the program opens, zipped and EPUB included; the format is detected.
const wchar_t kBookPatterns[] = L"*.fb2;*.zip;*.epub;*.rtf;*.htm;*.html;*.txt;*.docx;*.odt;*.fb3;*.md;*.gz";
const FilterFormat kFilterFormats[] = {
    {L"*.*", TXT, false},          {L"*.fb2", FB2, true}, {L"*.rtf", RTF, true},
    {L"*.htm;*.html", HTML, true}, {L"*.txt", TXT, true}, {kBookPatterns, TXT, false},
};
// The custom filter buffer holds an empty description and the pattern in force: room for the longest
// pattern of the list, and more than the 40 characters the dialog asks for at least.
constexpr size_t kCustomFilterSize = 128;
static_assert(sizeof kBookPatterns / sizeof kBookPatterns[0] + 1 <= kCustomFilterSize,
              "the books' patterns fit the custom filter");

constexpr DWORD kFilterCount = sizeof kFilterFormats / sizeof kFilterFormats[0];

// The custom filter's second string is the pattern in force; it may be one the user typed (null: a
// pattern of none of the list's entries). Some systems' UTF-16 dialog (Wine) writes that pattern as
// code-page bytes into the UTF-16 buffer (an empty description at byte 0, the pattern from byte 1);
// read that way too, a list entry's pattern is still recognised. A pattern the user typed never
// reads as a list entry's both ways, so it keeps its meaning.
const FilterFormat* patternInForce(const wchar_t (&customFilter)[kCustomFilterSize]) {
    const wchar_t* pattern = customFilter + lstrlenW(customFilter) + 1;
    if (pattern >= customFilter + kCustomFilterSize) pattern = L"";
    for (const FilterFormat& f : kFilterFormats)
        if (lstrcmpW(pattern, f.pattern) == 0) return &f;
    const char* bytes = reinterpret_cast<const char*>(customFilter);
    if (bytes[0] != 0 || !memchr(bytes + 1, 0, sizeof customFilter - 1)) return nullptr;
    wchar_t widened[kCustomFilterSize * 2];
    if (!MultiByteToWideChar(CP_ACP, 0, bytes + 1, -1, widened, kCustomFilterSize * 2)) return nullptr;
    for (const FilterFormat& f : kFilterFormats)
        if (lstrcmpW(widened, f.pattern) == 0) return &f;
    return nullptr;
}

INT_PTR CALLBACK formatDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    HWND list = GetDlgItem(dialog, IDC_FORMAT_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        const char* items[] = {"TXT",
                               "HTML",
                               "Rich Text Format (RTF)",
                               "FictionBook 2 (FB2)",
                               "Word document (DOCX)",
                               "OpenDocument text (ODT)",
                               "FictionBook 3 (FB3)",
                               "Markdown (MD)"};
        static_assert(sizeof items / sizeof items[0] == kLastFormat + 1, "one item for every format");
        for (const char* item : items) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(item));
        SendMessageA(list, LB_SETCURSEL, documentState.documentFormat, 0);
        SetFocus(list);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
            EndDialog(dialog, selected >= 0 && selected <= kLastFormat
                                  ? INT_PTR(selected)
                                  : INT_PTR(documentState.documentFormat));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

FileChoiceOutcome chooseFileToOpen(FileChoice& choice, wchar_t (&unkept)[kPathSize]) {
    // An empty description and "*.*" as the pattern: the UTF-16 dialog of some systems (Wine) takes a
    // custom filter without a pattern for a malformed one and then lists no file types at all. The
    // dialog writes the pattern in force over it.
    wchar_t customFilter[kCustomFilterSize] = {0, L'*', L'.', L'*', 0};
    static const wchar_t filters[] =
        L"Any files\0*.*\0RTF files\0*.rtf\0HTML files\0*.htm;*.html\0"
        L"Fiction Book 2 files\0*.fb2\0Text files\0*.txt\0"
        L"Books\0*.fb2;*.zip;*.epub;*.rtf;*.htm;*.html;*.txt;*.docx;*.odt;*.fb3;*.md;*.gz\0";
    wchar_t file[kPathSize], fileTitle[kPathSize];
    widePath(appState.currentPath, file, kPathSize);
    widePath(documentState.documentName, fileTitle, kPathSize);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = appState.mainWindow;
    dialog.lpstrFilter = filters;
    dialog.lpstrCustomFilter = customFilter;
    dialog.nMaxCustFilter = sizeof customFilter / sizeof customFilter[0];
    dialog.nFilterIndex = documentState.filterIndex;
    dialog.lpstrFile = file;
    dialog.nMaxFile = kPathSize;
    dialog.lpstrFileTitle = fileTitle;
    dialog.nMaxFileTitle = kPathSize;
    dialog.lpstrTitle = L"Открыть";
    dialog.Flags = OFN_HIDEREADONLY;
    if (!late::GetOpenFileNameW(&dialog)) return FileChoiceOutcome::Cancelled;
    if (!keepPath(file, choice.path, sizeof choice.path)) {
        memcpy(unkept, file, sizeof unkept);
        return FileChoiceOutcome::NameNotKept;
    }
    // The filter in force; an index beyond the list (Wine answers a typed name that does not exist
    // with one) would be handed to the next dialog, so the previous choice stays instead.
    choice.filterIndex =
        dialog.nFilterIndex <= kFilterCount ? dialog.nFilterIndex : documentState.filterIndex;
    choice.format = TXT;
    choice.formatFixed = true;
    if (const FilterFormat* f = patternInForce(customFilter)) {
        choice.format = f->format;
        choice.formatFixed = f->fixed;
    }
    return FileChoiceOutcome::Chosen;
}

int chooseFormatInDialog() {
    return int(DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_FORMAT), appState.viewWindow,
                               formatDialogProc, 0));
}
