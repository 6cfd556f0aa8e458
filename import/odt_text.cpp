#include "import/odt_text.h"

#include <cstdlib>

#include "import/xml_scan.h"

namespace {

constexpr uint8_t kDeepestLevel = 10;
constexpr uint32_t kTabSpaces = 4;

// The note bodies met in the text, in order: each one is read after the body.
struct NoteBodies {
    const uint8_t** starts = nullptr;  // the bytes after each note body's start tag
    uint32_t count = 0;
    uint32_t capacity = 0;
    ~NoteBodies() { std::free(starts); }
    bool add(const uint8_t* start) {
        if (count == capacity) {
            uint32_t grown = capacity ? capacity * 2 : 32;
            auto* more = static_cast<const uint8_t**>(std::realloc(starts, grown * sizeof(uint8_t*)));
            if (!more) return false;
            starts = more;
            capacity = grown;
        }
        starts[count++] = start;
        return true;
    }
};

struct OdtState {
    NoteBodies* notes;                // null while a note body itself is read
    uint32_t paragraphDepth = 0;      // text:p and text:h open
    uint32_t skipDepth = 0;           // inside an element whose contents are left out
    const uint8_t* stopAt = nullptr;  // a note body's own end tag ends its reading
};

// What a reader does not see in the flow of the text: comments, tracked changes, the citation and
// body of a note (the body follows the text), descriptions of drawings, and the declarations.
bool isSkipped(const XmlTag& tag) {
    return isXmlName(tag, "office:annotation") || isXmlName(tag, "text:tracked-changes") ||
           isXmlName(tag, "text:note-citation") || isXmlName(tag, "text:note-body") ||
           isXmlName(tag, "svg:desc") || isXmlName(tag, "svg:title") ||
           isXmlName(tag, "text:sequence-decls") || isXmlName(tag, "office:forms") ||
           isXmlName(tag, "office:annotation-end");
}

void putNumber(ParagraphWriter& w, uint32_t number) {
    char text[16];
    uint32_t d = 0;
    char digits[12];
    do {
        digits[d++] = char('0' + number % 10);
        number /= 10;
    } while (number);
    uint32_t n = 0;
    text[n++] = '[';
    while (d) text[n++] = digits[--d];
    text[n++] = ']';
    putParagraphText(w, reinterpret_cast<const uint8_t*>(text), n);
}

// Returns false when the reading ends: a note body's end.
bool tag(OdtState& s, const XmlTag& t, const uint8_t* after, ParagraphWriter& w) {
    if (s.skipDepth) {
        if (isSkipped(t) && !t.empty) s.skipDepth += t.closing ? uint32_t(-1) : 1;
        return true;
    }
    if (t.closing) {
        if (isXmlName(t, "text:p") || isXmlName(t, "text:h")) {
            if (s.paragraphDepth) --s.paragraphDepth;
            endParagraph(w);
        } else if (isXmlName(t, "table:table-row")) {
            endRow(w);
        } else if (isXmlName(t, "text:note-body")) {
            return s.notes != nullptr;  // the end of the note being read
        }
        return true;
    }
    if (isSkipped(t)) {
        if (isXmlName(t, "text:note-body") && s.notes && !t.empty) s.notes->add(after);
        if (isXmlName(t, "text:note-citation") && s.notes) putNumber(w, s.notes->count + 1);
        if (!t.empty) s.skipDepth = 1;
        return true;
    }
    if (isXmlName(t, "text:p") || isXmlName(t, "text:h")) {
        if (isXmlName(t, "text:h")) {
            endParagraph(w);  // a heading is a paragraph of its own, even inside another one
            uint32_t level = xmlNumberAttribute(t, "text:outline-level", 1);
            w.level = uint8_t(level == 0 ? 1 : level > kDeepestLevel ? kDeepestLevel : level);
        }
        if (t.empty) {
            w.level = 0;
        } else {
            ++s.paragraphDepth;
        }
    } else if (s.paragraphDepth == 0) {
        if (isXmlName(t, "table:table-row")) {
            if (!t.empty) beginRow(w);
        } else if (isXmlName(t, "table:table-cell") || isXmlName(t, "table:covered-table-cell")) {
            beginCell(w);
        }
    } else if (isXmlName(t, "text:s")) {
        putSpaces(w, xmlNumberAttribute(t, "text:c", 1));
    } else if (isXmlName(t, "text:tab")) {
        putSpaces(w, kTabSpaces);
    } else if (isXmlName(t, "text:line-break")) {
        putLineBreak(w);
    }
    return true;
}

// Reads from `at` up to the end of the bytes, or of the note body it starts in.
void convertFrom(const uint8_t* at, const uint8_t* end, OdtState& s, ParagraphWriter& w) {
    XmlStep step;
    bool more = true;
    while (more && !w.out->failed) {
        more = nextXmlStep(at, end, step);
        if (s.paragraphDepth && !s.skipDepth && step.textEnd > step.text) {
            if (step.cdata)
                putParagraphText(w, step.text, uint32_t(step.textEnd - step.text));
            else
                putXmlParagraphText(w, step.text, uint32_t(step.textEnd - step.text));
        }
        if (more && step.tag.nameLength && !tag(s, step.tag, at, w)) break;
    }
    while (w.rowDepth) endRow(w);
    endParagraph(w);
}

}  // namespace

bool convertOdt(const uint8_t* xml, uint32_t length, ParagraphWriter& w) {
    NoteBodies notes;
    OdtState s = {&notes};
    w.collapse = true;
    const uint8_t* end = xml + length;
    convertFrom(xml, end, s, w);
    for (uint32_t i = 0; i < notes.count && !w.out->failed; ++i) {
        putNumber(w, i + 1);
        putParagraphText(w, reinterpret_cast<const uint8_t*>(" "), 1);
        OdtState note = {nullptr};
        convertFrom(notes.starts[i], end, note, w);
    }
    return !w.out->failed;
}
