// The contents of a document: its chapters, each with a level (1 the top), where it starts and its
// title, gathered while the document loads. A title is either the text from the chapter's start to
// its title's end (a FictionBook section's title, an HTML heading, a chapter line of a plain text:
// the titles that are part of the text), or a label of its own in UTF-8 (a book's navigation entry).
// While gathering, the positions are raw-text offsets; finishContents then sorts them into one
// ascending array of distinct offsets that the entries index, which the display conversion rewrites
// in place into display-text offsets (UTF-16 units). Whoever owns the record frees its blocks with
// releaseContents; the loader fills the record DocumentState::contents points to.
#pragma once

#include <cstdint>

#include "import/output_block.h"

constexpr uint32_t kMaxContentsEntries = 20000;
constexpr uint8_t kMaxContentsLevel = 6;
constexpr uint32_t kNoLabel = 0xFFFFFFFFu;

struct ContentsEntry {
    uint32_t start = 0;         // gathering: the raw offset; finished: the index of it in positions
    uint32_t titleEnd = 0;      // likewise, the end of the title in the text (unused with a label)
    uint32_t label = kNoLabel;  // offset of the zero-terminated UTF-8 label in labels
    uint8_t level = 1;
};

// What the markup converter's gathering keeps from one tag to the next.
struct MarkupGathering {
    uint32_t sectionDepth = 0;
    uint32_t titleStart = 0;
    uint8_t titleLevel = 0;  // 0: no title open
    bool inNotes = false;    // inside a FictionBook body of notes or comments: no chapters there
};

// The elements of the document being converted that a book's navigation points at (`#fragment`
// ids): where their ids stand in the document's bytes, in order, and the raw offset each element
// gets in the text, once met (UINT32_MAX until then). import/containers/book_contents.h fills and reads them.
struct ContentsAnchors {
    const uint8_t** at = nullptr;
    uint32_t* target = nullptr;  // the navigation target each answers
    uint32_t* offset = nullptr;
    uint32_t count = 0, capacity = 0, next = 0;
};

struct Contents {
    ContentsEntry* entries = nullptr;
    uint32_t count = 0, capacity = 0;
    uint32_t* positions = nullptr;  // finished: ascending distinct offsets
    uint32_t positionCount = 0;
    char* labels = nullptr;
    uint32_t labelsLength = 0, labelsCapacity = 0;
    bool finished = false;
    MarkupGathering markup;
    ContentsAnchors anchors;
    void* book = nullptr;  // a book's navigation while its documents load (BookTargets); null otherwise
};

// Empties the record for a new load, keeping its blocks.
void clearContents(Contents& contents);
void releaseContents(Contents& contents);

// Adds a chapter whose title is the text [start, titleEnd); false when memory or the limit ran out.
bool addTextEntry(Contents& contents, uint32_t start, uint32_t titleEnd, uint8_t level);
// Adds a chapter with a label of `length` bytes of UTF-8.
bool addLabelEntry(Contents& contents, uint32_t start, const char* label, uint32_t length, uint8_t level);

// Sorts the positions into contents.positions and makes the entries index them.
bool finishContents(Contents& contents);

// A finished record's chapter start and title end, as offsets (display offsets once translated).
inline uint32_t contentsStart(const Contents& c, uint32_t i) { return c.positions[c.entries[i].start]; }
inline uint32_t contentsTitleEnd(const Contents& c, uint32_t i) { return c.positions[c.entries[i].titleEnd]; }

// The chapter a position lies in: the last entry, in text order, starting at or before it; -1 when
// the position comes before every chapter or there is none. Entries of a book's navigation need not
// be in text order, so all are looked at.
int32_t chapterAt(const Contents& contents, uint32_t offset);

// The start of the chapter after the one `offset` is in: the least start beyond offset, else `end`.
uint32_t nextChapterStart(const Contents& contents, uint32_t offset, uint32_t end);

// The markup converter's hook, called after each tag it acts on: `tag` is the tag text upper-cased
// (tagLength bytes of it, up to and with ">"), `open` and `close` the "<" and ">" in the input, `before`
// the output's length before the tag's breaks and out.length after them.
void noteTag(Contents& contents, const uint8_t* tag, uint32_t tagLength, const uint8_t* open,
             const uint8_t* close, const OutputBlock& out, uint32_t before);
// The anchors of the tag open .. close get the output's length; those before it, in a part the
// converter passed over, get none.
void noteAnchors(ContentsAnchors& anchors, const uint8_t* open, const uint8_t* close, uint32_t outLength);
inline void noteMarkupTag(Contents& contents, const uint8_t* tag, uint32_t tagLength, const uint8_t* open,
                          const uint8_t* close, const OutputBlock& out, uint32_t before) {
    // In a book with a navigation only the anchors its targets name matter: its entries take the
    // headings' place. Most tags lie before the next anchor.
    ContentsAnchors& a = contents.anchors;
    if (contents.book) {
        if (a.next < a.count && a.at[a.next] < close) noteAnchors(a, open, close, out.length);
        return;
    }
    // Most tags are none of SECTION, BODY, TITLE and H1 to H3, and are passed over on their first letter.
    uint8_t c = tag[0] == '/' && tagLength > 1 ? tag[1] : tag[0];
    if (c == 'S' || c == 'B' || c == 'T' || c == 'H')
        noteTag(contents, tag, tagLength, open, close, out, before);
}

// Adds an anchor at `at` in the document's bytes for `target`; false when memory ran out.
bool addAnchor(ContentsAnchors& anchors, const uint8_t* at, uint32_t target);

// The reflow's hook: the raw text [start, end) is a line with an empty line before and after it.
// Short ones are kept as candidates (entries of level 0) for gatherChapterLines.
void noteStandaloneLine(Contents& contents, uint32_t start, uint32_t end);

// The chapter lines among the candidates, in the plain text's raw text in `encoding` (the Encoding
// values): a short line made of a chapter word and a number (in Russian "Glava 12", "GLAVA XII",
// "Chast pervaya"; "Chapter 3", "CHAPTER III"), and perhaps a title after a stop or a colon. Two such
// lines at least, or none; the other candidates go.
void gatherChapterLines(const uint8_t* text, uint32_t length, int32_t encoding, Contents& contents);
