// Office documents and FictionBook 3 books, which are zip archives of XML parts: a DOCX
// (word/document.xml, with its styles and notes), an ODT (content.xml) and an FB3 (its body found by
// way of the package's relations). Each is known by its members' names, read with the zip reader's
// limits (all its parts together no more than one member may inflate to) and written as paragraphs
// in UTF-8. Every refusal is a failure of the load with the caller's state untouched.
#pragma once

#include <cstdint>

#include "import/containers/zip.h"
#include "import/headings.h"
#include "import/loader.h"

enum OfficeKind : uint8_t { NotOffice = 0, OfficeDocx, OfficeOdt, OfficeFb3 };

// What the archive is by its members: word/document.xml makes a DOCX; content.xml beside
// META-INF/manifest.xml an ODT; package relations that name a FictionBook 3 description an FB3.
OfficeKind officeKindOf(const ZipArchive& zip);

// The DocumentFormat of a kind.
uint8_t officeFormat(OfficeKind kind);

// Loads the document. Unless a format other than the three office ones was chosen, the reader of its
// kind gives the text (UTF-8 unless an encoding was chosen) and its headings go into `headings` (when
// given); with another format chosen, the main XML part is loaded as a file of that format.
bool loadOffice(const ZipArchive& zip, OfficeKind kind, DocumentState& state, RawText& text,
                LoadFailure& failure, HeadingList* headings);

// A DOCX's document part is converted while a helper thread inflates it (one thread; the text is
// the same as when the part is read first). setGradualReading(false) reads it first instead, for
// tests and benchmarks.
void setGradualReading(bool on);
