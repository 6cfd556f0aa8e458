// The document's format and code page, and the fields of the document being shown that the open
// command, the loader and the settings passes share. One DocumentState lives in the program (defined
// by the import subsystem's Win32 side); core routines take it, or the fields they need, as parameters.
#pragma once

#include <cstdint>

#include "base/path_size.h"

// What the loader gathers of a document's chapters (import/contents.h).
struct Contents;

// The stored values of the first four are those of every older settings file; the readers added later
// take the values after them.
enum DocumentFormat : uint8_t { TXT = 0, HTML = 1, RTF = 2, FB2 = 3, DOCX = 4, ODT = 5, FB3 = 6, MD = 7 };
constexpr uint8_t kLastFormat = MD;

constexpr uint32_t kDeclaredLanguageSize = 16;  // a language tag of up to 15 characters and a terminator

enum Encoding : int32_t { EncodingNone = -1, ANSI = 0, ASCII = 1, KOI8R = 2, UTF8 = 3 };

struct DocumentState {
    char documentName[kPathSize] = {};          // final path component of the current document
    char previousDocumentName[kPathSize] = {};  // documentName when an open began
    uint8_t outgoingFormat = TXT;               // format of the document being replaced
    uint8_t documentFormat = TXT;
    bool formatFixed = false;  // the format was chosen by the user, not detected
    int32_t documentEncoding = EncodingNone;
    bool encodingChosen = false;  // one-shot: the next load takes documentEncoding instead of guessing
    uint32_t fileSize = 0;
    uint8_t markupLastBreak = 0;  // kind of the breaks the markup converter wrote last; kept across loads
    uint32_t filterIndex = 1;
    char declaredLanguage[kDeclaredLanguageSize] = {};  // the loaded document's own language tag, or empty
    Contents* contents = nullptr;  // where a load gathers the contents; null: nothing is gathered
};
