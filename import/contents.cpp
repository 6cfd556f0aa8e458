/*
 * Gathers a document's chapters during loading, then tells which chapter a position lies in.
 * Entries come through addTextEntry and addLabelEntry, the first also called by noteTag, which
 * carries its state from tag to tag in Contents::markup. They hold raw offsets until
 * finishContents collects those into a sorted array and leaves indices in their place. From then
 * on no entry is accepted and the lookups give answers; before it they report no chapter.
 * clearContents opens the record again for another load.
 */
#include "import/contents.h"

#include "base/grow_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Refused once finished: the entries then hold indices into positions, and a raw offset among them
// would be taken for one.
bool addEntry(Contents& c, const ContentsEntry& e) {
    if (c.finished || c.count >= kMaxContentsEntries ||
        !growArray(c.entries, c.capacity, uint64_t(c.count) + 1, 64))
        return false;
    c.entries[c.count++] = e;
    return true;
}

// Takes 32 bits so that a deep section is clamped before it is narrowed: depth 257 gives 6, where
// a plain cast to uint8_t would give 1.
uint8_t clampLevel(uint32_t level) { return uint8_t(level > kMaxContentsLevel ? kMaxContentsLevel : level); }

bool blank(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// The value of attribute `name` (lower case, with its "=") in the raw tag [open, close), quotes
// dropped; false when the tag has none.
bool attributeValue(const uint8_t* open, const uint8_t* close, const char* name, const uint8_t** value,
                    uint32_t* length) {
    uint32_t n = uint32_t(std::strlen(name));
    for (const uint8_t* p = open + 1; p + n < close; p++) {
        // The name must follow a blank, so "name=" is not found inside "filename=".
        if (!blank(p[-1])) continue;
        // Setting bit 0x20 lowers the tag's letters and leaves "=" (0x3D) alone, which has that
        // bit already.
        uint32_t i = 0;
        while (i < n && (p[i] | 0x20) == uint8_t(name[i])) i++;
        if (i != n) continue;
        const uint8_t* v = p + n;
        uint8_t quote = v < close && (*v == '"' || *v == '\'') ? *v : 0;
        if (quote) v++;
        // A quoted value runs to the same quote, an unquoted one to a blank, "/" or ">"; with no
        // such end it stops at `close`.
        const uint8_t* e = v;
        while (e < close && (quote ? *e != quote : !blank(*e) && *e != '/' && *e != '>')) e++;
        *value = v;
        *length = uint32_t(e - v);
        return true;
    }
    return false;
}

bool endsTagName(uint8_t c) {
    return c == ' ' || c == '>' || c == '/' || c == '\r' || c == '\n' || c == '\t';
}

// N counts the terminating zero: for "TITLE" it is 6, so five bytes are compared and tag[5] must
// end the name. The length test comes first and keeps that byte inside the tag.
template <uint32_t N> bool isName(const uint8_t* tag, uint32_t tagLength, const char (&name)[N]) {
    return tagLength > N - 1 && std::memcmp(tag, name, N - 1) == 0 && endsTagName(tag[N - 1]);
}

}  // namespace

void clearContents(Contents& c) {
    c.count = 0;
    c.positionCount = 0;
    c.labelsLength = 0;
    c.finished = false;
    c.markup = MarkupGathering();
    c.anchors.count = c.anchors.next = 0;
    c.book = nullptr;
}

// Anchors must be added in ascending order of `at`, since noteAnchors walks them once from the
// front.
bool addAnchor(ContentsAnchors& a, const uint8_t* at, uint32_t target) {
    if (a.count == a.capacity) {
        uint32_t capacity = a.capacity ? a.capacity * 2 : 16;
        // The three arrays share one capacity, so each growth works on a copy and a.capacity rises
        // only when all have succeeded.
        uint32_t c1 = a.capacity, c2 = a.capacity, c3 = a.capacity;
        if (!growArray(a.at, c1, capacity, 16) || !growArray(a.target, c2, capacity, 16) ||
            !growArray(a.offset, c3, capacity, 16))
            return false;
        a.capacity = capacity;
    }
    a.at[a.count] = at;
    a.target[a.count] = target;
    a.offset[a.count++] = UINT32_MAX;
    return true;
}

// The book pointer is only dropped, not freed. The reset nulls the freed pointers, so a second
// call does no harm.
void releaseContents(Contents& c) {
    std::free(c.anchors.at);
    std::free(c.anchors.target);
    std::free(c.anchors.offset);
    std::free(c.entries);
    std::free(c.positions);
    std::free(c.labels);
    c = Contents();
}

// Level 0 is a candidate of the plain text's chapter lines, sorted out before the load ends.
bool addTextEntry(Contents& c, uint32_t start, uint32_t titleEnd, uint8_t level) {
    ContentsEntry e;
    e.start = start;
    e.titleEnd = titleEnd < start ? start : titleEnd;
    e.level = clampLevel(level);
    return addEntry(c, e);
}

bool addLabelEntry(Contents& c, uint32_t start, const char* label, uint32_t length, uint8_t level) {
    // Room for the label is made first, but labelsLength moves only after the entry is in, so a
    // refused entry leaves no stray label. After "One" at offset 0 the next label starts at 4.
    if (!growArray(c.labels, c.labelsCapacity, uint64_t(c.labelsLength) + length + 1, 4096)) return false;
    ContentsEntry e;
    e.start = e.titleEnd = start;
    e.label = c.labelsLength;
    // Raised to at least 1, because level 0 marks a plain text's candidate line.
    e.level = clampLevel(level < 1 ? 1 : level);
    if (!addEntry(c, e)) return false;
    std::memcpy(c.labels + c.labelsLength, label, length);
    c.labels[c.labelsLength + length] = 0;
    c.labelsLength += length + 1;
    return true;
}

bool finishContents(Contents& c) {
    // A second pass would sort the indices as if they were offsets.
    if (c.finished) return true;
    uint32_t capacity = 0;
    std::free(c.positions);
    c.positions = nullptr;
    c.positionCount = 0;
    if (c.count == 0) {
        c.finished = true;
        return true;
    }
    if (!growArray(c.positions, capacity, uint64_t(c.count) * 2, 2)) {
        c.count = 0;  // no memory: no contents rather than a wrong one
        c.finished = true;
        return false;
    }
    uint32_t n = 0;
    for (uint32_t i = 0; i < c.count; i++) {
        c.positions[n++] = c.entries[i].start;
        c.positions[n++] = c.entries[i].titleEnd;
    }
    // Entries (10, 20) and (20, 35) give 10, 20, 20, 35, then 10, 20, 35 without the duplicate;
    // the entries become (0, 1) and (1, 2). Only positions is sorted: the entries keep their
    // order.
    std::sort(c.positions, c.positions + n);
    n = uint32_t(std::unique(c.positions, c.positions + n) - c.positions);
    c.positionCount = n;
    auto indexOf = [&](uint32_t offset) {
        return uint32_t(std::lower_bound(c.positions, c.positions + n, offset) - c.positions);
    };
    for (uint32_t i = 0; i < c.count; i++) {
        c.entries[i].start = indexOf(c.entries[i].start);
        c.entries[i].titleEnd = indexOf(c.entries[i].titleEnd);
    }
    c.finished = true;
    return true;
}

int32_t chapterAt(const Contents& c, uint32_t offset) {
    int32_t best = -1;
    uint32_t bestStart = 0;
    if (!c.finished) return -1;
    for (uint32_t i = 0; i < c.count; i++) {
        // With starts 100 and 40, offset 70 gives entry 1 and offset 120 gives entry 0.
        uint32_t s = contentsStart(c, i);
        // Of entries at one place (a part and its first chapter), the deepest, listed later, wins.
        if (s <= offset && (best < 0 || s >= bestStart)) {
            best = int32_t(i);
            bestStart = s;
        }
    }
    return best;
}

uint32_t nextChapterStart(const Contents& c, uint32_t offset, uint32_t end) {
    uint32_t next = end;
    if (!c.finished) return end;
    for (uint32_t i = 0; i < c.count; i++) {
        uint32_t s = contentsStart(c, i);
        // Strictly beyond: with starts 0, 50 and 90, offset 50 gives 90, and offset 90 gives
        // `end`.
        if (s > offset && s < next) next = s;
    }
    return next;
}

void noteAnchors(ContentsAnchors& a, const uint8_t* open, const uint8_t* close, uint32_t outLength) {
    while (a.next < a.count && a.at[a.next] < open) a.next++;
    while (a.next < a.count && a.at[a.next] < close) a.offset[a.next++] = outLength;
}

void noteTag(Contents& c, const uint8_t* tag, uint32_t tagLength, const uint8_t* open, const uint8_t* close,
             const OutputBlock& out, uint32_t before) {
    MarkupGathering& m = c.markup;
    bool end = tag[0] == '/';
    const uint8_t* name = tag + (end ? 1 : 0);
    uint32_t nameLength = tagLength - (end ? 1 : 0);
    switch (name[0]) {
    case 'S':
        if (!isName(name, nameLength, "SECTION")) return;
        if (!end) {
            m.sectionDepth++;
        } else if (m.sectionDepth > 0) {
            m.sectionDepth--;
        }
        // A section's tag, opening or closing, drops a title still open.
        m.titleLevel = 0;
        return;
    case 'B':
        if (!isName(name, nameLength, "BODY")) return;
        if (end) {
            m.inNotes = false;
            return;
        }
        {
            const uint8_t* value = nullptr;
            uint32_t length = 0;
            m.inNotes = attributeValue(open, close, "name=", &value, &length) && length != 0 &&
                        ((length == 5 && std::memcmp(value, "notes", 5) == 0) ||
                         (length == 8 && std::memcmp(value, "comments", 8) == 0));
            // Sections left unclosed in one body must not deepen the levels of the next.
            m.sectionDepth = 0;
        }
        return;
    case 'T':
        // Outside a section a TITLE makes no chapter, as with the one in an HTML head.
        if (!isName(name, nameLength, "TITLE") || m.inNotes || m.sectionDepth == 0) return;
        break;
    case 'H':
        // H1, H2 or H3: the name's second byte one of those digits, and nothing more to the name.
        if (nameLength < 3 || name[1] < '1' || name[1] > '3' || !endsTagName(name[2])) return;
        break;
    default: return;
    }
    // A title of a section or a heading.
    if (!end) {
        m.titleStart = out.length;
        m.titleLevel = name[0] == 'H' ? uint8_t(name[1] - '0') : clampLevel(m.sectionDepth);
        return;
    }
    // A closing tag with no title open adds nothing.
    if (m.titleLevel == 0) return;
    // The title ends at `before`, ahead of the breaks its closing tag wrote. With titleStart 100,
    // `before` 106 and the text "\nOne \n" between them, trimming leaves [101, 104); a title of
    // blanks alone makes no entry.
    uint32_t start = m.titleStart, titleEnd = before < out.length ? before : out.length;
    while (start < titleEnd && blank(out.data[start])) start++;
    while (titleEnd > start && blank(out.data[titleEnd - 1])) titleEnd--;
    if (start < titleEnd) addTextEntry(c, start, titleEnd, m.titleLevel);
    m.titleLevel = 0;
}
