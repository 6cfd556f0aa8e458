#include "settings/document_records.h"

#include <cstdlib>
#include <cstring>

#include "settings/letter_case_1251.h"

namespace {

constexpr uint32_t kRecordNameSize = 256;

// "F<profile>-", how the names of the profile's document records begin, in kNameSize bytes; returns
// its length.
uint32_t recordPrefix(char* out, uint32_t profileNumber) {
    makeKeyName(out, kNameSize, "F", profileNumber);
    uint32_t n = uint32_t(strnlen(out, kNameSize - 2));
    out[n++] = '-';
    out[n] = 0;
    return n;
}

}  // namespace

char* profileSectionName(char* out, uint32_t profileNumber) {
    return makeKeyName(out, kNameSize, "P", profileNumber);
}

char* recentSectionName(char* out, uint32_t profileNumber) {
    return makeKeyName(out, kNameSize, "L10-", profileNumber);
}

char* recordSectionName(char* out, uint32_t profileNumber, uint32_t record) {
    char prefix[kNameSize];
    recordPrefix(prefix, profileNumber);
    return makeKeyName(out, kNameSize, prefix, record);
}

namespace {

// The record number k of a section named "F<profile>-<k>" with 1 <= k <= recordCount (the names the
// program builds: no leading zero), or 0 for any other section.
uint32_t recordNumber(const SectionView& s, const char* prefix, uint32_t prefixLength, uint32_t recordCount) {
    if (s.nameLength <= prefixLength || memcmp(s.name, prefix, prefixLength) != 0) return 0;
    uint32_t j = prefixLength;
    if (s.name[j] < '1' || s.name[j] > '9') return 0;
    uint64_t k = 0;
    for (; j < s.nameLength; ++j) {
        uint8_t c = s.name[j];
        if (c < '0' || c > '9') return 0;
        k = k * 10 + (c - '0');
        if (k > recordCount) return 0;
    }
    return uint32_t(k);
}

bool recordNamed(const SettingsText& text, uint32_t profileNumber, uint32_t k, const uint8_t* wanted,
                 uint32_t wantedLength) {
    char section[kNameSize];
    char value[kRecordNameSize];
    uint32_t n = getValue(text, recordSectionName(section, profileNumber, k), "N", "", value, sizeof value);
    return compareNoCase1251(reinterpret_cast<const uint8_t*>(value), n, wanted, wantedLength) == 0;
}

}  // namespace

DocumentRecordTable* recordTableOf(const SettingsText& text) {
    return text.cache ? &text.cache->records : nullptr;
}

bool addRecord(DocumentRecordTable& t, uint32_t number, uint32_t size) {
    if (t.count == t.capacity) {
        uint64_t grown = t.capacity ? uint64_t(t.capacity) * 2 : 64;
        if (grown > UINT32_MAX / sizeof(DocumentRecordEntry)) return false;
        void* p = realloc(t.entries, size_t(grown) * sizeof(DocumentRecordEntry));
        if (!p) return false;
        t.entries = static_cast<DocumentRecordEntry*>(p);
        t.capacity = uint32_t(grown);
    }
    t.entries[t.count++] = {number, size};
    return true;
}

bool tableFits(const SettingsText& text) {
    const DocumentRecordTable* table = recordTableOf(text);
    return text.index && table && table->stamp != 0 && table->stamp == text.stamp;
}

bool tableFits(const SettingsText& text, uint32_t profileNumber, uint32_t recordCount) {
    return tableFits(text) && text.cache->records.profileNumber == profileNumber &&
           text.cache->records.recordCount == recordCount;
}

// The records are found by their headers, not by counting to recordCount: record numbers are not
// dense in a damaged or hand-edited file (SFN may say 5 while only records 1 and 5 are there). One
// walk over the sections looks at each record once; the first match in record order wins. The walk
// fills the record table, and while the text keeps its stamp the next lookups use the table.
uint32_t findDocumentRecord(const SettingsText& text, uint32_t profileNumber, uint32_t recordCount,
                            const char* name, uint32_t fileSize) {
    const auto* wanted = reinterpret_cast<const uint8_t*>(name);
    uint32_t wantedLength = uint32_t(strnlen(name, kRecordNameSize - 1));
    uint32_t best = 0;
    DocumentRecordTable* table = recordTableOf(text);
    if (tableFits(text, profileNumber, recordCount)) {
        for (uint32_t e = 0; e < table->count; ++e) {
            const DocumentRecordEntry& r = table->entries[e];
            if (r.size == fileSize && (best == 0 || r.number < best) &&
                recordNamed(text, profileNumber, r.number, wanted, wantedLength))
                best = r.number;
        }
        return best;
    }
    bool filling = text.index && table;
    if (filling) {
        table->stamp = 0;
        table->count = 0;
    }
    char prefix[kNameSize];
    uint32_t prefixLength = recordPrefix(prefix, profileNumber);
    uint32_t highest = 0;
    uint32_t cursor = 0;
    SectionView s;
    while (nextSection(text, &cursor, &s)) {
        uint32_t k = recordNumber(s, prefix, prefixLength, recordCount);
        if (k == 0) continue;
        // Records in ascending order, as the passes write them, cannot repeat a number; any other
        // order may, and then only the first section of the number counts.
        if (k <= highest && !isFirstSection(text, s)) continue;
        if (k > highest) highest = k;
        uint32_t size = getSectionNumber(text, s, "L");
        if (filling && !addRecord(*table, k, size)) filling = false;  // no memory: walk next time too
        if (size != fileSize || (best != 0 && k >= best)) continue;
        char value[kRecordNameSize];
        uint32_t n = getSectionValue(text, s, "N", "", value, sizeof value);
        if (compareNoCase1251(reinterpret_cast<const uint8_t*>(value), n, wanted, wantedLength) == 0)
            best = k;
    }
    if (filling) {
        table->stamp = text.stamp;
        table->profileNumber = profileNumber;
        table->recordCount = recordCount;
    }
    return best;
}
