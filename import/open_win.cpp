#include "import/open_win.h"

#include <commdlg.h>
#include <richedit.h>

#include <cstring>

#include "app/app_state_win.h"
#include "app/main_window_win.h"
#include "app/messages_win.h"
#include "import/codepages.h"
#include "import/document_state_win.h"
#include "import/rtf_text.h"
#include "app/recent_menu_win.h"
#include "res/resource.h"
#include "settings/settings_keys.h"
#include "settings/settings_win.h"
#include "view/fullscreen_win.h"
#include "view/view_win.h"

namespace {

constexpr int kRichEditId = 4;

// The path of the document on screen (empty for the banner): what a failed open returns to.
char shownPath[kCurrentPathSize];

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

HANDLE openForReading() {
    return CreateFileA(appState.currentPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Loads the open file into a new text; the shown document is released and replaced only when the
// load succeeded, so a failure leaves it on screen.
bool loadIntoView(HANDLE file) {
    DocumentText loaded;
    LoadFailure failure = LoadOk;
    DocumentFile source = handleDocumentFile(&file);
    if (!loadDocument(source, documentState, convertRtf, nullptr, loaded, &failure)) return false;
    claimBusy();
    releaseDocument();
    documentText = loaded;
    releaseBusy();
    return true;
}

void presentDocument(bool addToRecent) {
    claimBusy();
    documentText.textLength =
        convertToDisplay(documentText.text, documentText.textLength, documentState.documentEncoding,
                         documentState.documentFormat);
    releaseBusy();
    relayout(Relayout::Load);
    if (addToRecent) addRecentFile(appState.currentPath);
}

// After a failed open the shown document stays, and so do the path and the name it is known by: a
// later reload or save then concerns the document on screen, not the one that failed.
void keepShownDocument(DocumentState& doc) {
    memcpy(appState.currentPath, shownPath, sizeof shownPath);
    memcpy(doc.documentName, doc.previousDocumentName, sizeof doc.documentName);
}

void setDocumentTitle() {
    wsprintfA(appState.windowTitle, "%s - %s", kProductName, documentState.documentName);
    SetWindowTextA(appState.mainWindow, appState.windowTitle);
}

// The reload of the document on screen by Select format and the encoding commands.
void reloadDocument() {
    HANDLE file = openForReading();
    if (file == INVALID_HANDLE_VALUE) {
        showMessage(kMessageCannotOpen, MB_OK | MB_ICONHAND);
        return;
    }
    bool loaded = loadIntoView(file);
    CloseHandle(file);
    if (!loaded) {
        showMessage(kMessageCannotOpen, MB_OK | MB_ICONHAND);
        return;
    }
    settingsFields.fileShown = 1;
    presentDocument(false);
}

struct FilterFormat {
    const char* pattern;
    uint8_t format;
    bool fixed;
};
// Books: every name the program opens, zipped and EPUB included; the format is detected.
const char kBookPatterns[] = "*.fb2;*.zip;*.epub;*.rtf;*.htm;*.html;*.txt";
const FilterFormat kFilterFormats[] = {
    {"*.*", TXT, false}, {"*.fb2", FB2, true}, {"*.rtf", RTF, true}, {"*.htm;*.html", HTML, true}, {"*.txt", TXT, true},
    {kBookPatterns, TXT, false},
};
// The custom filter buffer holds an empty description and the pattern in force: room for the longest
// pattern of the list, and more than the 40 characters the dialog asks for at least.
constexpr size_t kCustomFilterSize = 64;
static_assert(sizeof kBookPatterns + 1 <= kCustomFilterSize, "the books' patterns fit the custom filter");

// The open-file dialog; false when cancelled.
bool chooseFile() {
    char customFilter[kCustomFilterSize] = {};
    static const char filters[] = "Any files\0*.*\0RTF files\0*.rtf\0HTML files\0*.htm;*.html\0"
                                  "Fiction Book 2 files\0*.fb2\0Text files\0*.txt\0"
                                  "Books\0*.fb2;*.zip;*.epub;*.rtf;*.htm;*.html;*.txt\0";
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = appState.mainWindow;
    dialog.lpstrFilter = filters;
    dialog.lpstrCustomFilter = customFilter;
    dialog.nMaxCustFilter = sizeof customFilter;
    dialog.nFilterIndex = documentState.filterIndex;
    dialog.lpstrFile = appState.currentPath;
    dialog.nMaxFile = sizeof appState.currentPath;
    dialog.lpstrFileTitle = documentState.documentName;
    dialog.nMaxFileTitle = sizeof documentState.documentName;
    dialog.lpstrTitle = "Открыть";
    dialog.Flags = OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&dialog)) return false;

    documentState.filterIndex = dialog.nFilterIndex;
    documentState.outgoingFormat = documentState.documentFormat;
    // The custom filter's second string is the pattern in force; it may be one the user typed.
    const char* pattern = customFilter + strlen(customFilter) + 1;
    if (pattern >= customFilter + sizeof customFilter) pattern = "";
    documentState.documentFormat = TXT;
    documentState.formatFixed = true;
    for (const FilterFormat& f : kFilterFormats) {
        if (strcmp(pattern, f.pattern) == 0) {
            documentState.documentFormat = f.format;
            documentState.formatFixed = f.fixed;
            break;
        }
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

void normaliseCurrentPath() {
    char scratch[256];
    if (GetShortPathNameA(appState.currentPath, scratch, sizeof scratch) - 1 < sizeof scratch - 1) {
        CharUpperBuffA(scratch, 1);
        char longForm[256];
        DWORD length = GetLongPathNameA(scratch, longForm, sizeof longForm);
        if (length && length < sizeof longForm) memcpy(appState.currentPath, longForm, length + 1);
    }
    char* finalPart = nullptr;
    DWORD length = GetFullPathNameA(appState.currentPath, sizeof scratch, scratch, &finalPart);
    documentState.documentName[0] = 0;
    if (length && length < sizeof scratch && finalPart)
        lstrcpynA(documentState.documentName, finalPart, sizeof documentState.documentName);
}

void openCommand() {
    DocumentState& doc = documentState;
    memcpy(doc.previousDocumentName, doc.documentName, sizeof doc.documentName);
    // The dialog notes the outgoing format itself, once it was not cancelled.
    if (doc.commandLineRequest || doc.dropRequest || doc.recentFileRequest) doc.outgoingFormat = doc.documentFormat;
    doc.formatFixed = false;

    if (doc.commandLineRequest)
        doc.commandLineRequest = false;
    else if (doc.dropRequest)
        doc.dropRequest = false;
    else if (!doc.recentFileRequest && !chooseFile()) {
        doc.recentFileRequest = false;
        return;
    }

    normaliseCurrentPath();
    HANDLE file = openForReading();
    if (file == INVALID_HANDLE_VALUE) showMessage(kMessageCannotOpen, MB_OK | MB_ICONHAND);
    doc.recentFileRequest = false;
    if (file == INVALID_HANDLE_VALUE) {
        keepShownDocument(doc);
        return;
    }

    // The outgoing document's record is written, then the incoming one's looked up. A type the user
    // picked in the dialog stands unless the document's own record says otherwise.
    if (!settingsFields.profileName[0]) setStandardProfileName(settingsFields);
    saveSettingsPass();
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    doc.fileSize = uint32_t(size.QuadPart);
    bool filterFixed = doc.formatFixed;
    uint8_t filterFormat = doc.documentFormat;
    loadSettingsPass();
    if (filterFixed && !doc.formatFixed) {
        doc.formatFixed = true;
        doc.documentFormat = filterFormat;
    }
    bool loaded = loadIntoView(file);
    CloseHandle(file);
    if (!loaded) {
        showMessage(kMessageCannotOpen, MB_OK | MB_ICONHAND);
        keepShownDocument(doc);
        return;
    }
    settingsFields.fileShown = 1;
    memcpy(shownPath, appState.currentPath, sizeof shownPath);
    setDocumentTitle();
    markEncoding(doc.documentEncoding);
    presentDocument(true);
    if (options.autoStart) SendMessageA(appState.panelWindow, WM_COMMAND, IDC_PANEL_AUTOSCROLL, 0);
    if (options.autoFullScreen) SetTimer(appState.mainWindow, kFullScreenTimer, fullScreenDelay, fullScreenTimerProc);
}

void encodingCommand(Encoding encoding) {
    documentState.documentEncoding = encoding;
    documentState.encodingChosen = true;
    markEncoding(encoding);
    reloadDocument();
    // A UTF-16 file is UTF-8 text once decoded, whatever was chosen: the marks show what the load
    // took (after a failed reload, still the chosen encoding).
    markEncoding(documentState.documentEncoding);
}

namespace {

INT_PTR CALLBACK formatDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    HWND list = GetDlgItem(dialog, IDC_FORMAT_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        const char* items[] = {"TXT", "HTML", "Rich Text Format (RTF)", "FictionBook 2 (FB2)"};
        for (const char* item : items) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(item));
        SendMessageA(list, LB_SETCURSEL, documentState.documentFormat, 0);
        SetFocus(list);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (selected >= 0 && selected <= FB2) documentState.documentFormat = uint8_t(selected);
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

void selectFormatCommand() {
    uint8_t before = documentState.documentFormat;
    DialogBoxParamA(appState.instance, MAKEINTRESOURCEA(IDD_FORMAT), appState.viewWindow, formatDialogProc, 0);
    if (documentState.documentFormat == before) return;
    documentState.formatFixed = true;
    reloadDocument();
    // The reload guessed the encoding again for the new format: the marks show what is in force.
    markEncoding(documentState.documentEncoding);
}

namespace {

struct RtfStream {
    const DocumentFile* file;
    uint64_t offset;
    uint32_t bytesRead;
    uint8_t* write;
    uint8_t* end;
    uint32_t bytesWritten;
    RtfNestingFilter nesting;
};

// A piece the nesting filter empties is no end of the stream: the next piece is read instead.
DWORD CALLBACK rtfRead(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* got) {
    auto* stream = reinterpret_cast<RtfStream*>(cookie);
    uint32_t n = 0;
    while (n == 0 && count > 0) {
        uint32_t read = stream->file->read(stream->file->context, stream->offset, buffer, uint32_t(count));
        if (read == 0) break;
        stream->offset += read;
        stream->bytesRead += read;
        n = limitRtfNesting(stream->nesting, buffer, read);
    }
    *got = LONG(n);
    return n ? 0 : 1;
}

// Never writes past the scratch block: once it is full, the control is told to stop.
DWORD CALLBACK rtfWrite(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* taken) {
    auto* stream = reinterpret_cast<RtfStream*>(cookie);
    size_t room = size_t(stream->end - stream->write);
    size_t n = count > 0 ? size_t(count) : 0;
    if (n > room) n = room;
    memcpy(stream->write, buffer, n);
    stream->write += n;
    stream->bytesWritten += uint32_t(n);
    *taken = LONG(n);
    return n == size_t(count) ? 0 : 1;
}

}  // namespace

uint32_t convertRtf(void*, const DocumentFile& file, uint8_t* scratch, uint32_t capacity) {
    HWND control = CreateWindowExA(0, "RichEdit", "", WS_CHILD | ES_MULTILINE, 0, 0, 100, 100, appState.mainWindow,
                                   HMENU(kRichEditId), appState.instance, nullptr);
    RtfStream stream = {&file, 0, 0, scratch, scratch + capacity, 0, RtfNestingFilter()};
    if (control) {
        SendMessageA(control, EM_EXLIMITTEXT, 0, LPARAM(file.size + 100 > 0x7FFFFFFF ? 0x7FFFFFFF : file.size + 100));
        EDITSTREAM in = {DWORD_PTR(&stream), 0, rtfRead};
        SendMessageA(control, EM_STREAMIN, SF_RTF, LPARAM(&in));
        if (stream.bytesRead) {
            EDITSTREAM out = {DWORD_PTR(&stream), 0, rtfWrite};
            SendMessageA(control, EM_STREAMOUT, SF_TEXT, LPARAM(&out));
        }
        DestroyWindow(control);
    }
    return stream.bytesWritten;
}
