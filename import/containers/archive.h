// Documents that come in a zip archive. A zipped document is the first member named like a document
// (.fb2, .txt, .htm, .html, .rtf, .xml, .md, .markdown, letter case ignored), else the first member that is
// no folder; its bytes go through the loader exactly as if they were the file. An EPUB book is read through
// its container, package and spine: each spine document converted as HTML and starting a new paragraph, the
// text UTF-8 unless an encoding was chosen. With TXT or RTF chosen for a book, its spine documents joined in
// order (a CR LF after each) are loaded as one file of that format. Nothing a member declares is believed
// beyond what its data gives; every refusal is a failure of the load with the caller's state untouched.
#pragma once

#include <cstdint>

#include "import/containers/zip.h"
#include "import/headings.h"
#include "import/loader.h"

// The largest container or package document a book may have.
constexpr uint32_t kMaxPackageSize = 16u << 20;

// The member that is the document of a zipped document; -1 when there is none.
int32_t findDocumentMember(const ZipArchive& zip);

// An EPUB book: its mimetype member says application/epub+zip, or it holds META-INF/container.xml.
bool isEpub(const ZipArchive& zip);

// loadDocument for a file that starts with a zip local header. On success state.fileSize is the
// archive's size, so the record and the title are the archive's.
// An office document or FB3 book (import/containers/office.h) is read by its own reader, which may give
// headings.
bool loadArchive(const DocumentFile& file, DocumentState& state, RawText& text, LoadFailure* failure,
                 HeadingList* headings = nullptr);
