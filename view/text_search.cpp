#include "view/text_search.h"

#include <cstring>

namespace {
#include "view/text_folding.inc"

constexpr uint32_t kSoftHyphen = 0x00AD;
constexpr uint32_t kCyrillicYo = 0x0451, kCyrillicCapitalYo = 0x0401;
constexpr uint32_t kCyrillicIe = 0x0435, kCyrillicCapitalIe = 0x0415;

uint32_t yoAsIe(uint32_t c) {
    if (c == kCyrillicYo) return kCyrillicIe;
    if (c == kCyrillicCapitalYo) return kCyrillicCapitalIe;
    return c;
}

bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u < 0xE000; }

// The character at `at` and how many units it takes; a lone surrogate is a character of its own.
uint32_t characterAt(const char16_t* text, uint32_t textLength, uint32_t at, uint32_t* units) {
    uint32_t u = text[at];
    if (isHighSurrogate(u) && at + 1 < textLength && isLowSurrogate(text[at + 1])) {
        *units = 2;
        return 0x10000 + ((u - 0xD800) << 10) + (text[at + 1] - 0xDC00u);
    }
    *units = 1;
    return u;
}

// The character that ends just before `at` (at > 0).
uint32_t characterBefore(const char16_t* text, uint32_t at) {
    uint32_t u = text[at - 1];
    if (isLowSurrogate(u) && at >= 2 && isHighSurrogate(text[at - 2]))
        return 0x10000 + ((text[at - 2] - 0xD800u) << 10) + (u - 0xDC00);
    return u;
}

// The characters of the text as the pattern holds them: folded unless matchCase, "yo" as "e".
uint32_t compared(uint32_t c, bool matchCase, uint32_t out[3]) {
    uint32_t n = 1;
    if (matchCase) {
        out[0] = c;
    } else {
        n = foldCase(c, out);
    }
    for (uint32_t i = 0; i < n; i++) out[i] = yoAsIe(out[i]);
    return n;
}

void setBit(uint32_t* bits, uint32_t unit) { bits[unit >> 5] |= 1u << (unit & 31); }
bool hasBit(const uint32_t* bits, uint32_t unit) { return (bits[unit >> 5] >> (unit & 31)) & 1u; }

// The units of the basic plane whose compared form begins with `token`, as bits and, when there are at
// most kMaxFirstUnits, as a list (else *count is 0). *single: each of them folds to one character.
void collectUnits(uint32_t token, bool matchCase, uint32_t* bits, char16_t* list, uint32_t* count,
                  bool* single) {
    uint32_t n = 0;
    *single = true;
    auto consider = [&](uint32_t c) {
        uint32_t out[3];
        uint32_t folded = compared(c, matchCase, out);
        if (out[0] != token || hasBit(bits, c)) return;
        setBit(bits, c);
        if (n < SearchPattern::kMaxFirstUnits) list[n] = static_cast<char16_t>(c);
        n++;
        if (folded != 1 || (c >= 0xD800 && c < 0xE000)) *single = false;
    };
    // A character of a page without folding is compared as itself (the "yo" letters, which fold,
    // sit on a page with folding): only the token itself among them.
    if (token <= 0xFFFF) consider(token);
    consider(kCyrillicYo);
    consider(kCyrillicCapitalYo);
    if (!matchCase)
        for (uint32_t high = 0; high < 256; high++)
            if (kFoldPageIndex[high] != 0)
                for (uint32_t low = 0; low < 256; low++) consider((high << 8) | low);
    *count = n <= SearchPattern::kMaxFirstUnits ? n : 0;
}

// Every unit that may begin a match, and those that may follow the first.
void collectFirstUnits(SearchPattern* p) {
    uint32_t first = p->token[0];
    if (first == kSearchSpace) {
        for (uint32_t c = 0; c < 0x10000; c++)
            if (isSearchSpace(c)) setBit(p->firstBits, c);
        return;
    }
    bool single = true;
    collectUnits(first, p->matchCase, p->firstBits, p->firstUnit, &p->firstUnitCount, &single);
    // Characters beyond the basic plane begin with their high surrogate.
    bool wide = first > 0xFFFF;
    if (wide) setBit(p->firstBits, 0xD800 + ((first - 0x10000) >> 10));
    if (!p->matchCase)
        for (const auto& pair : kFoldWide)
            if (pair[1] == first) {
                setBit(p->firstBits, 0xD800 + ((pair[0] - 0x10000) >> 10));
                wide = true;
            }
    if (wide) {
        p->firstUnitCount = 0;
        return;
    }
    uint32_t second = p->tokenCount > 1 ? p->token[1] : kSearchSpace;
    if (!single || second == kSearchSpace || second > 0xFFFF || p->firstUnitCount == 0) return;
    bool ignored = true;
    collectUnits(second, p->matchCase, p->secondBits, p->secondUnit, &p->secondUnitCount, &ignored);
    if (p->secondUnitCount == 0 || p->secondUnitCount == SearchPattern::kMaxFirstUnits) {
        p->secondUnitCount = 0;
        return;
    }
    setBit(p->secondBits, kSoftHyphen);
    p->secondUnit[p->secondUnitCount++] = static_cast<char16_t>(kSoftHyphen);
}

// Vector scans: eight units compared at a time with each of a list.
typedef uint16_t Units8 __attribute__((vector_size(16)));

// Vectors travel by pointer: the 32-bit build has no vector registers to pass them in.
void splat(char16_t u, Units8* out) { *out = Units8{u, u, u, u, u, u, u, u}; }

struct Wanted {
    Units8 first[SearchPattern::kMaxFirstUnits];
    Units8 second[SearchPattern::kMaxFirstUnits];
    uint32_t firstCount, secondCount;
};

void hits(const char16_t* at, const Units8* wanted, uint32_t count, Units8* hit) {
    Units8 block;
    std::memcpy(&block, at, sizeof block);
    *hit = block == wanted[0];
    for (uint32_t i = 1; i < count; i++) *hit |= block == wanted[i];
}

bool anyHit(const Units8& hit) {
    uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Whether a block of eight units starting at `at` may hold the start of a match; at + 9 units exist
// when the second set is checked.
bool blockMayHold(const Wanted& w, const char16_t* at) {
    Units8 hit;
    hits(at, w.first, w.firstCount, &hit);
    if (w.secondCount != 0) {
        Units8 second;
        hits(at + 1, w.second, w.secondCount, &second);
        hit &= second;
    }
    return anyHit(hit);
}

bool isCandidate(const SearchPattern& p, const char16_t* text, uint32_t textLength, uint32_t at) {
    if (!hasBit(p.firstBits, text[at])) return false;
    return p.secondUnitCount == 0 || at + 1 >= textLength || hasBit(p.secondBits, text[at + 1]);
}

// The next position at or after `at` (and before `end`) that may begin a match, else end.
uint32_t nextCandidate(const SearchPattern& p, const Wanted& w, const char16_t* text, uint32_t textLength,
                       uint32_t at, uint32_t end) {
    if (w.firstCount != 0) {
        while (at + 9 <= end && !blockMayHold(w, text + at)) at += 8;
    }
    while (at < end && !isCandidate(p, text, textLength, at)) at++;
    return at;
}

// The last position before *end (and at or after `begin`) that may begin a match, put in *end; false
// when there is none.
bool previousCandidate(const SearchPattern& p, const Wanted& w, const char16_t* text, uint32_t textLength,
                       uint32_t begin, uint32_t* end) {
    uint32_t at = *end;
    if (w.firstCount != 0) {
        while (at >= begin + 8 && at + 1 <= textLength && !blockMayHold(w, text + at - 8)) at -= 8;
    }
    while (at > begin && !isCandidate(p, text, textLength, at - 1)) at--;
    if (at == begin) return false;
    *end = at - 1;
    return true;
}

// A match found at `at` that Whole word would refuse, or one starting inside a surrogate pair.
bool acceptable(const SearchPattern& p, const char16_t* text, uint32_t textLength, uint32_t at,
                uint32_t length) {
    if (at > 0 && isLowSurrogate(text[at]) && isHighSurrogate(text[at - 1])) return false;
    if (!p.wholeWord) return true;
    if (at > 0 && isWordCharacter(characterBefore(text, at))) return false;
    uint32_t units = 0;
    if (at + length < textLength && isWordCharacter(characterAt(text, textLength, at + length, &units)))
        return false;
    return true;
}

struct Found {
    uint32_t start, length;
};

// The first match starting in [begin, end).
bool firstIn(const SearchPattern& p, const Wanted& w, const char16_t* text, uint32_t textLength,
             uint32_t begin, uint32_t end, Found* found) {
    for (uint32_t at = nextCandidate(p, w, text, textLength, begin, end); at < end;
         at = nextCandidate(p, w, text, textLength, at + 1, end)) {
        uint32_t length = matchAt(p, text, textLength, at);
        if (length != 0 && acceptable(p, text, textLength, at, length)) {
            *found = {at, length};
            return true;
        }
    }
    return false;
}

// The last match starting in [begin, end).
bool lastIn(const SearchPattern& p, const Wanted& w, const char16_t* text, uint32_t textLength,
            uint32_t begin, uint32_t end, Found* found) {
    uint32_t at = end;
    while (previousCandidate(p, w, text, textLength, begin, &at)) {
        uint32_t length = matchAt(p, text, textLength, at);
        if (length != 0 && acceptable(p, text, textLength, at, length)) {
            *found = {at, length};
            return true;
        }
    }
    return false;
}
}  // namespace

uint32_t foldCase(uint32_t c, uint32_t out[3]) {
    if (c <= 0xFFFF) {
        uint32_t page = kFoldPageIndex[c >> 8];
        uint32_t folded = page == 0 ? c : kFoldPages[page][c & 0xFF];
        if (folded >= 0xD800 && folded < 0xE000 && page != 0 && !(c >= 0xD800 && c < 0xE000)) {
            const uint16_t* f = kFoldLong[folded - 0xD800];
            uint32_t n = 0;
            while (n < 3 && f[n] != 0) {
                out[n] = f[n];
                n++;
            }
            return n;
        }
        out[0] = folded;
        return 1;
    }
    uint32_t lo = 0, hi = sizeof kFoldWide / sizeof kFoldWide[0];
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (kFoldWide[mid][0] < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    out[0] = lo < sizeof kFoldWide / sizeof kFoldWide[0] && kFoldWide[lo][0] == c ? kFoldWide[lo][1] : c;
    return 1;
}

bool isWordCharacter(uint32_t c) {
    if (c > 0xFFFF) return true;  // letters and ideographs, nearly all of them
    uint32_t lo = 0, hi = sizeof kWordRanges / sizeof kWordRanges[0];
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (kWordRanges[mid][1] < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < sizeof kWordRanges / sizeof kWordRanges[0] && kWordRanges[lo][0] <= c;
}

bool isSearchSpace(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool compileSearch(const char16_t* phrase, uint32_t length, bool matchCase, bool wholeWord,
                   SearchPattern* p) {
    *p = SearchPattern();
    p->matchCase = matchCase;
    p->wholeWord = wholeWord;
    if (length > kMaxSearchPhrase) return false;
    uint32_t units = 0;
    for (uint32_t at = 0; at < length; at += units) {
        uint32_t c = characterAt(phrase, length, at, &units);
        if (c == kSoftHyphen) continue;
        if (isSearchSpace(c)) {
            if (p->tokenCount == 0 || p->token[p->tokenCount - 1] != kSearchSpace)
                p->token[p->tokenCount++] = kSearchSpace;
            continue;
        }
        uint32_t out[3];
        uint32_t n = compared(c, matchCase, out);
        for (uint32_t i = 0; i < n; i++) p->token[p->tokenCount++] = out[i];
    }
    if (p->tokenCount == 0) return false;
    collectFirstUnits(p);
    return true;
}

uint32_t matchAt(const SearchPattern& p, const char16_t* text, uint32_t textLength, uint32_t at) {
    if (p.tokenCount == 0) return 0;
    uint32_t q = at;
    uint32_t i = 0;
    while (i < p.tokenCount) {
        if (q >= textLength) return 0;
        uint32_t units = 0;
        uint32_t c = characterAt(text, textLength, q, &units);
        if (c == kSoftHyphen && q != at) {
            q++;
            continue;
        }
        if (p.token[i] == kSearchSpace) {
            if (!isSearchSpace(c)) return 0;
            while (q < textLength && (isSearchSpace(text[q]) || text[q] == kSoftHyphen)) q++;
            i++;
            continue;
        }
        uint32_t out[3];
        uint32_t n = compared(c, p.matchCase, out);
        if (n > p.tokenCount - i) return 0;
        for (uint32_t k = 0; k < n; k++)
            if (out[k] != p.token[i + k]) return 0;
        i += n;
        q += units;
    }
    return q - at;
}

SearchMatch findText(const SearchPattern& p, const char16_t* text, uint32_t textLength, uint32_t from,
                     bool backward) {
    SearchMatch match;
    if (p.tokenCount == 0 || text == nullptr || textLength == 0) return match;
    if (from > textLength) from = textLength;
    Wanted w{};
    w.firstCount = p.firstUnitCount;
    w.secondCount = p.secondUnitCount;
    for (uint32_t i = 0; i < p.firstUnitCount; i++) splat(p.firstUnit[i], &w.first[i]);
    for (uint32_t i = 0; i < p.secondUnitCount; i++) splat(p.secondUnit[i], &w.second[i]);
    Found found{};
    bool hit = false;
    if (!backward) {
        hit = firstIn(p, w, text, textLength, from, textLength, &found);
        if (!hit && from > 0) match.wrapped = hit = firstIn(p, w, text, textLength, 0, from, &found);
    } else {
        hit = lastIn(p, w, text, textLength, 0, from, &found);
        if (!hit && from < textLength)
            match.wrapped = hit = lastIn(p, w, text, textLength, from, textLength, &found);
    }
    if (hit) {
        match.start = found.start;
        match.length = found.length;
    }
    return match;
}
