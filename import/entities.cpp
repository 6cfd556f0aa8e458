#include "import/entities.h"

#include "import/hex_digit.h"
#include "settings/letter_case_1251.h"

namespace {

constexpr NamedEntity kBasicList[] = {
    {"quot;", 0x22},    {"amp;", 0x26},  {"lt;", 0x3C},  {"gt;", 0x3E},
    {"trade;", 0x2122}, {"copy;", 0xA9}, {"reg;", 0xAE},
};

// The ISO names are their ISO 8859-1 characters, which are Unicode's first 256.
constexpr NamedEntity kNamedList[] = {
    {"sbquo;", 0x201A}, {"bdquo;", 0x201E}, {"lsquo;", 0x2018}, {"rsquo;", 0x2019}, {"ldquo;", 0x201C},
    {"rdquo;", 0x201D}, {"ndash;", 0x2013}, {"mdash;", 0x2014}, {"nbsp;", 0xA0},    {"iexcl;", 0xA1},
    {"cent;", 0xA2},    {"pound;", 0xA3},   {"curren;", 0xA4},  {"yen;", 0xA5},     {"brvbar;", 0xA6},
    {"sect;", 0xA7},    {"uml;", 0xA8},     {"ordf;", 0xAA},    {"laquo;", 0xAB},   {"not;", 0xAC},
    {"shy;", 0xAD},     {"macr;", 0xAF},    {"deg;", 0xB0},     {"plusmn;", 0xB1},  {"sup2;", 0xB2},
    {"sup3;", 0xB3},    {"acute;", 0xB4},   {"micro;", 0xB5},   {"para;", 0xB6},    {"middot;", 0xB7},
    {"cedil;", 0xB8},   {"sup1;", 0xB9},    {"ordm;", 0xBA},    {"raquo;", 0xBB},   {"frac14;", 0xBC},
    {"frac12;", 0xBD},  {"frac34;", 0xBE},  {"iquest;", 0xBF},  {"Agrave;", 0xC0},  {"Aacute;", 0xC1},
    {"Acirc;", 0xC2},   {"Atilde;", 0xC3},  {"Auml;", 0xC4},    {"Aring;", 0xC5},   {"AElig;", 0xC6},
    {"Ccedil;", 0xC7},  {"Egrave;", 0xC8},  {"Eacute;", 0xC9},  {"Ecirc;", 0xCA},   {"Euml;", 0xCB},
    {"Igrave;", 0xCC},  {"Iacute;", 0xCD},  {"Icirc;", 0xCE},   {"Iuml;", 0xCF},    {"ETH;", 0xD0},
    {"Ntilde;", 0xD1},  {"Ograve;", 0xD2},  {"Oacute;", 0xD3},  {"Ocirc;", 0xD4},   {"Otilde;", 0xD5},
    {"Ouml;", 0xD6},    {"times;", 0xD7},   {"Oslash;", 0xD8},  {"Ugrave;", 0xD9},  {"Uacute;", 0xDA},
    {"Ucirc;", 0xDB},   {"Uuml;", 0xDC},    {"Yacute;", 0xDD},  {"THORN;", 0xDE},   {"szlig;", 0xDF},
    {"agrave;", 0xE0},  {"aacute;", 0xE1},  {"acirc;", 0xE2},   {"atilde;", 0xE3},  {"auml;", 0xE4},
    {"aring;", 0xE5},   {"aelig;", 0xE6},   {"ccedil;", 0xE7},  {"egrave;", 0xE8},  {"eacute;", 0xE9},
    {"ecirc;", 0xEA},   {"euml;", 0xEB},    {"igrave;", 0xEC},  {"iacute;", 0xED},  {"icirc;", 0xEE},
    {"iuml;", 0xEF},    {"eth;", 0xF0},     {"ntilde;", 0xF1},  {"ograve;", 0xF2},  {"oacute;", 0xF3},
    {"ocirc;", 0xF4},   {"otilde;", 0xF5},  {"ouml;", 0xF6},    {"divide;", 0xF7},  {"oslash;", 0xF8},
    {"ugrave;", 0xF9},  {"uacute;", 0xFA},  {"ucirc;", 0xFB},   {"uuml;", 0xFC},    {"yacute;", 0xFD},
    {"thorn;", 0xFE},   {"yuml;", 0xFF},
};

// Windows-1252's characters of 80-9F, which HTML gives the references of those numbers; the five it
// leaves unassigned stay the numbers they are.
constexpr char16_t kWindows1252Controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each table is also looked up through an index made from it at compile time, so that an "&" costs
// the same whatever the table's length: the bytes of the name up to its ";" (at most kLongestName of
// them, and only bytes that occur in some name) are packed into one key and found in a hash table.
constexpr uint32_t kLongestName = 8;   // ";" included; the tables' longest names have 7
constexpr uint32_t kIndexSlots = 256;  // a power of two, over twice the entries of the larger table
constexpr uint32_t kIndexShift = 64 - 8;

struct EntitySlot {
    uint64_t key = 0;  // the name's bytes, first byte lowest; 0 for an empty slot (no name is empty)
    char16_t unit = 0;
};

struct EntityIndex {
    EntitySlot slots[kIndexSlots] = {};
    bool nameByte[256] = {};  // the bytes that occur in some name, ";" among them
    bool valid = true;        // every name fits a key (checked at compile time)
};

constexpr uint32_t slotOf(uint64_t key) { return uint32_t((key * 0x9E3779B97F4A7C15ull) >> kIndexShift); }

// Entries in table order; a name that is already in the index keeps its first character, as the first
// matching entry of a walk through the table wins.
template <uint32_t N> constexpr EntityIndex makeIndex(const NamedEntity (&list)[N]) {
    EntityIndex index;
    for (const NamedEntity& entry : list) {
        uint64_t key = 0;
        uint32_t length = 0;
        for (; entry.name[length]; ++length) {
            if (length >= kLongestName) index.valid = false;
            key |= uint64_t(uint8_t(entry.name[length])) << (8 * (length % kLongestName));
            index.nameByte[uint8_t(entry.name[length])] = true;
        }
        uint32_t slot = slotOf(key);
        while (index.slots[slot].key != 0 && index.slots[slot].key != key) slot = (slot + 1) % kIndexSlots;
        if (index.slots[slot].key == 0) index.slots[slot] = {key, entry.unit};
    }
    return index;
}

constexpr EntityIndex kBasicIndex = makeIndex(kBasicList);
constexpr EntityIndex kNamedIndex = makeIndex(kNamedList);
static_assert(kBasicIndex.valid && kNamedIndex.valid, "every entity name fits an index key");

bool lookUpIndexed(const EntityIndex& index, bool ignoreCase, const uint8_t* name, uint32_t available,
                   char16_t& unit, uint32_t& length) {
    uint64_t key = 0;
    for (uint32_t i = 0; i < kLongestName && i < available; ++i) {
        uint8_t got = ignoreCase ? toLower1251(name[i]) : name[i];
        if (!index.nameByte[got]) return false;
        key |= uint64_t(got) << (8 * i);
        if (got != ';') continue;
        for (uint32_t slot = slotOf(key); index.slots[slot].key != 0; slot = (slot + 1) % kIndexSlots) {
            if (index.slots[slot].key == key) {
                unit = index.slots[slot].unit;
                length = i + 1;
                return true;
            }
        }
        return false;
    }
    return false;
}

// Any other table: its entries in order.
bool lookUpByWalk(const EntityTable& table, const uint8_t* name, uint32_t available, char16_t& unit,
                  uint32_t& length) {
    for (uint32_t e = 0; e < table.count; ++e) {
        const char* want = table.entries[e].name;
        for (uint32_t i = 0; i < available && want[i]; ++i) {
            uint8_t got = table.ignoreCase ? toLower1251(name[i]) : name[i];
            if (got != uint8_t(want[i])) break;
            if (want[i] == ';') {
                unit = table.entries[e].unit;
                length = i + 1;
                return true;
            }
        }
    }
    return false;
}

// "#" then decimal digits, or "#x" / "#X" then hexadecimal ones, then ";". The number saturates: any
// beyond U+10FFFF reads as one.
constexpr uint32_t kBeyondUnicode = 0x110000;

bool lookUpNumber(const uint8_t* name, uint32_t available, uint32_t& number, uint32_t& length) {
    if (available < 3 || name[0] != '#') return false;
    bool hex = name[1] == 'x' || name[1] == 'X';
    uint32_t i = hex ? 2 : 1, base = hex ? 16 : 10, digits = 0;
    number = 0;
    for (; i < available; ++i, ++digits) {
        int digit = hex ? hexDigit(name[i]) : (name[i] >= '0' && name[i] <= '9' ? name[i] - '0' : -1);
        if (digit < 0) break;
        number = number >= kBeyondUnicode ? kBeyondUnicode : number * base + uint32_t(digit);
    }
    if (digits == 0 || i == available || name[i] != ';') return false;
    length = i + 1;
    return true;
}

}  // namespace

extern const EntityTable kBasicEntities = {kBasicList, sizeof kBasicList / sizeof kBasicList[0], true};
extern const EntityTable kNamedEntities = {kNamedList, sizeof kNamedList / sizeof kNamedList[0], false};

uint32_t referencedCharacter(uint32_t number) {
    if (number >= 0x80 && number < 0xA0) return kWindows1252Controls[number - 0x80];
    if (number == '\t' || number == '\n' || number == '\f' || number == '\r') return ' ';
    if (number == 0 || (number >= 0xD800 && number <= 0xDFFF) || number >= kBeyondUnicode) return 0xFFFD;
    return number;
}

bool decodeEntity(const EntityTable* table, const uint8_t*& at, const uint8_t* end, uint32_t& character) {
    const uint8_t* name = at + 1;
    const auto available = uint32_t(end - name);
    uint32_t length = 0;
    if (!table) {
        uint32_t number = 0;
        if (!lookUpNumber(name, available, number, length)) return false;
        character = referencedCharacter(number);
    } else {
        char16_t unit = 0;
        const EntityIndex* index = table == &kBasicEntities   ? &kBasicIndex
                                   : table == &kNamedEntities ? &kNamedIndex
                                                              : nullptr;
        bool found = index ? lookUpIndexed(*index, table->ignoreCase, name, available, unit, length)
                           : lookUpByWalk(*table, name, available, unit, length);
        if (!found) return false;
        character = unit;
    }
    at = name + length;
    return true;
}
