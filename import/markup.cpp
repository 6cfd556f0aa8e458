#include "import/markup.h"

#include <cstring>

#include "settings/byte_words.h"
#include "settings/letter_case_1251.h"

constexpr char kLineBreakTags[] = "BR,EMPTY-LINE/";
constexpr char kBlockTags[] = "DIV,/DIV,V,/V,STANZA,/STANZA,P,/P,LI,/LI,TEXT-AUTHOR,/TEXT-AUTHOR,EPIGRAPH,/"
                              "EPIGRAPH,SECTION,/SECTION,UL,/UL,"
                              "/TR";
constexpr char kHeadingTags[] = "TITLE,/TITLE,H1,H2,H3,H4,H5,H6,/H1,/H2,/H3,/H4,/H5,/H6,OL,/OL";
constexpr char kSkippedBlocks[] = "HEAD,STYLESHEET,BINARY,SCRIPT,DESCRIPTION";
constexpr char kEndTags[] = "/HTML,/FICTIONBOOK";

namespace {

// A paragraph end and the indent of the next paragraph.
const uint8_t kBreak[] = {'\r', '\n', ' ', ' ', ' ', ' '};
constexpr uint32_t kBreakSize = sizeof kBreak;

// "/" and the longest name of the skipped blocks, and a terminator.
constexpr uint32_t kAwaitedSize = 16;

enum : uint8_t { kOther = 0, kWhite = 1, kLineEnd = 2 };

constexpr struct ByteClasses {
    uint8_t c[256];
} kClasses = [] {
    ByteClasses t = {};
    t.c[' '] = t.c['\t'] = kWhite;
    t.c['\r'] = t.c['\n'] = kLineEnd;
    return t;
}();

// A tag list taken apart once, at compile time: where each entry starts, its length, and the first
// letters of all entries. The converter meets a tag every few dozen bytes and most are in no list,
// so the look-up must not walk the list text each time. It finds what findTag finds.
constexpr uint32_t kMostEntries = 24;

struct TagList {
    const char* text;
    uint32_t count;
    uint8_t start[kMostEntries];
    uint8_t length[kMostEntries];
    bool first[256];
};

constexpr TagList makeTagList(const char* text) {
    TagList list = {text, 0, {}, {}, {}};
    uint32_t i = 0;
    while (text[i] && list.count < kMostEntries) {
        uint32_t begin = i;
        while (text[i] && text[i] != ',') ++i;
        list.start[list.count] = uint8_t(begin);
        list.length[list.count] = uint8_t(i - begin);
        list.first[uint8_t(text[begin])] = true;
        ++list.count;
        if (text[i]) ++i;
    }
    return list;
}

constexpr TagList kLineBreakList = makeTagList(kLineBreakTags);
constexpr TagList kBlockList = makeTagList(kBlockTags);
constexpr TagList kHeadingList = makeTagList(kHeadingTags);
constexpr TagList kSkippedList = makeTagList(kSkippedBlocks);
constexpr TagList kEndList = makeTagList(kEndTags);
static_assert(kBlockList.count == 19 && kHeadingList.count == 16 && kSkippedList.count == 5 &&
                  kLineBreakList.count == 2 && kEndList.count == 2,
              "every entry of the tag lists is taken apart");

// Tag text beyond the longest name and the byte after it is never looked at, so only that much is
// copied and upper-cased (the tag text proper holds up to 256 bytes).
constexpr uint32_t kTagTextLooked = 32;

// A "/" ends a name too, so that an element written self-closing (<br/>) is the element.
inline bool endsName(uint8_t c) { return c == ' ' || c == '>' || c == '\r' || c == '\n' || c == '/'; }

const char* findIn(const TagList& list, const uint8_t* tag, uint32_t tagLength) {
    if (!list.first[tag[0]]) return nullptr;
    for (uint32_t i = 0; i < list.count; ++i) {
        uint32_t n = list.length[i];
        const char* entry = list.text + list.start[i];
        if (n < tagLength && endsName(tag[n]) && std::memcmp(tag, entry, n) == 0) return entry;
    }
    return nullptr;
}

inline bool isWhite(uint8_t c) { return kClasses.c[c] != kOther; }

// A line-break tag written self-closing with something between its name and the "/" (<empty-line />,
// as FictionBook writers put it) is the element written <empty-line/>: the name and "/>" are looked up.
bool selfClosedLineBreak(const uint8_t* tag, uint32_t tagLength) {
    uint8_t name[kTagTextLooked + 2];
    uint32_t n = 0;
    while (n < tagLength && !endsName(tag[n])) {
        name[n] = tag[n];
        ++n;
    }
    name[n] = '/';
    name[n + 1] = '>';
    return findIn(kLineBreakList, name, n + 2) != nullptr;
}

// White space in the text as the converter passes it from one run to the next: a run after a tag that
// ends no paragraph and starts with white space parts its first word from the last one written, with
// one space written before its first byte of text, unless the output ends in a space already (a break
// ends in its indent's). A tag that ends a paragraph takes the waiting space with it.
struct Spacing {
    bool afterOther = false;  // the run follows a tag of kind 0
    bool waiting = false;     // a space is owed before the next text
};

// Writes one text run with its white space collapsed. The run never grows beyond the one space it may
// owe, so one reservation does.
void writeRun(const uint8_t* run, const uint8_t* end, OutputBlock& out, uint8_t& lastBreak,
              Spacing& spacing) {
    const uint8_t* start = run;
    while (run < end && isWhite(*run)) ++run;
    if (run != start && spacing.afterOther) spacing.waiting = true;
    if (run == end || !reserveOutput(out, uint32_t(end - run) + 1)) return;
    uint8_t* write = out.data + out.length;
    if (spacing.waiting && out.length && write[-1] != ' ') *write++ = ' ';
    spacing.waiting = false;
    bool space = false, lineEnd = false;
    while (run < end) {
        uint8_t c = *run;
        uint8_t kind = kClasses.c[c];
        if (kind == kOther) {
            // Words and their punctuation eight bytes at a time, up to the first byte of 20 or below
            // (white space is among those; a control byte goes on with the byte step). All eight are
            // stored: the run gives at most one byte more than it reads, so they lie in the room
            // reserved for it, and what follows the word is written over them.
            while (end - run >= 8) {
                uint64_t v = loadWord(run);
                std::memcpy(write, &v, 8);
                uint64_t low = bytesBelow(v, 0x21);
                if (low) {
                    uint32_t n = lowestFlaggedByte(low);
                    run += n;
                    write += n;
                    break;
                }
                run += 8;
                write += 8;
            }
            while (run < end && kClasses.c[*run] == kOther) *write++ = *run++;
            space = lineEnd = false;
            lastBreak = 0;
            continue;
        }
        if (kind == kLineEnd) {
            run += (c == '\r' && run + 1 < end && run[1] == '\n') ? 2 : 1;
            if (lineEnd) continue;
            lineEnd = true;
            if (!space) *write++ = ' ';
        } else {
            ++run;
            lineEnd = false;
            if (!space) *write++ = ' ';
            space = true;
        }
    }
    out.length = uint32_t(write - out.data);
}

void writeBreaks(uint32_t count, OutputBlock& out) {
    if (!count || !reserveOutput(out, count * kBreakSize)) return;
    for (uint32_t i = 0; i < count; ++i) putBytes(out, kBreak, kBreakSize);
}

// The breaks after a tag of `kind`: as many as the kind after text, one more when the kind is
// stronger than the breaks just written, none otherwise. A tag that ends no paragraph writes none and
// leaves the break state to the text after it: an empty inline element between two paragraphs (the
// anchor before a heading) or an inline tag between block tags adds no empty line.
void breaksFor(uint8_t kind, OutputBlock& out, uint8_t& lastBreak, Spacing& spacing) {
    if (kind == 0) return;
    spacing.waiting = false;
    if (lastBreak == 0) {
        writeBreaks(kind, out);
    } else if (kind > lastBreak) {
        writeBreaks(1, out);
    }
    lastBreak = kind;
}

}  // namespace

const char* findTag(const uint8_t* tagText, const char* list, uint32_t tagLength) {
    const char* entry = list;
    while (*entry) {
        uint32_t i = 0;
        while (entry[i] && entry[i] != ',' && i < tagLength && tagText[i] == uint8_t(entry[i])) ++i;
        bool whole = !entry[i] || entry[i] == ',';
        if (whole && i < tagLength && endsName(tagText[i])) return entry;
        while (entry[i] && entry[i] != ',') ++i;
        entry += entry[i] ? i + 1 : i;
    }
    return nullptr;
}

uint32_t convertMarkup(const uint8_t* input, uint32_t length, OutputBlock& out, uint8_t& lastBreak,
                       Contents* contents) {
    const uint8_t* end = input + length;
    const uint8_t* at = input;
    while (at < end && isWhite(*at)) ++at;
    if (!putRun(out, kFourSpaces, sizeof kFourSpaces)) return out.length;
    const uint32_t opening = out.length;  // nothing of the document written yet

    bool skipping = false;
    char awaited[kAwaitedSize] = {};  // the end tag of the skipped block, a list of one entry
    const uint8_t* savedRun = nullptr;
    const uint8_t* savedRunEnd = nullptr;
    bool savedAfterOther = false;
    Spacing spacing;
    uint8_t lastKind = 0;  // kind of the last tag met; none is kind 0
    uint8_t tag[kTagTextLooked];

    while (!out.failed) {
        const uint8_t* run = at;
        const auto* open = static_cast<const uint8_t*>(std::memchr(at, '<', size_t(end - at)));
        if (!open) {
            // The last text run. Inside a skipped block whose end tag never comes, the rest belongs
            // to the block and is dropped; the run before the block is still written.
            if (skipping) {
                spacing.afterOther = savedAfterOther;
                writeRun(savedRun, savedRunEnd, out, lastBreak, spacing);
            } else {
                writeRun(run, end, out, lastBreak, spacing);
            }
            breaksFor(lastKind, out, lastBreak, spacing);
            break;
        }
        const auto* close = static_cast<const uint8_t*>(std::memchr(open + 1, '>', size_t(end - open - 1)));
        if (!close) break;  // a cut-off tag: the run before it is lost

        auto tagLength = uint32_t(close - open);  // bytes after "<" up to and including ">"
        if (tagLength > kTagTextLooked) tagLength = kTagTextLooked;
        for (uint32_t i = 0; i < tagLength; ++i) tag[i] = toUpper1251(open[1 + i]);
        at = close + 1;
        // An element written self-closing (<script src="x"/>, <head/>) is empty.
        bool selfClosing = close[-1] == '/';
        const uint8_t* tagOpen = open;

        uint8_t kind = kOther;
        bool endReached = false;
        if (skipping) {
            if (!findTag(tag, awaited, tagLength)) continue;
            skipping = false;
            run = savedRun;
            open = savedRunEnd;
            spacing.afterOther = savedAfterOther;
        } else if (findIn(kLineBreakList, tag, tagLength) ||
                   (selfClosing && selfClosedLineBreak(tag, tagLength))) {
            lastBreak = 0;
            kind = 1;
        } else if (findIn(kBlockList, tag, tagLength)) {
            kind = 1;
        } else if (findIn(kHeadingList, tag, tagLength)) {
            kind = 2;
        } else if (const char* block = findIn(kSkippedList, tag, tagLength); block && !selfClosing) {
            uint32_t n = 0;
            awaited[0] = '/';
            for (; block[n] && block[n] != ',' && n + 2 < kAwaitedSize; ++n) awaited[1 + n] = block[n];
            awaited[1 + n] = 0;
            skipping = true;
            savedRun = run;
            savedRunEnd = open;
            savedAfterOther = spacing.afterOther;
            continue;
        } else {
            endReached = findIn(kEndList, tag, tagLength) != nullptr;
        }
        // The tags before the first text or break (the declaration, the root) start the document
        // afresh, whatever the one before it ended with; so does the end of the text, for the next.
        if (kind == kOther && (out.length == opening || endReached)) lastBreak = 0;
        lastKind = kind;
        writeRun(run, open, out, lastBreak, spacing);
        if (endReached) break;
        uint32_t before = out.length;
        breaksFor(kind, out, lastBreak, spacing);
        spacing.afterOther = kind == kOther;
        if (contents) noteMarkupTag(*contents, tag, tagLength, tagOpen, close, out, before);
    }
    return out.length;
}
