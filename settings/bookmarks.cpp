/*
 * Turns settings entries into a list of bookmarks sorted by offset, and turns changes to that list
 * back into entries. Each item carries the number of its key, so sorting or deleting never
 * renumbers a key. Reading marks a key held or damaged, or leaves it free; adding and renaming
 * mark it changed, deleting marks it freed. These edits touch memory only: the text changes when
 * writeBookmarks acts on the changed and freed marks.
 */
#include "settings/bookmarks.h"

#include <cstring>

namespace {

// Valid UTF-8 without control characters (a name is one line of the file).
bool isCleanUtf8(const unsigned char* s) {
    while (*s) {
        unsigned char c = *s;
        uint32_t extra = 0;
        if (c < 0x20) return false;
        if (c < 0x80) {
            s++;
            continue;
        }
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (uint32_t i = 1; i <= extra; i++) {
            // The terminating zero is not a continuation byte either, so a sequence cut short by
            // the end of the string fails here before anything past it is read.
            if ((s[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past U+10FFFF: E0 80 80 has the right
        // shape but decodes to 0, below 0x800.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        s += extra + 1;
    }
    return true;
}

// Copies a name, dropping control characters, cut at a whole character to fit; a name that is not
// UTF-8 becomes empty, so that what is written always reads back.
void copyName(char* to, const char* from) {
    uint32_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(from);
    for (; *s && n < kBookmarkNameSize - 1; s++)
        if (*s >= 0x20) to[n++] = char(*s);
    while (*s && *s < 0x20) s++;
    if (*s) {
        // Cut: drop the last sequence if the cut left it incomplete.
        uint32_t lead = n;
        while (lead > 0 && (static_cast<unsigned char>(to[lead - 1]) & 0xC0) == 0x80) lead--;
        if (lead > 0) {
            unsigned char c = static_cast<unsigned char>(to[lead - 1]);
            uint32_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // With 190 ASCII bytes and then a three-byte character, only its first byte fits: n is
            // 191, one byte of three is there, and n goes back to 190.
            if (n - (lead - 1) < length) n = lead - 1;
        }
    }
    to[n] = 0;
    if (!isCleanUtf8(reinterpret_cast<const unsigned char*>(to))) to[0] = 0;
}

// The caller makes sure there is room for one more. Items with an equal offset are not moved, so a
// new one lands after them.
void insertSorted(Bookmarks& b, const Bookmark& item) {
    uint32_t at = b.count;
    while (at > 0 && b.items[at - 1].offset > item.offset) {
        b.items[at] = b.items[at - 1];
        at--;
    }
    b.items[at] = item;
    b.count++;
}

}  // namespace

bool parseBookmark(const char* value, Bookmark* bookmark) {
    uint64_t offset = 0;
    uint32_t digits = 0;
    const char* s = value;
    for (; *s >= '0' && *s <= '9'; s++, digits++) {
        offset = offset * 10 + uint32_t(*s - '0');
        // Tested at each digit, so the 64-bit sum cannot wrap however long the number is;
        // 4294967296 is refused.
        if (offset > UINT32_MAX) return false;
    }
    if (digits == 0 || *s != ',') return false;
    s++;
    // The length test is what lets the strcpy below fit. An empty name passes, so "120," is a
    // bookmark at 120.
    if (std::strlen(s) >= kBookmarkNameSize || !isCleanUtf8(reinterpret_cast<const unsigned char*>(s)))
        return false;
    bookmark->offset = uint32_t(offset);
    bookmark->key = 0;
    std::strcpy(bookmark->name, s);
    return true;
}

void clearBookmarks(Bookmarks& b) {
    b.count = 0;
    std::memset(b.keys, 0, sizeof b.keys);
}

void readBookmarks(const SettingsText& text, const char* section, Bookmarks& b) {
    clearBookmarks(b);
    for (uint32_t k = 1; k <= kMaxBookmarks; k++) {
        char key[kNameSize];
        // The longest entry written is 10 digits, a comma and 191 name bytes: 202, within the 208
        // here.
        char value[16 + kBookmarkNameSize];
        uint32_t n = getValue(text, section, makeKeyName(key, sizeof key, "BK", k), "", value, sizeof value);
        if (n == 0) continue;
        Bookmark item;
        // A value that filled the buffer is longer than any name kept: damaged.
        if (n + 1 >= sizeof value || !parseBookmark(value, &item)) {
            b.keys[k] = kKeyDamaged;
            continue;
        }
        item.key = uint8_t(k);
        b.keys[k] = kKeyHeld;
        insertSorted(b, item);
    }
}

void writeBookmarks(SettingsText& text, const char* section, Bookmarks& b) {
    for (uint32_t k = 1; k <= kMaxBookmarks; k++) {
        char key[kNameSize];
        makeKeyName(key, sizeof key, "BK", k);
        if (b.keys[k] == kKeyFreed) {
            // The state moves on only when setValue succeeds, so a failed write is tried again at
            // the next call.
            if (setValue(text, section, key, "")) b.keys[k] = kKeyFree;
            continue;
        }
        if (b.keys[k] != kKeyChanged) continue;
        // Items are in offset order, not key order, so the key's owner has to be searched for.
        for (uint32_t i = 0; i < b.count; i++) {
            if (b.items[i].key != k) continue;
            char value[16 + kBookmarkNameSize];
            char number[kNumberTextSize];
            std::strcpy(value, numberToText(b.items[i].offset, number));
            std::strcat(value, ",");
            std::strcat(value, b.items[i].name);
            if (setValue(text, section, key, value)) b.keys[k] = kKeyHeld;
        }
    }
}

int32_t addBookmark(Bookmarks& b, uint32_t offset, const char* nameUtf8) {
    uint32_t k = 1;
    while (k <= kMaxBookmarks && b.keys[k] != kKeyFree && b.keys[k] != kKeyFreed) k++;
    // Damaged keys use up numbers without adding items, so keys can run out while count is still
    // below 100.
    if (k > kMaxBookmarks || b.count >= kMaxBookmarks) return -1;
    Bookmark item;
    item.offset = offset;
    item.key = uint8_t(k);
    copyName(item.name, nameUtf8);
    b.keys[k] = kKeyChanged;
    insertSorted(b, item);
    // The sort decides the item's place, so it is found again by its key, which no other item
    // shares.
    for (uint32_t i = 0; i < b.count; i++)
        if (b.items[i].key == k) return int32_t(i);
    return -1;
}

bool renameBookmark(Bookmarks& b, uint32_t index, const char* nameUtf8) {
    if (index >= b.count) return false;
    copyName(b.items[index].name, nameUtf8);
    b.keys[b.items[index].key] = kKeyChanged;
    return true;
}

bool deleteBookmark(Bookmarks& b, uint32_t index) {
    if (index >= b.count) return false;
    // Must come before the shift, which overwrites this item and its key number.
    b.keys[b.items[index].key] = kKeyFreed;
    for (uint32_t i = index + 1; i < b.count; i++) b.items[i - 1] = b.items[i];
    b.count--;
    return true;
}
