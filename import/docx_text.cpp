#include "import/docx_text.h"

#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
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

// The level of a style named "heading N" (any letter case), or of a style identifier "HeadingN".
uint8_t headingLevelOfName(const uint8_t* name, uint32_t n) {
    static const char kHeading[] = "heading";
    const uint32_t k = sizeof kHeading - 1;
    if (n < k + 1) return 0;
    for (uint32_t i = 0; i < k; ++i)
        if (asciiLower(name[i]) != uint8_t(kHeading[i])) return 0;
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

// "[N]", the mark of note number N; an endnote's in lower-case Roman numerals ("[iv]"), as Word numbers
// them unless told otherwise, so that a footnote and an endnote never share a mark.
void putNoteMark(ParagraphWriter& w, uint32_t number, bool endnote) {
    char mark[24];
    uint32_t n = 0;
    mark[n++] = '[';
    if (endnote && number < 4000) {
        static const char* const kRoman[] = {"m",  "cm", "d",  "cd", "c",  "xc", "l",
                                             "xl", "x",  "ix", "v",  "iv", "i"};
        static const uint16_t kValue[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
        for (uint32_t k = 0; k < 13; ++k) {
            for (; number >= kValue[k]; number -= kValue[k])
                for (const char* c = kRoman[k]; *c; ++c) mark[n++] = *c;
        }
    } else {
        char digits[12];
        uint32_t d = 0;
        do {
            digits[d++] = char('0' + number % 10);
            number /= 10;
        } while (number);
        while (d) mark[n++] = digits[--d];
    }
    mark[n++] = ']';
    putParagraphText(w, reinterpret_cast<const uint8_t*>(mark), n);
}

// The elements the reader acts on, told apart once per tag: the body meets a tag every few dozen
// bytes, and most are none of these.
enum DocxTag : uint8_t {
    kOtherTag,
    kSkippedTag,  // contents a reader never sees: the fallback of alternate content (a copy of the
                  // choice before it), deleted, moved-away and field-code text, a structured block's
                  // properties
    kParagraph,
    kText,
    kProperties,
    kStyle,
    kOutline,
    kFieldChar,
    kTab,
    kBreak,
    kSymbol,
    kHyphen,
    kFootnoteReference,
    kEndnoteReference,
    kRow,
    kCell,
};

struct NamedTag {
    const char* name;  // after "w:"
    uint8_t length;
    DocxTag tag;
};

constexpr NamedTag kLongerTags[] = {
    {"pPr", 3, kProperties},
    {"sym", 3, kSymbol},
    {"tab", 3, kTab},
    {"del", 3, kSkippedTag},
    {"ptab", 4, kTab},
    {"sdtPr", 5, kSkippedTag},
    {"pStyle", 6, kStyle},
    {"fldChar", 7, kFieldChar},
    {"delText", 7, kSkippedTag},
    {"moveFrom", 8, kSkippedTag},
    {"instrText", 9, kSkippedTag},
    {"outlineLvl", 10, kOutline},
    {"noBreakHyphen", 13, kHyphen},
    {"endnoteReference", 16, kEndnoteReference},
    {"footnoteReference", 17, kFootnoteReference},
};

DocxTag classify(const XmlTag& tag) {
    const uint8_t* n = tag.name;
    uint32_t length = tag.nameLength;
    if (length >= 3 && n[0] == 'w' && n[1] == ':') {
        const uint8_t* r = n + 2;
        uint32_t k = length - 2;
        if (k == 1) return r[0] == 't' ? kText : r[0] == 'p' ? kParagraph : kOtherTag;
        if (k == 2) {
            if (r[0] == 't') return r[1] == 'r' ? kRow : r[1] == 'c' ? kCell : kOtherTag;
            return r[1] == 'r' && (r[0] == 'b' || r[0] == 'c') ? kBreak : kOtherTag;
        }
        for (const NamedTag& t : kLongerTags)
            if (t.length == k && std::memcmp(r, t.name, k) == 0) return t.tag;
        return kOtherTag;
    }
    return isXmlName(tag, "mc:Fallback") ? kSkippedTag : kOtherTag;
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
    putNoteMark(w, notes->count, notes == s.endnotes);
}

// One start or empty-element tag of the body.
void startTag(BodyState& s, const XmlTag& tag, DocxTag kind, ParagraphWriter& w) {
    if (kind == kSkippedTag) {
        if (!tag.empty) ++s.skipDepth;
        return;
    }
    if (s.skipDepth || kind == kOtherTag) return;
    if (kind == kText) {
        s.inText = !tag.empty;
        return;
    }
    if (kind == kProperties) {
        if (!tag.empty) ++s.propertiesDepth;
        return;
    }
    if (s.propertiesDepth) {
        if (kind == kStyle) {
            const uint8_t* id = nullptr;
            uint32_t n = 0;
            if (xmlAttribute(tag, "w:val", &id, &n)) w.level = styleLevel(*s.styles, id, n);
        } else if (kind == kOutline) {
            w.level = outlineLevel(tag);
        }
        return;
    }
    if (kind == kFieldChar) {
        complexField(s, tag);
        return;
    }
    if (!showing(s)) return;
    switch (kind) {
    case kTab: putSpaces(w, 4); break;
    case kBreak: putLineBreak(w); break;
    case kSymbol: putCodePoint(w, symbolOf(tag)); break;
    case kHyphen: putParagraphText(w, reinterpret_cast<const uint8_t*>("-"), 1); break;
    case kFootnoteReference: noteReference(s, tag, s.footnotes, w); break;
    case kEndnoteReference: noteReference(s, tag, s.endnotes, w); break;
    case kRow:
        if (!tag.empty) beginRow(w);
        break;
    case kCell: beginCell(w); break;
    default: break;
    }
}

void endTag(BodyState& s, DocxTag kind, ParagraphWriter& w) {
    if (s.skipDepth) {
        if (kind == kSkippedTag) --s.skipDepth;
        return;
    }
    if (kind == kText) {
        s.inText = false;
    } else if (kind == kProperties) {
        if (s.propertiesDepth) --s.propertiesDepth;
    } else if (kind == kParagraph) {
        endParagraph(w);
    } else if (kind == kRow) {
        endRow(w);
    }
}

// The body from `xml`; with a source, the bytes after `length` are still coming, and a step is taken
// only once it is whole: a tag with its ">", a text with the tag after it, a CDATA section with its end.
void convertBody(const uint8_t* xml, uint32_t length, BodyState& s, ParagraphWriter& w,
                 const XmlSource* source = nullptr) {
    const uint8_t* at = xml;
    const uint8_t* end = xml + length;
    bool final = source == nullptr;
    XmlStep step;
    bool more = true;
    while (more && !w.out->failed) {
        const uint8_t* stepStart = at;
        more = nextXmlStep(at, end, step);
        if (!final && (!more || (step.cdata && at == end))) {
            at = stepStart;
            more = true;
            length = source->more(source->context, length, &final);
            end = xml + length;
            continue;
        }
        if (s.inText && showing(s) && step.textEnd > step.text) {
            if (step.cdata)
                putParagraphText(w, step.text, uint32_t(step.textEnd - step.text));
            else
                putXmlParagraphText(w, step.text, uint32_t(step.textEnd - step.text));
        }
        if (!more || step.tag.nameLength == 0) continue;
        DocxTag kind = classify(step.tag);
        if (step.tag.closing)
            endTag(s, kind, w);
        else
            startTag(s, step.tag, kind, w);
    }
    // Memory that ran out stops the text; the rest still comes and is waited for.
    while (!final) length = source->more(source->context, length, &final);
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
            putNoteMark(w, k + 1, std::strcmp(noteName, "w:endnote") == 0);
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

namespace {

bool convertWhole(const uint8_t* xml, uint32_t length, const XmlSource* source, const DocxStyles& styles,
                  const DocxNotes& notes, ParagraphWriter& w) {
    NoteIds footnotes, endnotes;
    BodyState s = {&styles, &footnotes, &endnotes};
    w.collapse = false;
    convertBody(xml, length, s, w, source);
    if (w.out->failed) return false;
    return convertNotes(notes.footnotes, notes.footnotesLength, "w:footnote", footnotes, styles, w) &&
           convertNotes(notes.endnotes, notes.endnotesLength, "w:endnote", endnotes, styles, w);
}

}  // namespace

bool convertDocx(const uint8_t* xml, uint32_t length, const DocxStyles& styles, const DocxNotes& notes,
                 ParagraphWriter& w) {
    return convertWhole(xml, length, nullptr, styles, notes, w);
}

bool convertDocxGradually(const uint8_t* xml, uint32_t length, const XmlSource& source,
                          const DocxStyles& styles, const DocxNotes& notes, ParagraphWriter& w) {
    return convertWhole(xml, length, &source, styles, notes, w);
}
