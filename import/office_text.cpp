#include "import/office_text.h"

#include <cstring>

#include "import/contents.h"
#include "import/docx_text.h"
#include "import/markup.h"
#include "import/odt_text.h"
#include "import/xml_scan.h"
#include "settings/document_types.h"

namespace {

// The longest reference decodeXmlEntities takes: "&#x" and eight digits, less its ";".
constexpr uint32_t kLongestReference = 11;

// Decodes XML's entities of out's bytes [read, to) and moves them down to `write`, which stays at or
// below `read`; returns where the bytes moved end. A reference that begins before `to` and ends beyond
// it is decoded whole with this piece, so the pieces give the text of decoding it at once.
uint32_t decodeUpTo(OutputBlock& out, uint32_t& read, uint32_t& write, uint32_t to) {
    if (to < read) to = read;
    const uint8_t* end = out.data + out.length;
    for (uint32_t p = to > read + kLongestReference ? to - kLongestReference : read; p < to; ++p) {
        const uint8_t* at = out.data + p;
        if (*at == '&' && xmlReference(at, end) && at > out.data + to) {
            to = uint32_t(at - out.data);
            break;
        }
    }
    uint32_t n = decodeXmlEntities(out.data + read, to - read);
    if (write != read) std::memmove(out.data + write, out.data + read, n);
    write += n;
    read = to;
    return write;
}

// A FictionBook 3 body as FictionBook 2 paragraphs; the markup converter leaves entities, which the
// display conversion decodes only for the markup formats, so XML's own are decoded here. The sections'
// titles are the headings, as a FictionBook 2 book's are its chapters: each by its first line, for a
// heading lies within one paragraph. The text is decoded piece by piece between the titles' bounds, so
// that the bounds move with it.
bool convertFb3(const uint8_t* xml, uint32_t length, OutputBlock& out, HeadingList* headings) {
    uint32_t start = out.length;
    uint8_t lastBreak = 0;
    Contents titles;
    convertMarkup(xml, length, out, lastBreak, headings ? &titles : nullptr);
    if (out.failed) {
        releaseContents(titles);
        return false;
    }
    uint32_t read = start, write = start;
    bool any = false;
    for (uint32_t i = 0; i < titles.count; ++i) {
        const ContentsEntry& e = titles.entries[i];
        if (e.label != kNoLabel || e.start < read || e.titleEnd > out.length || e.start >= e.titleEnd)
            continue;
        const auto* cr =
            static_cast<const uint8_t*>(std::memchr(out.data + e.start, '\r', e.titleEnd - e.start));
        uint32_t lineEnd = cr ? uint32_t(cr - out.data) : e.titleEnd;
        while (lineEnd > e.start && (out.data[lineEnd - 1] == ' ' || out.data[lineEnd - 1] == '\t'))
            lineEnd--;
        uint32_t at = decodeUpTo(out, read, write, e.start);
        uint32_t end = decodeUpTo(out, read, write, lineEnd);
        // Offsets ascend strictly: a title whose first line decodes to nothing is passed over.
        if (end > at && (!any || at > headings->entries[headings->count - 1].offset))
            any = addHeading(*headings, at, end - at, e.level) || any;
    }
    releaseContents(titles);
    out.length = decodeUpTo(out, read, write, out.length);
    return true;
}

}  // namespace

bool convertOfficeXml(uint8_t format, const uint8_t* xml, uint32_t length, OutputBlock& out,
                      HeadingList* headings) {
    ParagraphWriter w;
    w.out = &out;
    w.headings = headings;
    if (format == FB3) return convertFb3(xml, length, out, headings);
    if (format == ODT) return convertOdt(xml, length, w);
    DocxStyles none;
    return convertDocx(xml, length, none, DocxNotes(), w);
}
