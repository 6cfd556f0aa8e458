#include "import/office_text.h"

#include "import/docx_text.h"
#include "import/markup.h"
#include "import/odt_text.h"
#include "import/xml_scan.h"
#include "settings/document_types.h"

namespace {

// A FictionBook 3 body as FictionBook 2 paragraphs; the markup converter leaves entities, which the
// display conversion decodes only for the markup formats, so XML's own are decoded here.
bool convertFb3(const uint8_t* xml, uint32_t length, OutputBlock& out) {
    uint32_t start = out.length;
    uint8_t lastBreak = 0;
    convertMarkup(xml, length, out, lastBreak);
    if (out.failed) return false;
    out.length = start + decodeXmlEntities(out.data + start, out.length - start);
    return true;
}

}  // namespace

bool convertOfficeXml(uint8_t format, const uint8_t* xml, uint32_t length, OutputBlock& out,
                      HeadingList* headings) {
    ParagraphWriter w;
    w.out = &out;
    w.headings = headings;
    if (format == FB3) return convertFb3(xml, length, out);
    if (format == ODT) return convertOdt(xml, length, w);
    DocxStyles none;
    return convertDocx(xml, length, none, DocxNotes(), w);
}
