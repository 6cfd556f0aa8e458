#include "import/open_win.h"

#include <commdlg.h>

#include <cstring>

#include "import/codepages.h"
#include "import/document_state_win.h"
#include "import/kept_path_win.h"
#include "import/load_document.h"
#include "res/resource.h"
#include "settings/settings_keys.h"
#include "settings/settings_win.h"
#include "view/app_state_win.h"
#include "view/busy_win.h"
#include "view/document_text_win.h"
#include "view/font_layout_win.h"
#include "view/fullscreen_win.h"
#include "view/view_records_win.h"

namespace {

uint32_t readHandle(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
    HANDLE file = *static_cast<HANDLE*>(context);
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return 0;
    uint32_t total = 0;
    while (total < count) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + total, count - total, &got, nullptr) || got == 0) break;
        total += got;
    }
    return total;
}

// A device (NUL, CON, COM1, AUX, a pipe) opens like a file but is no document: only a file on disk
// is taken, anything else counts as a file that cannot be opened.
HANDLE openForReading() {
    HANDLE file = CreateFileA(appState.currentPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Loads the open file into a new text; the shown document is released and replaced only when the
// load succeeded, so a failure leaves it on screen.
bool loadIntoView(HANDLE file) {
    DocumentText loaded;
    LoadFailure failure = LoadOk;
    DocumentFile source = handleDocumentFile(&file);
    if (!loadDocument(source, documentState, loaded, &failure)) return false;
    installDocumentText(loaded);
    return true;
}

void presentDocument() {
    claimBusy();
    documentText.textLength = convertToDisplay(documentText.text, documentText.textLength,
                                               documentState.documentEncoding, documentState.documentFormat);
    releaseBusy();
    relayout(Relayout::Load);
}

// After a failed open the shown document stays, and so does everything it is known by: its path, name,
// size, format, encoding and their flags, as they were before the open read or set anything. A later
// reload or save then concerns the document on screen, not the one that failed. The dialog's filter
// choice is the user's and stays.
void keepShownDocument(const DocumentState& shown) {
    uint32_t filterIndex = documentState.filterIndex;
    documentState = shown;
    documentState.filterIndex = filterIndex;
    memcpy(appState.currentPath, appState.shownPath, sizeof appState.shownPath);
}

// The path that could not be opened goes into the report before currentPath returns to the shown
// document's.
OpenReport& refuse(OpenReport& report, const DocumentState& shown) {
    report.outcome = OpenOutcome::CannotOpen;
    memcpy(report.refusedPath, appState.currentPath, sizeof report.refusedPath);
    keepShownDocument(shown);
    return report;
}

// The reload of the document on screen by Select format and the encoding commands; false when
// currentPath cannot be opened or read.
bool reloadDocument() {
    HANDLE file = openForReading();
    if (file == INVALID_HANDLE_VALUE) return false;
    bool loaded = loadIntoView(file);
    CloseHandle(file);
    if (!loaded) return false;
    settingsFields.fileShown = 1;
    presentDocument();
    return true;
}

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

// The open-file dialog; false when cancelled, or when the chosen name cannot be kept (the report
// names it, and nothing changes, as after a cancel). The dialog works in UTF-16, so that it returns
// any file name whole; the path is then kept as the program keeps paths.
bool chooseFile(OpenReport& report) {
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
    if (!GetOpenFileNameW(&dialog)) return false;
    char kept[kPathSize];
    if (!keepPath(file, kept, sizeof kept)) {
        report.outcome = OpenOutcome::NameNotKept;
        memcpy(report.unkeptName, file, sizeof report.unkeptName);
        return false;
    }
    memcpy(appState.currentPath, kept, sizeof kept);

    // The filter in force; an index beyond the list (Wine answers a typed name that does not exist
    // with one) would be handed to the next dialog, so the previous choice stays instead.
    if (dialog.nFilterIndex <= kFilterCount) documentState.filterIndex = dialog.nFilterIndex;
    documentState.outgoingFormat = documentState.documentFormat;
    documentState.documentFormat = TXT;
    documentState.formatFixed = true;
    if (const FilterFormat* f = patternInForce(customFilter)) {
        documentState.documentFormat = f->format;
        documentState.formatFixed = f->fixed;
    }
    return true;
}

}  // namespace

DocumentFile handleDocumentFile(HANDLE* file) {
    DocumentFile source;
    LARGE_INTEGER size = {};
    GetFileSizeEx(*file, &size);
    source.size = uint64_t(size.QuadPart);
    source.read = readHandle;
    source.context = file;
    return source;
}

// The short and long forms are asked for in UTF-16: the long form of a file whose name the code page
// cannot spell is then kept in its short form again, not turned into question marks.
void normaliseCurrentPath() {
    wchar_t path[kPathSize], scratch[kPathSize];
    if (widePath(appState.currentPath, path, kPathSize) &&
        GetShortPathNameW(path, scratch, kPathSize) - 1 < kPathSize - 1) {
        CharUpperBuffW(scratch, 1);
        wchar_t longForm[kPathSize];
        char kept[kPathSize];
        DWORD length = GetLongPathNameW(scratch, longForm, kPathSize);
        if (length && length < kPathSize && keepPath(longForm, kept, sizeof kept))
            memcpy(appState.currentPath, kept, sizeof kept);
    }
    char narrowScratch[kPathSize];
    char* finalPart = nullptr;
    DWORD length = GetFullPathNameA(appState.currentPath, sizeof narrowScratch, narrowScratch, &finalPart);
    documentState.documentName[0] = 0;
    if (length && length < sizeof narrowScratch && finalPart)
        lstrcpynA(documentState.documentName, finalPart, sizeof documentState.documentName);
}

OpenReport openCommand(OpenOrigin origin) {
    OpenReport report;
    DocumentState& doc = documentState;
    const DocumentState shown = doc;
    memcpy(doc.previousDocumentName, doc.documentName, sizeof doc.documentName);
    // The dialog notes the outgoing format itself, once it was not cancelled.
    if (origin != OpenOrigin::Dialog) doc.outgoingFormat = doc.documentFormat;
    doc.formatFixed = false;

    if (origin == OpenOrigin::Dialog && !chooseFile(report)) {
        // Cancelled: nothing changes but the format, which is no longer fixed.
        keepShownDocument(shown);
        doc.formatFixed = false;
        return report;
    }

    normaliseCurrentPath();
    HANDLE file = openForReading();
    if (file == INVALID_HANDLE_VALUE) return refuse(report, shown);

    // The outgoing document's record is written, then the incoming one's looked up. A type the user
    // picked in the dialog stands unless the document's own record says otherwise.
    if (!settingsFields.profileName[0]) setStandardProfileName(settingsFields);
    saveSettingsPass(doc);
    report.settingsUnsaved = takeUnsavedSettingsNotice();
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    doc.fileSize = uint32_t(size.QuadPart);
    bool filterFixed = doc.formatFixed;
    uint8_t filterFormat = doc.documentFormat;
    uint32_t shownPosition = holdReadingPosition();
    loadSettingsPass(doc);
    if (filterFixed && !doc.formatFixed) {
        doc.formatFixed = true;
        doc.documentFormat = filterFormat;
    }
    bool loaded = loadIntoView(file);
    CloseHandle(file);
    if (!loaded) {
        refuse(report, shown);
        releaseReadingPosition(&shownPosition);
        return report;
    }
    settingsFields.fileShown = 1;
    memcpy(appState.shownPath, appState.currentPath, sizeof appState.shownPath);
    presentDocument();
    releaseReadingPosition();
    if (options.autoStart) SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    if (options.autoFullScreen)
        SetTimer(appState.mainWindow, kFullScreenTimer, fullScreenDelay, fullScreenTimerProc);
    report.outcome = OpenOutcome::Opened;
    return report;
}

// A UTF-16 file is UTF-8 text once decoded, whatever was chosen: documentEncoding then says what the
// load took (after a failed reload, still the chosen encoding).
bool encodingCommand(Encoding encoding) {
    documentState.documentEncoding = encoding;
    documentState.encodingChosen = true;
    return reloadDocument();
}

namespace {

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
            if (selected >= 0 && selected <= kLastFormat) documentState.documentFormat = uint8_t(selected);
            EndDialog(dialog, INT_PTR(documentState.documentFormat));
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

// The reload guesses the encoding again for the new format.
bool selectFormatCommand() {
    uint8_t before = documentState.documentFormat;
    DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_FORMAT), appState.viewWindow, formatDialogProc,
                    0);
    if (documentState.documentFormat == before) return true;
    documentState.formatFixed = true;
    return reloadDocument();
}
