// The language a document declares for itself: FictionBook 2's <lang> (of its title-info), an EPUB
// package's <dc:language>, or the lang (or xml:lang) attribute of an HTML document's <html> tag. Only
// the tag is copied out; nothing is allocated.
#pragma once

#include <cstdint>

#include "settings/document_types.h"

// Writes the first declared language tag found in the bytes to `tag` (letters, digits, "-" and "_",
// cut to kDeclaredLanguageSize - 1); an empty string when there is none.
void findDeclaredLanguage(const uint8_t* bytes, uint32_t length, char* tag);
