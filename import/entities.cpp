#include "import/entities.h"

#include "settings/letter_case_1251.h"

extern constexpr char kBasicEntities[] =
    "quot;,\x22,amp;,\x26,lt;,\x3C,gt;,\x3E,trade;,\x99,copy;,\xA9,reg;,\xAE,";

// The ISO names carry their ISO 8859-1 code as the byte, whatever Windows-1251 shows there (Agrave is
// the Cyrillic capital A on screen). The decimal references name the character Windows-1251 has at
// each byte; 0x88 and 0x98 are referred to by the byte value itself.
extern constexpr char kNamedEntities[] =
    "sbquo;,\x82,bdquo;,\x84,lsquo;,\x91,rsquo;,\x92,ldquo;,\x93,rdquo;,\x94,ndash;,\x96,"
    "mdash;,\x97,nbsp;,\xA0,iexcl;,\xA1,cent;,\xA2,pound;,\xA3,curren;,\xA4,yen;,\xA5,"
    "brvbar;,\xA6,sect;,\xA7,uml;,\xA8,ordf;,\xAA,laquo;,\xAB,not;,\xAC,shy;,\xAD,macr;,\xAF,"
    "deg;,\xB0,plusmn;,\xB1,sup2;,\xB2,sup3;,\xB3,acute;,\xB4,micro;,\xB5,para;,\xB6,"
    "middot;,\xB7,cedil;,\xB8,sup1;,\xB9,ordm;,\xBA,raquo;,\xBB,frac14;,\xBC,frac12;,\xBD,"
    "frac34;,\xBE,iquest;,\xBF,Agrave;,\xC0,Aacute;,\xC1,Acirc;,\xC2,Atilde;,\xC3,Auml;,\xC4,"
    "Aring;,\xC5,AElig;,\xC6,Ccedil;,\xC7,Egrave;,\xC8,Eacute;,\xC9,Ecirc;,\xCA,Euml;,\xCB,"
    "Igrave;,\xCC,Iacute;,\xCD,Icirc;,\xCE,Iuml;,\xCF,ETH;,\xD0,Ntilde;,\xD1,Ograve;,\xD2,"
    "Oacute;,\xD3,Ocirc;,\xD4,Otilde;,\xD5,Ouml;,\xD6,times;,\xD7,Oslash;,\xD8,Ugrave;,\xD9,"
    "Uacute;,\xDA,Ucirc;,\xDB,Uuml;,\xDC,Yacute;,\xDD,THORN;,\xDE,szlig;,\xDF,agrave;,\xE0,"
    "aacute;,\xE1,acirc;,\xE2,atilde;,\xE3,auml;,\xE4,aring;,\xE5,aelig;,\xE6,ccedil;,\xE7,"
    "egrave;,\xE8,eacute;,\xE9,ecirc;,\xEA,euml;,\xEB,igrave;,\xEC,iacute;,\xED,icirc;,\xEE,"
    "iuml;,\xEF,eth;,\xF0,ntilde;,\xF1,ograve;,\xF2,oacute;,\xF3,ocirc;,\xF4,otilde;,\xF5,"
    "ouml;,\xF6,divide;,\xF7,oslash;,\xF8,ugrave;,\xF9,uacute;,\xFA,ucirc;,\xFB,uuml;,\xFC,"
    "yacute;,\xFD,thorn;,\xFE,yuml;,\xFF,#1026;,\x80,#1027;,\x81,#8218;,\x82,#1107;,\x83,"
    "#8222;,\x84,#8230;,\x85,#8224;,\x86,#8225;,\x87,#136;,\x88,#8240;,\x89,#1033;,\x8A,"
    "#8249;,\x8B,#1034;,\x8C,#1036;,\x8D,#1035;,\x8E,#1039;,\x8F,#1106;,\x90,#8216;,\x91,"
    "#8217;,\x92,#8220;,\x93,#8221;,\x94,#8226;,\x95,#8211;,\x96,#8212;,\x97,#152;,\x98,"
    "#8482;,\x99,#1113;,\x9A,#8250;,\x9B,#1114;,\x9C,#1116;,\x9D,#1115;,\x9E,#1119;,\x9F,"
    "#160;,\xA0,#1038;,\xA1,#1118;,\xA2,#1032;,\xA3,#164;,\xA4,#1168;,\xA5,#166;,\xA6,"
    "#167;,\xA7,#1025;,\xA8,#169;,\xA9,#1028;,\xAA,#171;,\xAB,#172;,\xAC,#173;,\xAD,"
    "#174;,\xAE,#1031;,\xAF,#176;,\xB0,#177;,\xB1,#1030;,\xB2,#1110;,\xB3,#1169;,\xB4,"
    "#181;,\xB5,#182;,\xB6,#183;,\xB7,#1105;,\xB8,#8470;,\xB9,#1108;,\xBA,#187;,\xBB,"
    "#1112;,\xBC,#1029;,\xBD,#1109;,\xBE,#1111;,\xBF,#1040;,\xC0,#1041;,\xC1,#1042;,\xC2,"
    "#1043;,\xC3,#1044;,\xC4,#1045;,\xC5,#1046;,\xC6,#1047;,\xC7,#1048;,\xC8,#1049;,\xC9,"
    "#1050;,\xCA,#1051;,\xCB,#1052;,\xCC,#1053;,\xCD,#1054;,\xCE,#1055;,\xCF,#1056;,\xD0,"
    "#1057;,\xD1,#1058;,\xD2,#1059;,\xD3,#1060;,\xD4,#1061;,\xD5,#1062;,\xD6,#1063;,\xD7,"
    "#1064;,\xD8,#1065;,\xD9,#1066;,\xDA,#1067;,\xDB,#1068;,\xDC,#1069;,\xDD,#1070;,\xDE,"
    "#1071;,\xDF,#1072;,\xE0,#1073;,\xE1,#1074;,\xE2,#1075;,\xE3,#1076;,\xE4,#1077;,\xE5,"
    "#1078;,\xE6,#1079;,\xE7,#1080;,\xE8,#1081;,\xE9,#1082;,\xEA,#1083;,\xEB,#1084;,\xEC,"
    "#1085;,\xED,#1086;,\xEE,#1087;,\xEF,#1088;,\xF0,#1089;,\xF1,#1090;,\xF2,#1091;,\xF3,"
    "#1092;,\xF4,#1093;,\xF5,#1094;,\xF6,#1095;,\xF7,#1096;,\xF8,#1097;,\xF9,#1098;,\xFA,"
    "#1099;,\xFB,#1100;,\xFC,#1101;,\xFD,#1102;,\xFE,#1103;,\xFF,";

namespace {

// Each table is also looked up through an index made from it at compile time, so that an "&" costs
// the same whatever the table's length: the bytes of the name up to its ";" (at most kLongestName of
// them, and only bytes that occur in some name) are packed into one key and found in a hash table.
constexpr uint32_t kLongestName = 8;   // ";" included; the tables' longest names have 7
constexpr uint32_t kIndexSlots = 512;  // a power of two, over twice the entries of the larger table
constexpr uint32_t kIndexShift = 64 - 9;

struct EntitySlot {
    uint64_t key = 0;  // the name's bytes, first byte lowest; 0 for an empty slot (no name is empty)
    uint8_t value = 0;
};

struct EntityIndex {
    EntitySlot slots[kIndexSlots] = {};
    bool nameByte[256] = {};  // the bytes that occur in some name, ";" among them
    bool valid = true;        // every name fits a key (checked at compile time)
};

constexpr uint32_t slotOf(uint64_t key) { return uint32_t((key * 0x9E3779B97F4A7C15ull) >> kIndexShift); }

// Entries in table order; a name that is already in the index keeps its first value, as the first
// matching entry of a walk through the table wins.
constexpr EntityIndex makeIndex(const char* table) {
    EntityIndex index;
    uint32_t i = 0;
    while (table[i]) {
        uint64_t key = 0;
        uint32_t length = 0;
        for (; table[i] != ','; ++i, ++length) {
            if (length >= kLongestName) index.valid = false;
            key |= uint64_t(uint8_t(table[i])) << (8 * (length % kLongestName));
            index.nameByte[uint8_t(table[i])] = true;
        }
        uint8_t value = uint8_t(table[i + 1]);
        i += 3;  // past ',' value ','
        uint32_t slot = slotOf(key);
        while (index.slots[slot].key != 0 && index.slots[slot].key != key) slot = (slot + 1) % kIndexSlots;
        if (index.slots[slot].key == 0) index.slots[slot] = {key, value};
    }
    return index;
}

constexpr EntityIndex kBasicIndex = makeIndex(kBasicEntities);
constexpr EntityIndex kNamedIndex = makeIndex(kNamedEntities);
static_assert(kBasicIndex.valid && kNamedIndex.valid, "every entity name fits an index key");

const EntityIndex* indexOf(const char* table) {
    if (table == kBasicEntities) return &kBasicIndex;
    if (table == kNamedEntities) return &kNamedIndex;
    return nullptr;
}

bool lookUpIndexed(const EntityIndex& index, bool ignoreCase, const uint8_t* name, uint32_t available,
                   uint8_t& value, uint32_t& length) {
    uint64_t key = 0;
    for (uint32_t i = 0; i < kLongestName && i < available; ++i) {
        uint8_t got = ignoreCase ? toLower1251(name[i]) : name[i];
        if (!index.nameByte[got]) return false;
        key |= uint64_t(got) << (8 * i);
        if (got != ';') continue;
        for (uint32_t slot = slotOf(key); index.slots[slot].key != 0; slot = (slot + 1) % kIndexSlots) {
            if (index.slots[slot].key == key) {
                value = index.slots[slot].value;
                length = i + 1;
                return true;
            }
        }
        return false;
    }
    return false;
}

// Any other table: its entries in order.
bool lookUpByWalk(const char* table, bool ignoreCase, const uint8_t* name, uint32_t available, uint8_t& value,
                  uint32_t& length) {
    const auto* entry = reinterpret_cast<const uint8_t*>(table);
    while (*entry) {
        // entry: name ';' ',' value ','
        uint32_t i = 0;
        for (;; ++i) {
            uint8_t want = entry[i];
            if (i >= available) break;
            uint8_t got = ignoreCase ? toLower1251(name[i]) : name[i];
            if (got != want) break;
            if (want == ';') {
                value = entry[i + 2];
                length = i + 1;
                return true;
            }
        }
        while (entry[i] != ',') ++i;  // to the end of the name
        entry += i + 3;               // past ',' value ','
    }
    return false;
}

}  // namespace

bool decodeEntity(const char* table, bool ignoreCase, const uint8_t*& at, const uint8_t* end, uint8_t*& write,
                  uint32_t& written) {
    const uint8_t* name = at + 1;
    const auto available = uint32_t(end - name);
    uint8_t value = 0;
    uint32_t length = 0;
    const EntityIndex* index = indexOf(table);
    bool found = index ? lookUpIndexed(*index, ignoreCase, name, available, value, length)
                       : lookUpByWalk(table, ignoreCase, name, available, value, length);
    if (!found) return false;
    *write++ = value;
    at = name + length;
    ++written;
    return true;
}
