/*
 * Turns a book's navigation into contents entries in two phases. Before conversion,
 * readBookTargets loads the navigation and parseBookTargets walks its tags, storing labels and
 * fragments in one text buffer and tying each link to a spine index. During conversion,
 * beginBookPart notes where a spine document's text starts and lists the ids to be met in it as
 * anchors. The offsets of those anchors are collected at the next beginBookPart, or by
 * finishBookContents after the last document. contents.book links the phases, so the BookTargets
 * must stay alive until finishBookContents has run.
 */
#include "import/containers/book_contents.h"

#include "base/grow_array.h"

#include "import/containers/book_xml.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace book_xml;

// The largest navigation document read, as the package document.
constexpr uint32_t kMaxNavigationSize = 16u << 20;

// Appends to the buffer that labels and fragments share. The sum is taken in 64 bits, so that it
// can't wrap round to a small request. Targets keep offsets into t.text and no pointers, as
// growing may move the buffer.
bool putText(BookTargets& t, const char* bytes, uint32_t length) {
    if (!growArray(t.text, t.textCapacity, uint64_t(t.textLength) + length, 4096)) return false;
    std::memcpy(t.text + t.textLength, bytes, length);
    t.textLength += length;
    return true;
}

// Appends c as UTF-8. U+2014, for example, takes the three-byte case and becomes E2 80 94.
bool putCodePoint(BookTargets& t, uint32_t c) {
    char u[4];
    uint32_t n;
    // Zero, surrogates and values past the last code point become U+FFFD, so that a bad reference
    // puts neither a NUL nor ill-formed UTF-8 into the label.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
    if (c < 0x80) {
        u[0] = char(c);
        n = 1;
    } else if (c < 0x800) {
        u[0] = char(0xC0 | (c >> 6));
        u[1] = char(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        u[0] = char(0xE0 | (c >> 12));
        u[1] = char(0x80 | ((c >> 6) & 0x3F));
        u[2] = char(0x80 | (c & 0x3F));
        n = 3;
    } else {
        u[0] = char(0xF0 | (c >> 18));
        u[1] = char(0x80 | ((c >> 12) & 0x3F));
        u[2] = char(0x80 | ((c >> 6) & 0x3F));
        u[3] = char(0x80 | (c & 0x3F));
        n = 4;
    }
    return putText(t, u, n);
}

// Appends label text with the XML entities decoded and white space collapsed to single spaces.
bool putLabelText(BookTargets& t, const uint8_t* p, const uint8_t* end, uint32_t labelStart) {
    static const struct {
        const char* name;
        char c;
    } kEntities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    while (p < end) {
        if (isSpace(*p)) {
            while (p < end && isSpace(*p)) p++;
            // Blanks at the label's start are dropped, and blanks after a space add nothing. The
            // test looks at t.text and not at this piece, so it also holds where tags split a
            // label: "A " and " B" give "A B". A space at the end is left for addTarget to cut.
            if (t.textLength > labelStart && t.text[t.textLength - 1] != ' ' && !putText(t, " ", 1))
                return false;
            continue;
        }
        if (*p == '&') {
            bool done = false;
            for (const auto& e : kEntities) {
                uint32_t n = uint32_t(std::strlen(e.name));
                // The & and n more bytes must be there, hence the strict comparison. The names
                // include the semicolon, so "&amp" without one isn't decoded.
                if (uint32_t(end - p) > n && std::memcmp(p + 1, e.name, n) == 0) {
                    if (!putText(t, &e.c, 1)) return false;
                    p += n + 1;
                    done = true;
                    break;
                }
            }
            if (!done && end - p > 2 && p[1] == '#') {
                const uint8_t* q = p + 2;
                bool hex = q < end && (*q == 'x' || *q == 'X');
                if (hex) q++;
                uint32_t value = 0, digits = 0;
                // At most 8 digits are read, so value can't overflow: eight hex digits just fill
                // 32 bits. For &#x41; it becomes 4, then 4 * 16 + 1 = 65, the letter A. After a
                // ninth digit the test for ';' fails and the reference stays as text.
                for (; q < end && digits < 8; q++, digits++) {
                    uint8_t c = lower(*q);
                    uint32_t d = c >= '0' && c <= '9'          ? uint32_t(c - '0')
                                 : hex && c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                                               : 99;
                    if (d == 99) break;
                    value = value * (hex ? 16 : 10) + d;
                }
                if (digits && q < end && *q == ';') {
                    if (!putCodePoint(t, value)) return false;
                    p = q + 1;
                    done = true;
                }
            }
            if (done) continue;
        }
        // A run of bytes that are neither blanks nor references, copied at once.
        const uint8_t* run = p++;
        while (p < end && !isSpace(*p) && *p != '&') p++;
        // An & that wasn't decoded is the first byte of this run and was stepped over without a
        // test, so the loop moves on and &nbsp; stays in the label as written.
        if (!putText(t, reinterpret_cast<const char*>(run), uint32_t(p - run))) return false;
    }
    return true;
}

// The archive paths of the spine documents, end to end: path i is text[start[i] .. start[i + 1]).
// Paths of 6, 0 and 8 bytes give the starts 0, 6, 6, 14. The destructor frees both arrays, so pass
// it by reference; a copy would free them twice.
struct SpinePaths {
    char* text = nullptr;
    uint32_t* start = nullptr;  // count + 1 entries
    uint32_t count = 0;
    ~SpinePaths() {
        std::free(text);
        std::free(start);
    }
};

bool resolveSpine(const char* packagePath, uint32_t packagePathLength, const EpubSpine& spine,
                  SpinePaths& paths) {
    paths.start = static_cast<uint32_t*>(std::malloc((size_t(spine.count) + 1) * sizeof(uint32_t)));
    uint32_t capacity = 0, length = 0;
    if (!paths.start) return false;
    for (uint32_t i = 0; i < spine.count; i++) {
        paths.start[i] = length;
        char path[kMaxArchivePath];
        uint32_t n = 0;
        // An href that can't be resolved leaves an empty path instead of being left out, so that
        // the documents after it keep their spine index. findPart passes over empty paths.
        if (!resolveHref(packagePath, packagePathLength, spine.parts[i].href, spine.parts[i].hrefLength, path,
                         sizeof path, &n))
            n = 0;
        // One byte more than the path needs, so that there is a buffer to copy to even when the
        // first path is empty.
        if (!growArray(paths.text, capacity, uint64_t(length) + n + 1, 4096)) return false;
        std::memcpy(paths.text + length, path, n);
        length += n;
    }
    paths.start[spine.count] = length;
    paths.count = spine.count;
    return true;
}

// The spine document at `path`, looked for from `hint` on (targets mostly come in spine order).
uint32_t findPart(const SpinePaths& paths, const char* path, uint32_t length, uint32_t hint) {
    for (uint32_t k = 0; k < paths.count; k++) {
        // Wraps round so that each document is tried once: with 5 documents and hint 3 the order
        // is 3, 4, 0, 1, 2. With an empty spine the loop isn't entered, so there is no remainder
        // by zero.
        uint32_t i = (hint + k) % paths.count;
        uint32_t n = paths.start[i + 1] - paths.start[i];
        if (n == length && n != 0 && std::memcmp(paths.text + paths.start[i], path, n) == 0) return i;
    }
    return UINT32_MAX;
}

// What addTarget carries from one link to the next. lastPath points into the navigation's bytes,
// which must therefore stay allocated for the whole parse; null means that no target has come yet.
struct Parse {
    BookTargets& t;
    const char* tocPath;
    uint32_t tocPathLength;
    const SpinePaths& paths;
    uint32_t hint = 0;
    // The path of the last target's href as written, and its document: most targets name the
    // document the one before named.
    const uint8_t* lastPath = nullptr;
    uint32_t lastPathLength = 0, lastPart = UINT32_MAX;
};

// One target: its href resolved against the navigation document, its label already in t.text from
// labelStart on.
bool addTarget(Parse& parse, const uint8_t* href, uint32_t hrefLength, uint32_t labelStart, uint32_t level) {
    BookTarget target;
    BookTargets& t = parse.t;
    uint32_t labelEnd = t.textLength;
    while (labelEnd > labelStart && t.text[labelEnd - 1] == ' ') labelEnd--;
    // The trailing space is cut by the length alone; its byte stays behind in t.text.
    target.label = labelStart;
    target.labelLength = labelEnd - labelStart;
    // A link outside any list comes with level 0 and gets 1. The limits are applied before the
    // cast, since 256 would become 0 in 8 bits.
    target.level = uint8_t(level < 1 ? 1 : level > kMaxContentsLevel ? kMaxContentsLevel : level);
    const auto* hash = static_cast<const uint8_t*>(std::memchr(href, '#', hrefLength));
    uint32_t pathLength = hash ? uint32_t(hash - href) : hrefLength;
    if (parse.lastPath && pathLength == parse.lastPathLength &&
        std::memcmp(href, parse.lastPath, pathLength) == 0) {
        target.part = parse.lastPart;
    } else {
        char path[kMaxArchivePath];
        uint32_t n = 0;
        if (pathLength == 0) {
            // "#id" alone: in the navigation document itself.
            std::memcpy(path, parse.tocPath, parse.tocPathLength);
            n = parse.tocPathLength;
        } else if (!resolveHref(parse.tocPath, parse.tocPathLength, href, pathLength, path, sizeof path,
                                &n)) {
            n = 0;
        }
        // A document outside the spine gives UINT32_MAX, which is remembered below like a hit, so
        // that a run of links to it is searched for once. The hint stays at the last document that
        // was found.
        target.part = n ? findPart(parse.paths, path, n, parse.hint) : UINT32_MAX;
        if (target.part != UINT32_MAX) parse.hint = target.part;
        parse.lastPath = href;
        parse.lastPathLength = pathLength;
        parse.lastPart = target.part;
    }
    // For "ch1.html#s2" the path has 8 bytes and the fragment 11 - 8 - 1 = 2. A bare '#' at the
    // end counts as no fragment, and the target is then the document's start.
    if (hash && hrefLength - pathLength > 1) {
        target.fragment = t.textLength;
        target.fragmentLength = hrefLength - pathLength - 1;
        if (!putText(t, reinterpret_cast<const char*>(hash + 1), target.fragmentLength)) return false;
    }
    if (!growArray(t.targets, t.capacity, uint64_t(t.count) + 1, 64)) return false;
    t.targets[t.count++] = target;
    return t.count < kMaxContentsEntries;
}

// Gathers the links of the first nav of type toc; the depth of ol lists gives their level. Text
// pieces between <a> and </a> are joined into one label, whatever tags lie between them. Without
// such a nav it still returns true, with no targets, and parseBookTargets turns that down.
bool parseNav(Parse& parse, const uint8_t* p, const uint8_t* end) {
    uint32_t navDepth = 0;  // nesting of nav elements inside the toc nav, it included
    uint32_t olDepth = 0;
    bool inLink = false;
    const uint8_t* href = nullptr;
    uint32_t hrefLength = 0, labelStart = 0;
    Piece piece;
    while (nextPiece(p, end, piece)) {
        if (!piece.isTag) {
            if (inLink && !putLabelText(parse.t, piece.begin, piece.end, labelStart)) return false;
            continue;
        }
        if (named(piece, "nav")) {
            const uint8_t* type = nullptr;
            uint32_t typeLength = 0;
            if (piece.isEnd) {
                // The end of the toc nav ends the parse, so that navs after it, such as a list of
                // pages, add nothing.
                if (navDepth > 0 && --navDepth == 0) return true;
            } else if (navDepth > 0) {
                navDepth++;
            } else if (attribute(piece, "epub:type", &type, &typeLength) &&
                       hasToken(type, typeLength, "toc")) {
                navDepth = 1;
            }
            continue;
        }
        if (navDepth == 0) continue;
        if (named(piece, "ol")) {
            if (piece.isEnd) {
                if (olDepth > 0) olDepth--;
            } else if (piece.end[-2] != '/') {
                olDepth++;
            }
        } else if (named(piece, "a")) {
            // href is kept until the end tag, because the target can be added once its label is
            // complete. It points into the document's bytes and isn't copied.
            if (!piece.isEnd && attribute(piece, "href", &href, &hrefLength)) {
                inLink = true;
                labelStart = parse.t.textLength;
            } else if (piece.isEnd && inLink) {
                inLink = false;
                if (!addTarget(parse, href, hrefLength, labelStart, olDepth)) return false;
            }
        }
    }
    return true;
}

// Gathers the navPoints, whose nesting gives the level. A target is added at its content element,
// not at the end of the navPoint, so a parent comes before the navPoints nested after its content.
// The label must have been read by then; a content element without one is passed over.
bool parseNcx(Parse& parse, const uint8_t* p, const uint8_t* end) {
    uint32_t depth = 0;
    bool inText = false, haveLabel = false;
    uint32_t labelStart = 0;
    Piece piece;
    while (nextPiece(p, end, piece)) {
        if (!piece.isTag) {
            if (inText && !putLabelText(parse.t, piece.begin, piece.end, labelStart)) return false;
            continue;
        }
        if (named(piece, "navPoint")) {
            if (piece.isEnd) {
                if (depth > 0) depth--;
            } else {
                depth++;
                haveLabel = false;
            }
        } else if (named(piece, "text") && depth > 0) {
            // The first text of a navPoint is its label; further ones before the content element
            // are ignored. Text at depth 0, such as the book's title, doesn't get here.
            if (!piece.isEnd && !haveLabel) {
                inText = true;
                labelStart = parse.t.textLength;
            } else if (piece.isEnd && inText) {
                inText = false;
                haveLabel = true;
            }
        } else if (named(piece, "content") && !piece.isEnd && depth > 0 && haveLabel) {
            const uint8_t* src = nullptr;
            uint32_t srcLength = 0;
            if (attribute(piece, "src", &src, &srcLength) &&
                !addTarget(parse, src, srcLength, labelStart, depth))
                return false;
            haveLabel = false;
        } else if (named(piece, "navList") || named(piece, "pageList")) {
            break;  // other lists than the contents
        }
    }
    return true;
}

// Whether the target's fragment sorts before the id `name`: the shorter first, then by their bytes.
bool fragmentBefore(const BookTargets& t, const BookTarget& target, const char* name, uint32_t length) {
    // Comparing lengths first is cheap and puts "s2" before "s10". The sort and the search in
    // beginBookPart must share this order, or ids would be missed.
    if (target.fragmentLength != length) return target.fragmentLength < length;
    return std::memcmp(t.text + target.fragment, name, length) < 0;
}

// Sorts the targets with fragments by document, for the anchors' look-up.
bool indexFragments(BookTargets& t, uint32_t partCount) {
    // Runs after the parse, when the number of targets is final. If an allocation fails, the
    // arrays already made stay in t for releaseBookTargets.
    t.partCount = partCount;
    t.partStart = static_cast<uint32_t*>(std::malloc((size_t(partCount) + 1) * sizeof(uint32_t)));
    t.partFirst = static_cast<uint32_t*>(std::calloc(size_t(partCount) + 2, sizeof(uint32_t)));
    t.order = static_cast<uint32_t*>(std::malloc((size_t(t.count) + 1) * sizeof(uint32_t)));
    if (!t.partStart || !t.partFirst || !t.order) return false;
    // UINT32_MAX means that the document hasn't been converted; finishBookContents leaves out
    // targets of documents that still have it at the end.
    for (uint32_t i = 0; i < partCount; i++) t.partStart[i] = UINT32_MAX;
    for (uint32_t i = 0; i < t.count; i++)
        if (t.targets[i].fragmentLength && t.targets[i].part != UINT32_MAX) t.order[t.orderCount++] = i;
    // By document, and within one by fragment, so that an id is looked up among its document's
    // fragments in a few steps (fragmentBefore).
    std::stable_sort(t.order, t.order + t.orderCount, [&](uint32_t a, uint32_t b) {
        const BookTarget &x = t.targets[a], &y = t.targets[b];
        return x.part != y.part ? x.part < y.part
                                : fragmentBefore(t, x, t.text + y.fragment, y.fragmentLength);
    });
    uint32_t k = 0;
    // With three documents and fragments in documents 0, 0 and 2, partFirst becomes 0, 2, 2, 3:
    // document 1 has the empty range 2 .. 2. The pass for partCount itself closes the last
    // document's range.
    for (uint32_t part = 0; part <= partCount; part++) {
        while (k < t.orderCount && t.targets[t.order[k]].part < part) k++;
        t.partFirst[part] = k;
    }
    return true;
}

}  // namespace

bool parseBookTargets(const uint8_t* toc, uint32_t length, bool ncx, const char* tocPath,
                      uint32_t tocPathLength, const char* packagePath, uint32_t packagePathLength,
                      const EpubSpine& spine, BookTargets& targets) {
    SpinePaths paths;
    if (!resolveSpine(packagePath, packagePathLength, spine, paths)) return false;
    Parse parse{targets, tocPath, tocPathLength, paths};
    bool parsed = ncx ? parseNcx(parse, toc, toc + length) : parseNav(parse, toc, toc + length);
    // A navigation none of whose targets is a spine document places nothing: the documents'
    // headings are the contents then.
    bool named = false;
    for (uint32_t i = 0; parsed && i < targets.count && !named; i++)
        named = targets.targets[i].part != UINT32_MAX;
    return named && indexFragments(targets, spine.count);
}

bool readBookTargets(const ZipArchive& zip, const char* packagePath, uint32_t packagePathLength,
                     const EpubSpine& spine, BookTargets& targets, Contents& contents) {
    const uint8_t* href = spine.tocHref;
    uint32_t hrefLength = spine.tocHrefLength;
    bool ncx = spine.tocIsNcx;
    if (!href) return false;
    char path[kMaxArchivePath];
    uint32_t pathLength = 0;
    if (!resolveHref(packagePath, packagePathLength, href, hrefLength, path, sizeof path, &pathLength))
        return false;
    int32_t index = findZipEntry(zip, path, pathLength);
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (index < 0 || readZipEntry(zip, uint32_t(index), kMaxNavigationSize, &bytes, &size) != ZipOk)
        return false;
    bool read =
        parseBookTargets(bytes, size, ncx, path, pathLength, packagePath, packagePathLength, spine, targets);
    // Labels and fragments were copied into targets, so the navigation's bytes can go, whether or
    // not the parse succeeded.
    std::free(bytes);
    if (read) contents.book = &targets;
    return read;
}

namespace {

// The anchors of the document converted last become its targets' places.
void takeAnchors(Contents& contents, BookTargets& t) {
    // The anchor list is shared by all documents and emptied here, so this must run before the
    // next document's ids are added. An anchor already set is kept.
    ContentsAnchors& a = contents.anchors;
    for (uint32_t k = 0; k < a.count; k++) {
        BookTarget& target = t.targets[a.target[k]];
        if (target.anchor == UINT32_MAX) target.anchor = a.offset[k];
    }
    a.count = a.next = 0;
}

}  // namespace

// Call this before the document is converted, as it prepares the anchors to be met. It does
// nothing when the book has no navigation in use.
void beginBookPart(Contents& contents, uint32_t part, uint32_t offset, const uint8_t* bytes, uint32_t size) {
    auto* t = static_cast<BookTargets*>(contents.book);
    if (!t || part >= t->partCount) return;
    takeAnchors(contents, *t);
    t->partStart[part] = offset;
    t->currentPart = part;
    uint32_t first = t->partFirst[part], last = t->partFirst[part + 1];
    if (first == last) return;
    // Every id="..." of the document's bytes (an attribute named id, after white space), against the
    // fragments of its targets, until each has met its first. The converter meets the tags in the
    // same order.
    const uint8_t* end = bytes + size;
    // Counts targets, not ids: two links to the same fragment count as 2, and a single id meets
    // both in the loop below.
    uint32_t unmet = last - first;
    const uint32_t* fragments = t->order + first;
    for (const uint8_t* p = bytes; p < end && unmet;) {
        const auto* equals = static_cast<const uint8_t*>(std::memchr(p, '=', size_t(end - p)));
        if (!equals) break;
        p = equals + 1;
        // Three bytes must come before the '=': a blank, then i and d, whose case the 0x20 bit
        // folds. The blank keeps out names that merely end in id, such as data-id.
        if (equals - bytes < 3 || (equals[-1] | 0x20) != 'd' || (equals[-2] | 0x20) != 'i' ||
            !isSpace(equals[-3]) || p >= end || (*p != '"' && *p != '\''))
            continue;
        const uint8_t* value = p + 1;
        const auto* close = static_cast<const uint8_t*>(std::memchr(value, *p, size_t(end - value)));
        if (!close) break;
        auto length = uint32_t(close - value);
        const auto* name = reinterpret_cast<const char*>(value);
        // Finds the first target with this fragment. Equal fragments lie side by side, so the loop
        // after it stops at the first that differs.
        const uint32_t* k =
            std::lower_bound(fragments, fragments + (last - first), name, [&](uint32_t i, const char* n) {
                return fragmentBefore(*t, t->targets[i], n, length);
            });
        for (; k < fragments + (last - first); ++k) {
            BookTarget& target = t->targets[*k];
            if (target.fragmentLength != length || std::memcmp(t->text + target.fragment, value, length) != 0)
                break;
            if (target.met) continue;  // an id written twice: the first counts
            // When no anchor can be added, the search ends and the targets not yet met fall back
            // to the document's start.
            if (!addAnchor(contents.anchors, equals, *k)) return;
            target.met = true;
            unmet--;
        }
        p = close + 1;
    }
}

void finishBookContents(Contents& contents, const uint8_t* text, uint32_t length) {
    auto* t = static_cast<BookTargets*>(contents.book);
    contents.book = nullptr;
    if (!t) return;
    takeAnchors(contents, *t);
    uint32_t placed = 0;
    for (uint32_t i = 0; i < t->count; i++)
        placed += t->targets[i].part != UINT32_MAX && t->partStart[t->targets[i].part] != UINT32_MAX;
    if (placed == 0) return;
    contents.count = 0;
    for (uint32_t i = 0; i < t->count; i++) {
        const BookTarget& target = t->targets[i];
        if (target.part == UINT32_MAX || t->partStart[target.part] == UINT32_MAX) continue;
        // Without an anchor the entry goes to the start of its document, so a fragment whose id
        // was not found still gives a usable place.
        uint32_t offset = target.anchor != UINT32_MAX ? target.anchor : t->partStart[target.part];
        while (offset < length && isSpace(text[offset])) offset++;
        if (!addLabelEntry(contents, offset, t->text + target.label, target.labelLength, target.level)) break;
    }
}

// The reset leaves null pointers and zero counts, so a second call frees nothing and the record
// can be filled again.
void releaseBookTargets(BookTargets& t) {
    std::free(t.targets);
    std::free(t.text);
    std::free(t.partStart);
    std::free(t.order);
    std::free(t.partFirst);
    t = BookTargets();
}
