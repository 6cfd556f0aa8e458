/*
 * Finds the package document named by an EPUB container, lists the readable documents of its spine
 * and turns a book's hrefs into archive paths. All scanning goes through nextStartTag, which hands
 * out one Tag at a time, and attribute, which picks values out of it. readSpine gathers items and
 * itemrefs in a single pass and only then lets matchSpine join them by id, so the manifest and the
 * spine may come in either order. Hrefs stay raw pointers into the caller's bytes, which must
 * outlive the spine; resolvePath decodes them when a path is wanted.
 */
#include "import/containers/epub.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"

#include "import/hex_digit.h"
#include "import/xml_scan.h"

namespace {

struct Tag {
    const uint8_t* name;  // the local name, without a namespace prefix
    uint32_t nameLength;
    const uint8_t* attributes;  // from after the name up to the closing ">"
    const uint8_t* end;
};

inline bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool sameWord(const uint8_t* a, uint32_t length, const char* word) {
    uint32_t n = uint32_t(std::strlen(word));
    if (n != length) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (asciiLower(a[i]) != asciiLower(uint8_t(word[i]))) return false;
    return true;
}

// Whether the space-separated list holds `word`.
bool hasToken(const uint8_t* list, uint32_t length, const char* word) {
    auto n = uint32_t(std::strlen(word));
    for (uint32_t i = 0; i < length;) {
        while (i < length && isSpace(list[i])) ++i;
        uint32_t start = i;
        while (i < length && !isSpace(list[i])) ++i;
        // The whole word has to match, case included: "nav" is found in "cover nav" but not in
        // "navigation".
        if (i - start == n && std::memcmp(list + start, word, n) == 0) return true;
    }
    return false;
}

constexpr char kNcxType[] = "application/x-dtbncx+xml";

const uint8_t* findText(const uint8_t* p, const uint8_t* end, const char* text) {
    uint32_t n = uint32_t(std::strlen(text));
    while (uint32_t(end - p) >= n) {
        // Only places where the whole text still fits are searched: with 10 bytes left and a text
        // of 3, the first 8. This keeps the memcmp below within the buffer.
        const auto* hit = static_cast<const uint8_t*>(std::memchr(p, text[0], size_t(end - p) - n + 1));
        if (!hit) return nullptr;
        if (std::memcmp(hit, text, n) == 0) return hit;
        p = hit + 1;
    }
    return nullptr;
}

// The next start or empty-element tag from p on. Comments, CDATA sections, declarations, processing
// instructions and end tags are passed over; a ">" inside a quoted attribute value ends no tag.
bool nextStartTag(const uint8_t*& p, const uint8_t* end, Tag& tag) {
    for (;;) {
        // Without another "<" p becomes null, so after a false return the caller must not scan on
        // from it.
        p = static_cast<const uint8_t*>(std::memchr(p, '<', size_t(end - p)));
        if (!p) return false;
        const char* closer = nullptr;
        if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0)
            closer = "-->";
        else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0)
            closer = "]]>";
        if (closer) {
            // An unclosed comment or CDATA section ends the scan, since everything after it would
            // belong to it. Starting 4 bytes in keeps the dashes of "<!--" from counting as part
            // of the closer.
            const uint8_t* stop = findText(p + 4, end, closer);
            if (!stop) return false;
            p = stop + 3;
            continue;
        }
        const uint8_t* q = xmlTagEnd(p, end);
        if (!q) return false;
        const uint8_t* start = p + 1;
        p = q + 1;
        if (start == q || *start == '/' || *start == '?' || *start == '!') continue;
        const uint8_t* nameEnd = start;
        while (nameEnd < q && !isSpace(*nameEnd) && *nameEnd != '/') ++nameEnd;
        const uint8_t* local = start;
        // The last colon decides: "opf:item" leaves "item".
        for (const uint8_t* c = start; c < nameEnd; ++c)
            if (*c == ':') local = c + 1;
        tag.name = local;
        tag.nameLength = uint32_t(nameEnd - local);
        tag.attributes = nameEnd;
        tag.end = q;
        return true;
    }
}

// The raw value of the named attribute (letter case ignored), quoted or not.
bool attribute(const Tag& tag, const char* name, const uint8_t** value, uint32_t* length) {
    const uint8_t* p = tag.attributes;
    const uint8_t* end = tag.end;
    while (p < end) {
        while (p < end && (isSpace(*p) || *p == '/')) ++p;
        const uint8_t* nameStart = p;
        while (p < end && !isSpace(*p) && *p != '=' && *p != '/') ++p;
        uint32_t nameLength = uint32_t(p - nameStart);
        while (p < end && isSpace(*p)) ++p;
        // A name with no "=" after it, like "b" in "b id='x'", is dropped and the scan goes on at
        // the next name.
        if (p == end || *p != '=') {
            if (nameLength == 0 && p < end) ++p;
            continue;  // an attribute without a value
        }
        ++p;
        while (p < end && isSpace(*p)) ++p;
        const uint8_t* valueStart = p;
        const uint8_t* valueEnd;
        if (p < end && (*p == '"' || *p == '\'')) {
            uint8_t quote = *p++;
            valueStart = p;
            while (p < end && *p != quote) ++p;
            valueEnd = p;
            if (p < end) ++p;
        } else {
            while (p < end && !isSpace(*p)) ++p;
            valueEnd = p;
        }
        // The name is empty when a stray "=" stands alone; its value is passed over. Of repeated
        // attributes the first wins.
        if (nameLength && sameWord(nameStart, nameLength, name)) {
            *value = valueStart;
            *length = uint32_t(valueEnd - valueStart);
            return true;
        }
    }
    return false;
}

// Appends one code point in UTF-8 (the names inside a book are UTF-8).
bool putCodePoint(uint32_t c, char* out, uint32_t size, uint32_t& n) {
    uint8_t bytes[4];
    uint32_t count;
    if (c < 0x80) {
        bytes[0] = uint8_t(c);
        count = 1;
    } else if (c < 0x800) {
        bytes[0] = uint8_t(0xC0 | c >> 6);
        bytes[1] = uint8_t(0x80 | (c & 0x3F));
        count = 2;
    } else if (c < 0x10000) {
        bytes[0] = uint8_t(0xE0 | c >> 12);
        bytes[1] = uint8_t(0x80 | (c >> 6 & 0x3F));
        bytes[2] = uint8_t(0x80 | (c & 0x3F));
        count = 3;
    } else {
        bytes[0] = uint8_t(0xF0 | c >> 18);
        bytes[1] = uint8_t(0x80 | (c >> 12 & 0x3F));
        bytes[2] = uint8_t(0x80 | (c >> 6 & 0x3F));
        bytes[3] = uint8_t(0x80 | (c & 0x3F));
        count = 4;
    }
    // The extra byte is kept free for the terminating zero that decodeEntities writes, which also
    // keeps n below size and the subtraction from wrapping.
    if (size - n < count + 1) return false;
    std::memcpy(out + n, bytes, count);
    n += count;
    return true;
}

// An attribute value with its character references decoded: the five XML names and numeric ones.
// An "&" that starts none of them stays as it is. False for a value holding a zero byte.
bool decodeEntities(const uint8_t* value, uint32_t length, char* out, uint32_t size, uint32_t* outLength) {
    static const struct {
        const char* name;
        char byte;
    } kNames[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    uint32_t n = 0;
    for (uint32_t i = 0; i < length;) {
        uint32_t c = value[i];
        uint32_t used = 1;
        if (c == '&') {
            for (const auto& e : kNames) {
                uint32_t k = uint32_t(std::strlen(e.name));
                if (length - i - 1 >= k && std::memcmp(value + i + 1, e.name, k) == 0) {
                    c = uint8_t(e.byte);
                    used = k + 1;
                    break;
                }
            }
            // The shortest reference, such as "&#9;", has 4 bytes. "&#x2F;" is read as code 47
            // with 6 bytes used.
            if (used == 1 && length - i > 3 && value[i + 1] == '#') {
                bool hex = value[i + 2] == 'x' || value[i + 2] == 'X';
                uint32_t j = i + (hex ? 3 : 2), code = 0, digits = 0;
                // At most 8 digits are read, which fit 32 bits in either base, so the code cannot
                // overflow. A longer reference then fails the test for ";" and stays as text.
                for (; j < length && digits < 8; ++j, ++digits) {
                    int v = hexDigit(value[j]);
                    if (v < 0 || (!hex && v > 9)) break;
                    code = code * (hex ? 16 : 10) + uint32_t(v);
                }
                if (digits && j < length && value[j] == ';' && code && code <= 0x10FFFF) {
                    c = code;
                    used = j + 1 - i;
                }
            }
        }
        if (c == 0 || !putCodePoint(c, out, size, n)) return false;  // no name holds a zero byte
        i += used;
    }
    out[n] = 0;
    *outLength = n;
    return true;
}

struct Item {
    const uint8_t* id;
    uint32_t idLength;
    const uint8_t* href;
    uint32_t hrefLength;
    bool readable;  // (X)HTML
    bool ncx;       // of the NCX type
};

struct ItemRef {
    const uint8_t* idref;
    uint32_t idrefLength;
};

// A growing array of records, released with free.
template <typename T> bool append(T*& array, uint32_t& count, uint32_t& capacity, const T& value) {
    // Capacity runs 64, 128, 256 and so on. When realloc fails the old array stays valid and the
    // caller still frees it. T must be plain data, since realloc moves it as bytes.
    if (count == capacity) {
        uint32_t grown = capacity ? capacity * 2 : 64;
        void* bigger = std::realloc(array, size_t(grown) * sizeof(T));
        if (!bigger) return false;
        array = static_cast<T*>(bigger);
        capacity = grown;
    }
    array[count++] = value;
    return true;
}

// Orders ids by their bytes, a shorter one before a longer one it begins: "ch1" before "ch10". The
// sort and the binary search in matchSpine must both use this order.
bool idLess(const Item& a, const Item& b) {
    int c = std::memcmp(a.id, b.id, a.idLength < b.idLength ? a.idLength : b.idLength);
    return c < 0 || (c == 0 && a.idLength < b.idLength);
}

// Looks for "html" anywhere in the type, so both "text/html" and "application/xhtml+xml" count.
bool readableType(const uint8_t* type, uint32_t length) {
    for (uint32_t i = 0; i + 4 <= length; ++i)
        if (sameWord(type + i, 4, "html")) return true;
    return false;
}

// Joins the itemrefs to the items by id, with one sort and a binary search for each itemref. It
// reorders `items`, so a pointer into that array may name another item afterwards. After a failure
// spine.parts may still be set, and readSpine releases it.
EpubStatus matchSpine(Item* items, uint32_t itemCount, const ItemRef* refs, uint32_t refCount,
                      EpubSpine& spine) {
    std::sort(items, items + itemCount, idLess);
    spine.parts = static_cast<EpubPart*>(std::malloc(refCount ? size_t(refCount) * sizeof(EpubPart) : 1));
    if (!spine.parts) return EpubNoMemory;
    for (uint32_t i = 0; i < refCount; ++i) {
        Item key = {refs[i].idref, refs[i].idrefLength, nullptr, 0, false, false};
        const Item* found = std::lower_bound(items, items + itemCount, key, idLess);
        // lower_bound gives the first item not below the key; if the key is below that item, no
        // item has the id.
        if (found == items + itemCount || idLess(key, *found)) return EpubBrokenSpine;
        // There is at most one part for each itemref, so the array cannot overflow. The index is
        // the item's place after sorting, and repeated itemrefs get the same one.
        if (found->readable)
            spine.parts[spine.count++] = {found->href, found->hrefLength, uint32_t(found - items)};
    }
    spine.itemCount = itemCount;
    return spine.count ? EpubOk : EpubNoSpine;
}

// resolveHref, with "#" and "?" taken as a fragment and a query (`fragments`) or as part of the name.
bool resolvePath(const char* base, uint32_t baseLength, const uint8_t* href, uint32_t hrefLength,
                 bool fragments, char* path, uint32_t pathSize, uint32_t* pathLength) {
    char decoded[kMaxArchivePath];
    uint32_t n = 0;
    // The order of steps matters: "&#35;" becomes "#" here and starts a fragment, while "%23" is
    // decoded only after the cut and stays part of the name.
    if (!decodeEntities(href, hrefLength, decoded, sizeof decoded, &n)) return false;
    // The fragment and the query name no file.
    for (uint32_t i = 0; fragments && i < n; ++i)
        if (decoded[i] == '#' || decoded[i] == '?') n = i;
    // Percent escapes, in place: the result is never longer.
    uint32_t m = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Both digits must lie within the name. "a%20b" shrinks to "a b"; "%00" stays as it is, so
        // no zero byte can cut the path short.
        if (decoded[i] == '%' && i + 2 < n) {
            int high = hexDigit(uint8_t(decoded[i + 1])), low = hexDigit(uint8_t(decoded[i + 2]));
            if (high >= 0 && low >= 0 && (high || low)) {
                decoded[m++] = char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded[m++] = decoded[i];
    }
    n = m;
    // The package's folder, unless the href starts at the root, then the href; the segments of both
    // are taken one by one, so that "." and ".." in either are resolved.
    char joined[2 * kMaxArchivePath];
    uint32_t total = 0;
    // An empty href takes no folder either, so the path stays empty and is refused at the end.
    if (n && decoded[0] != '/') {
        uint32_t folder = baseLength;
        while (folder && base[folder - 1] != '/') --folder;
        if (folder >= kMaxArchivePath) return false;
        std::memcpy(joined, base, folder);
        total = folder;
    }
    std::memcpy(joined + total, decoded, n);
    total += n;
    uint32_t length = 0;
    // With base "OPS/book.opf" and href "../img/a.html", "OPS/" is written, ".." takes it back,
    // and "img/a.html" remains. An escaped "%2F" is a slash by now and splits segments too.
    for (uint32_t i = 0; i < total;) {
        uint32_t j = i;
        while (j < total && joined[j] != '/') ++j;
        uint32_t segment = j - i;
        if (segment == 2 && joined[i] == '.' && joined[i + 1] == '.') {
            if (length == 0) return false;  // above the root
            --length;                       // the "/" of the last folder
            while (length && path[length - 1] != '/') --length;
        } else if (segment && !(segment == 1 && joined[i] == '.')) {
            bool folderEnd = j < total;
            if (length + segment + (folderEnd ? 1 : 0) >= pathSize) return false;
            std::memcpy(path + length, joined + i, segment);
            length += segment;
            if (folderEnd) path[length++] = '/';
        }
        i = j + 1;
    }
    if (length == 0 || path[length - 1] == '/') return false;
    path[length] = 0;
    *pathLength = length;
    return true;
}

}  // namespace

bool findPackagePath(const uint8_t* container, uint32_t length, char* path, uint32_t pathSize,
                     uint32_t* pathLength) {
    const uint8_t* p = container;
    const uint8_t* end = container + length;
    Tag tag;
    while (nextStartTag(p, end, tag)) {
        const uint8_t* value;
        uint32_t n;
        if (!sameWord(tag.name, tag.nameLength, "rootfile") || !attribute(tag, "full-path", &value, &n))
            continue;
        // The first rootfile with a full-path decides: when its path cannot be resolved, later
        // ones are not tried.
        return resolvePath("", 0, value, n, false, path, pathSize, pathLength);
    }
    return false;
}

EpubStatus readSpine(const uint8_t* package, uint32_t length, EpubSpine& spine) {
    // Whatever the spine held is overwritten, not freed; a filled one must be released first.
    spine = EpubSpine();
    Item* items = nullptr;
    ItemRef* refs = nullptr;
    uint32_t itemCount = 0, itemCapacity = 0, refCount = 0, refCapacity = 0;
    bool spineSeen = false, ok = true;
    const uint8_t* p = package;
    const uint8_t* end = package + length;
    const uint8_t* tocId = nullptr;  // the spine's toc attribute
    uint32_t tocIdLength = 0;
    // A copy, because append may move the array, and because an item without an id never gets into
    // it.
    Item firstNcx = {};
    Tag tag;
    while (ok && nextStartTag(p, end, tag)) {
        const uint8_t* value;
        uint32_t n;
        if (sameWord(tag.name, tag.nameLength, "spine")) {
            spineSeen = true;
            if (attribute(tag, "toc", &value, &n)) {
                tocId = value;
                tocIdLength = n;
            }
        } else if (sameWord(tag.name, tag.nameLength, "item")) {
            Item item = {};
            if (!attribute(tag, "href", &item.href, &item.hrefLength)) continue;
            // This comes before the test for an id, so the navigation document needs none. The
            // first item with "nav" is kept.
            if (!spine.tocHref && attribute(tag, "properties", &value, &n) && hasToken(value, n, "nav")) {
                spine.tocHref = item.href;
                spine.tocHrefLength = item.hrefLength;
            }
            const uint8_t* type = nullptr;
            uint32_t typeLength = 0;
            bool typed = attribute(tag, "media-type", &type, &typeLength);
            item.ncx =
                typed && typeLength == sizeof kNcxType - 1 && std::memcmp(type, kNcxType, typeLength) == 0;
            if (item.ncx && !firstNcx.href) firstNcx = item;
            if (!attribute(tag, "id", &item.id, &item.idLength)) continue;
            item.readable = typed && readableType(type, typeLength);
            ok = append(items, itemCount, itemCapacity, item);
        } else if (sameWord(tag.name, tag.nameLength, "itemref")) {
            ItemRef ref = {};
            if (!attribute(tag, "idref", &ref.idref, &ref.idrefLength)) continue;
            if (attribute(tag, "linear", &value, &n) && sameWord(value, n, "no")) continue;
            ok = append(refs, refCount, refCapacity, ref);
        }
    }
    if (!spine.tocHref) {
        // No navigation document: the NCX, the one the spine names when it names one of that type.
        const Item* ncx = firstNcx.href ? &firstNcx : nullptr;
        // If several NCX items share the id, the last is taken; without a match the first NCX
        // stays. This has to be finished before matchSpine sorts the items.
        for (uint32_t i = 0; tocId && i < itemCount; ++i)
            if (items[i].ncx && items[i].idLength == tocIdLength &&
                std::memcmp(items[i].id, tocId, tocIdLength) == 0)
                ncx = &items[i];
        if (ncx) {
            spine.tocHref = ncx->href;
            spine.tocHrefLength = ncx->hrefLength;
            spine.tocIsNcx = true;
        }
    }
    // Lack of memory goes first, because the lists are then incomplete and matching them could
    // report a broken spine.
    EpubStatus status = !ok          ? EpubNoMemory
                        : !spineSeen ? EpubNoSpine
                                     : matchSpine(items, itemCount, refs, refCount, spine);
    // The parts point into the package and not into these arrays, so both can go.
    std::free(items);
    std::free(refs);
    if (status != EpubOk) releaseSpine(spine);
    return status;
}

void releaseSpine(EpubSpine& spine) {
    std::free(spine.parts);
    spine = EpubSpine();
}

bool resolveHref(const char* base, uint32_t baseLength, const uint8_t* href, uint32_t hrefLength, char* path,
                 uint32_t pathSize, uint32_t* pathLength) {
    // An href of only a fragment, like "#s2", becomes empty and so fails.
    return resolvePath(base, baseLength, href, hrefLength, true, path, pathSize, pathLength);
}
