// The office readers over one XML part: a DOCX's main part (without its styles and notes), an ODT's
// content.xml and an FB3 book's body, read as FictionBook paragraphs with XML's entities decoded. The
// loader calls them for a format chosen for a plain file; import/containers/office for the parts of an
// archive.
#pragma once

#include <cstdint>

#include "import/headings.h"
#include "import/output_block.h"

// Appends the text of `xml` read as `format` (DOCX, ODT or FB3) to `out`; false when memory ran out.
// The headings found go into `headings` when given: a DOCX's and an ODT's headings, an FB3 book's
// sections' titles.
bool convertOfficeXml(uint8_t format, const uint8_t* xml, uint32_t length, OutputBlock& out,
                      HeadingList* headings);
