#include "import/docx_text.h"

#include <cstdlib>
#include <cstring>

#include "import/hex_digit.h"
#include "import/xml_scan.h"

namespace {

// Heading levels the contents take from a document's styles and outline levels.
constexpr uint8_t kDeepestHeading = 3;
// Fields nest; deeper ones than this are counted, and their codes never shown.
constexpr uint32_t kFieldStack = 32;

// The notes referred to, by their identifiers, in the order of the references.
struct NoteIds {
    uint32_t* ids = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    bool failed = false;
    ~NoteIds() { std::free(ids); }
    bool add(uint32_t id) {
        if (count == capacity) {
            uint32_t grown = capacity ? capacity * 2 : 32;
            auto* more = static_cast<uint32_t*>(std::realloc(ids, grown * sizeof(uint32_t)));
            if (!more) return !(failed = true);
            ids = more;
            capacity = grown;
        }
        ids[count++] = id;
        return true;
    }
};

struct BodyState {
    const DocxStyles* styles;
    NoteIds* footnotes;  // null inside the notes themselves
    NoteIds* endnotes;
    uint32_t skipDepth = 0;        // inside an element whose contents are left out
    uint32_t propertiesDepth = 0;  // inside w:pPr
    bool inText = false;           // inside w:t
    uint32_t fields = 0;           // complex fields open
    uint32_t codeBits = 0;         // bit i: field i is still in its code, before its separator
};

bool sameBytes(const uint8_t* a, uint32_t n, const char* b) {
    return std::strlen(b) == n && std::memcmp(a, b, n) == 0;
}

inline uint8_t lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// The level of a style named "heading N" (any letter case), or of a style identifier "HeadingN".
uint8_t headingLevelOfName(const uint8_t* name, uint32_t n) {
    static const char kHeading[] = "heading";
    const uint32_t k = sizeof kHeading - 1;
    if (n < k + 1) return 0;
    for (uint32_t i = 0; i < k; ++i)
        if (lower(name[i]) != uint8_t(kHeading[i])) return 0;
    uint32_t i = k;
    if (name[i] == ' ') ++i;
    if (i + 1 != n || name[i] < '1' || name[i] > '9') return 0;
    uint8_t level = uint8_t(name[i] - '0');
    return level <= kDeepestHeading ? level : 0;
}

uint8_t styleLevel(const DocxStyles& styles, const uint8_t* id, uint32_t n) {
    for (uint32_t i = 0; i < styles.count; ++i)
        if (styles.styles[i].idLength == n && std::memcmp(styles.styles[i].id, id, n) == 0)
            return styles.styles[i].level;
    return headingLevelOfName(id, n);
}

uint8_t outlineLevel(const XmlTag& tag) {
    uint32_t value = xmlNumberAttribute(tag, "w:val", 9);
    return value < kDeepestHeading ? uint8_t(value + 1) : 0;
}

// The character a w:sym names: a code point outside the symbol fonts' private range F000-F0FF.
uint32_t symbolOf(const XmlTag& tag) {
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    if (!xmlAttribute(tag, "w:char", &value, &length) || length == 0 || length > 6) return 0;
    uint32_t code = 0;
    for (uint32_t i = 0; i < length; ++i) {
        int v = hexDigit(value[i]);
        if (v < 0) return 0;
        code = code * 16 + uint32_t(v);
    }
    return code >= 0xF000 && code <= 0xF0FF ? 0 : code;
}

// "[N]", the mark of note number N.
void putNoteMark(ParagraphWriter& w, uint32_t number) {
    char mark[16];
    uint32_t n = 0;
    char digits[12];
    uint32_t d = 0;
    do {
        digits[d++] = char('0' + number % 10);
        number /= 10;
    } while (number);
    mark[n++] = '[';
    while (d) mark[n++] = digits[--d];
    mark[n++] = ']';
    putParagraphText(w, reinterpret_cast<const uint8_t*>(mark), n);
}

// The elements whose contents a reader never sees: the fallback of alternate content (a copy of the
// choice before it), deleted and field-code text, and the properties of a structured block.
bool isSkipped(const XmlTag& tag) {
    return isXmlName(tag, "mc:Fallback") || isXmlName(tag, "w:delText") || isXmlName(tag, "w:instrText") ||
           isXmlName(tag, "w:sdtPr") || isXmlName(tag, "w:del");
}

bool showing(const BodyState& s) { return s.skipDepth == 0 && s.codeBits == 0; }

void complexField(BodyState& s, const XmlTag& tag) {
    const uint8_t* type = nullptr;
    uint32_t n = 0;
    if (!xmlAttribute(tag, "w:fldCharType", &type, &n)) return;
    if (sameBytes(type, n, "begin")) {
        if (s.fields < kFieldStack) s.codeBits |= 1u << s.fields;
        ++s.fields;
    } else if (sameBytes(type, n, "separate")) {
        if (s.fields && s.fields <= kFieldStack) s.codeBits &= ~(1u << (s.fields - 1));
    } else if (sameBytes(type, n, "end") && s.fields) {
        --s.fields;
        if (s.fields < kFieldStack) s.codeBits &= ~(1u << s.fields);
    }
}

void noteReference(BodyState& s, const XmlTag& tag, NoteIds* notes, ParagraphWriter& w) {
    if (!notes || !showing(s)) return;
    uint32_t id = xmlNumberAttribute(tag, "w:id", UINT32_MAX);
    if (id == UINT32_MAX || !notes->add(id)) return;
    putNoteMark(w, notes->count);
}

// One start or empty-element tag of the body.
void startTag(BodyState& s, const XmlTag& tag, ParagraphWriter& w) {
    if (s.skipDepth) {
        if (!tag.empty && isSkipped(tag)) ++s.skipDepth;
        return;
    }
    if (isSkipped(tag)) {
        if (!tag.empty) ++s.skipDepth;
        return;
    }
    const uint8_t* name = tag.name;
    if (tag.nameLength < 3 || name[0] != 'w' || name[1] != ':') return;
    if (isXmlName(tag, "w:t")) {
        s.inText = !tag.empty;
    } else if (isXmlName(tag, "w:pPr")) {
        if (!tag.empty) ++s.propertiesDepth;
    } else if (s.propertiesDepth) {
        if (isXmlName(tag, "w:pStyle")) {
            const uint8_t* id = nullptr;
            uint32_t n = 0;
            if (xmlAttribute(tag, "w:val", &id, &n)) w.level = styleLevel(*s.styles, id, n);
        } else if (isXmlName(tag, "w:outlineLvl")) {
            w.level = outlineLevel(tag);
        }
    } else if (isXmlName(tag, "w:fldChar")) {
        complexField(s, tag);
    } else if (!showing(s)) {
        return;
    } else if (isXmlName(tag, "w:tab") || isXmlName(tag, "w:ptab")) {
        putSpaces(w, 4);
    } else if (isXmlName(tag, "w:br") || isXmlName(tag, "w:cr")) {
        putLineBreak(w);
    } else if (isXmlName(tag, "w:sym")) {
        putCodePoint(w, symbolOf(tag));
    } else if (isXmlName(tag, "w:noBreakHyphen")) {
        putParagraphText(w, reinterpret_cast<const uint8_t*>("-"), 1);
    } else if (isXmlName(tag, "w:footnoteReference")) {
        noteReference(s, tag, s.footnotes, w);
    } else if (isXmlName(tag, "w:endnoteReference")) {
        noteReference(s, tag, s.endnotes, w);
    } else if (isXmlName(tag, "w:tr")) {
        if (!tag.empty) beginRow(w);
    } else if (isXmlName(tag, "w:tc")) {
        beginCell(w);
    }
}

void endTag(BodyState& s, const XmlTag& tag, ParagraphWriter& w) {
    if (s.skipDepth) {
        if (isSkipped(tag)) --s.skipDepth;
        return;
    }
    if (isXmlName(tag, "w:t")) {
        s.inText = false;
    } else if (isXmlName(tag, "w:pPr")) {
        if (s.propertiesDepth) --s.propertiesDepth;
    } else if (isXmlName(tag, "w:p")) {
        endParagraph(w);
    } else if (isXmlName(tag, "w:tr")) {
        endRow(w);
    }
}

void convertBody(const uint8_t* xml, uint32_t length, BodyState& s, ParagraphWriter& w) {
    const uint8_t* at = xml;
    const uint8_t* end = xml + length;
    XmlStep step;
    bool more = true;
    while (more && !w.out->failed) {
        more = nextXmlStep(at, end, step);
        if (s.inText && showing(s) && step.textEnd > step.text) {
            if (step.cdata)
                putParagraphText(w, step.text, uint32_t(step.textEnd - step.text));
            else
                putXmlParagraphText(w, step.text, uint32_t(step.textEnd - step.text));
        }
        if (!more || step.tag.nameLength == 0) continue;
        if (step.tag.closing)
            endTag(s, step.tag, w);
        else
            startTag(s, step.tag, w);
    }
    endRow(w);
    while (w.rowDepth) endRow(w);
    endParagraph(w);
}

// Where each note of a notes part lies: its identifier and the bytes of its contents.
struct NoteSpan {
    uint32_t id;
    const uint8_t* start;
    const uint8_t* end;
};

struct NoteSpans {
    NoteSpan* spans = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    ~NoteSpans() { std::free(spans); }
};

bool findNotes(const uint8_t* xml, uint32_t length, const char* noteName, NoteSpans& notes) {
    const uint8_t* at = xml;
    const uint8_t* end = xml + length;
    XmlStep step;
    NoteSpan* open = nullptr;
    while (nextXmlStep(at, end, step)) {
        if (step.tag.nameLength == 0 || !isXmlName(step.tag, noteName)) continue;
        if (step.tag.closing) {
            if (open) open->end = at;
            open = nullptr;
            continue;
        }
        if (step.tag.empty) continue;
        if (notes.count == notes.capacity) {
            uint32_t grown = notes.capacity ? notes.capacity * 2 : 32;
            auto* more = static_cast<NoteSpan*>(std::realloc(notes.spans, grown * sizeof(NoteSpan)));
            if (!more) return false;
            notes.spans = more;
            notes.capacity = grown;
        }
        open = &notes.spans[notes.count++];
        *open = {xmlNumberAttribute(step.tag, "w:id", UINT32_MAX), at, end};
    }
    return true;
}

// The notes referred to, in their order, each one starting with its number.
bool convertNotes(const uint8_t* xml, uint32_t length, const char* noteName, const NoteIds& ids,
                  const DocxStyles& styles, ParagraphWriter& w) {
    if (!xml || ids.count == 0) return true;
    NoteSpans notes;
    if (!findNotes(xml, length, noteName, notes)) return false;
    for (uint32_t k = 0; k < ids.count && !w.out->failed; ++k) {
        for (uint32_t i = 0; i < notes.count; ++i) {
            if (notes.spans[i].id != ids.ids[k]) continue;
            putNoteMark(w, k + 1);
            putParagraphText(w, reinterpret_cast<const uint8_t*>(" "), 1);
            BodyState s = {&styles, nullptr, nullptr};
            convertBody(notes.spans[i].start, uint32_t(notes.spans[i].end - notes.spans[i].start), s, w);
            break;
        }
    }
    return !w.out->failed;
}

}  // namespace

bool readDocxStyles(const uint8_t* xml, uint32_t length, DocxStyles& styles) {
    const uint8_t* at = xml;
    const uint8_t* end = xml + length;
    XmlStep step;
    uint32_t capacity = 0;
    DocxStyle current = {nullptr, 0, 0};
    while (nextXmlStep(at, end, step)) {
        const XmlTag& tag = step.tag;
        if (tag.nameLength == 0) continue;
        if (isXmlName(tag, "w:style")) {
            if (tag.closing) {
                if (current.id && current.level) {
                    if (styles.count == capacity) {
                        uint32_t grown = capacity ? capacity * 2 : 16;
                        auto* more =
                            static_cast<DocxStyle*>(std::realloc(styles.styles, grown * sizeof(DocxStyle)));
                        if (!more) return false;
                        styles.styles = more;
                        capacity = grown;
                    }
                    styles.styles[styles.count++] = current;
                }
                current = {nullptr, 0, 0};
            } else if (!xmlAttribute(tag, "w:styleId", &current.id, &current.idLength)) {
                current.id = nullptr;
            }
        } else if (current.id && !tag.closing) {
            const uint8_t* value = nullptr;
            uint32_t n = 0;
            if (isXmlName(tag, "w:name") && xmlAttribute(tag, "w:val", &value, &n)) {
                if (uint8_t level = headingLevelOfName(value, n)) current.level = level;
            } else if (isXmlName(tag, "w:outlineLvl")) {
                current.level = outlineLevel(tag);
            }
        }
    }
    return true;
}

void releaseDocxStyles(DocxStyles& styles) {
    std::free(styles.styles);
    styles = DocxStyles();
}

bool convertDocx(const uint8_t* xml, uint32_t length, const DocxStyles& styles, const DocxNotes& notes,
                 ParagraphWriter& w) {
    NoteIds footnotes, endnotes;
    BodyState s = {&styles, &footnotes, &endnotes};
    w.collapse = false;
    convertBody(xml, length, s, w);
    if (w.out->failed) return false;
    return convertNotes(notes.footnotes, notes.footnotesLength, "w:footnote", footnotes, styles, w) &&
           convertNotes(notes.endnotes, notes.endnotesLength, "w:endnote", endnotes, styles, w);
}
