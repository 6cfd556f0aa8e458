#include "import/open_win.h"

#include <cstring>

#include "import/contents_win.h"
#include "import/display_text.h"
#include "import/document_state_win.h"
#include "import/kept_path_win.h"
#include "import/load_document.h"
#include "res/resource.h"
#include "settings/settings_keys.h"
#include "settings/settings_win.h"
#include "base/app_state_win.h"
#include "view/busy_win.h"
#include "view/document_text_win.h"
#include "view/font_layout_win.h"
#include "view/hyphenation_win.h"
#include "view/panel_win.h"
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

// Loads the open file and makes its text on screen; the shown document is released and replaced only
// when both succeeded, so a failure leaves it on screen. `failure` says why a load failed.
bool loadIntoView(HANDLE file, LoadFailure& failure) {
    RawText loaded;
    failure = LoadOk;
    DocumentFile source = handleDocumentFile(&file);
    beginContentsLoad(documentState);
    bool ok = loadDocument(source, documentState, loaded, &failure);
    endContentsLoad(documentState, ok);
    if (!ok) return false;
    // The contents' positions go through the display conversion with the text.
    DocumentText shown;
    if (!makeDisplayText(loaded, documentState.documentEncoding, documentState.documentFormat, shown,
                         documentContents.shown.positions, documentContents.shown.positionCount)) {
        failure = LoadNoMemory;
        return false;
    }
    installDocumentText(shown);
    return true;
}

void presentDocument() {
    viewHandles.hyphenation.declared = hyphenLanguageOfTag(documentState.declaredLanguage);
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
    LoadFailure failure = LoadOk;
    bool loaded = loadIntoView(file, failure);
    CloseHandle(file);
    if (!loaded) return false;
    settingsStore.fields.fileShown = 1;
    presentDocument();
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

OpenReport openCommand(OpenOrigin origin, const FileChoice* choice) {
    OpenReport report;
    DocumentState& doc = documentState;
    const DocumentState shown = doc;
    memcpy(doc.previousDocumentName, doc.documentName, sizeof doc.documentName);
    doc.outgoingFormat = doc.documentFormat;
    doc.formatFixed = false;
    if (origin == OpenOrigin::Dialog && choice) {
        memcpy(appState.currentPath, choice->path, sizeof appState.currentPath);
        doc.filterIndex = choice->filterIndex;
        doc.documentFormat = choice->format;
        doc.formatFixed = choice->formatFixed;
    }

    normaliseCurrentPath();
    HANDLE file = openForReading();
    if (file == INVALID_HANDLE_VALUE) return refuse(report, shown);

    // The outgoing document's record is written, then the incoming one's looked up. A type the user
    // picked in the dialog stands unless the document's own record says otherwise.
    if (!settingsStore.fields.profileName[0]) setStandardProfileName(settingsStore.fields);
    saveSettingsPass(doc);
    report.settingsUnsaved = takeUnsavedSettingsNotice();
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    doc.fileSize = uint32_t(size.QuadPart);
    bool filterFixed = doc.formatFixed;
    uint8_t filterFormat = doc.documentFormat;
    uint32_t shownPosition = holdReadingPosition();
    // The lookup reads the incoming document's bookmarks; a failed open keeps the shown one's.
    holdBookmarks();
    loadSettingsPass(doc);
    setSpeedTrackbar();
    if (filterFixed && !doc.formatFixed) {
        doc.formatFixed = true;
        doc.documentFormat = filterFormat;
    }
    bool loaded = loadIntoView(file, report.failure);
    CloseHandle(file);
    if (!loaded) {
        refuse(report, shown);
        restoreHeldBookmarks();
        releaseReadingPosition(&shownPosition);
        return report;
    }
    settingsStore.fields.fileShown = 1;
    memcpy(appState.shownPath, appState.currentPath, sizeof appState.shownPath);
    presentDocument();
    releaseReadingPosition();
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

void openCancelled() {
    documentState.formatFixed = false;
    memcpy(appState.currentPath, appState.shownPath, sizeof appState.currentPath);
}

// The reload guesses the encoding again for the new format.
bool selectFormatCommand(int format) {
    if (format < 0 || format == documentState.documentFormat) return true;
    documentState.documentFormat = uint8_t(format);
    documentState.formatFixed = true;
    return reloadDocument();
}
