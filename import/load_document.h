// The loader's entry for a document file as the open command hands it over: an archive's document or
// the file itself.
#pragma once

#include "import/headings.h"
#include "import/loader.h"

// Loads the file as loadOneDocument does (import/loader.h), except that a file that starts with a zip
// local header is an archive: the document inside it is loaded instead (import/containers/archive.h), and
// state.fileSize stays the archive's size; so does a gzip file's inflated text (import/containers/gzip.h). A
// file whose name (state.documentName, or the name inside the gzip file) ends in .md or .markdown is
// Markdown unless a format was chosen. The headings a reader finds go into `headings` when given
// (emptied first).
bool loadDocument(const DocumentFile& file, DocumentState& state, RawText& text, LoadFailure* failure,
                  HeadingList* headings = nullptr);
