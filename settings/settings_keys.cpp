#include "settings/settings_keys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "import/cp1251.h"

namespace {

// "Standard" in Russian, Windows-1251.
constexpr char kStandardProfileName[] = "\xD1\xF2\xE0\xED\xE4\xE0\xF0\xF2\xED\xFB\xE9";
constexpr char kFileTitle[] = "Tevrano ini";
constexpr char kDefaultVersion[] = "1.1";
constexpr char kHeaderSection[] = "H";
constexpr uint32_t kFaceNameSize = 32;
constexpr uint32_t kRecordNameSize = 256;

constexpr int32_t kDefaultWeight = 400; // normal
constexpr uint8_t kCyrillicCharSet = 204;
constexpr uint8_t kTrueTypeOnly = 7;
constexpr uint8_t kSwissDefaultPitch = 32;

uint32_t modeIndex(uint32_t scrollMode) {
    return scrollMode == Smooth ? 0 : scrollMode == HalfScreen ? 1 : 2;
}

uint32_t boundedLength(const char* text, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

// setValue for a text in a fixed buffer that may lack its terminator; at most 299 characters.
void setBounded(SettingsText& text, const char* section, const char* key, const char* value, uint32_t size) {
    char copy[kRecentSlotSize];
    uint32_t limit = size < sizeof copy ? size : uint32_t(sizeof copy);
    uint32_t n = boundedLength(value, limit - 1);
    memcpy(copy, value, n);
    copy[n] = 0;
    setValue(text, section, key, copy);
}

uint8_t getByte(const SettingsText& text, const char* section, const char* key) {
    return uint8_t(getNumber(text, section, key) & 0xFF);
}

int32_t getSigned(const SettingsText& text, const char* section, const char* key) {
    return int32_t(getNumber(text, section, key));
}

void setSigned(SettingsText& text, const char* section, const char* key, int32_t value) {
    setNumber(text, section, key, uint32_t(value));
}

// Sections that can exist in the text: records beyond this many cannot all be there, so a damaged
// record count in the billions does not turn a lookup into a hang.
uint32_t countSections(const SettingsText& text) {
    uint32_t count = 0;
    const uint8_t* b = text.bytes;
    for (uint32_t from = 0; from < text.length;) {
        const void* p = memchr(b + from, '[', text.length - from);
        if (!p) break;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        if (i == 0 || (i >= 2 && b[i - 2] == '\r' && b[i - 1] == '\n')) ++count;
        from = i + 1;
    }
    return count;
}

void readFont(const SettingsText& text, const char* profile, int32_t pixelsPerInch, FontSpec& f) {
    char face[kFaceNameSize];
    getValue(text, profile, "FN", "", face, sizeof face);
    memcpy(f.faceName, face, sizeof f.faceName);
    f.height = heightFromPoints(getNumber(text, profile, "FH"), pixelsPerInch);
    f.width = getSigned(text, profile, "FW");
    f.orientation = getSigned(text, profile, "FO");
    f.escapement = getSigned(text, profile, "FE");
    f.weight = getSigned(text, profile, "FWE");
    f.italic = getByte(text, profile, "FI");
    f.underline = getByte(text, profile, "FU");
    f.strikeOut = getByte(text, profile, "FS");
    f.charSet = getByte(text, profile, "FC");
    f.outPrecision = getByte(text, profile, "FOP");
    f.clipPrecision = getByte(text, profile, "FCP");
    f.quality = getByte(text, profile, "FQ");
    f.pitchAndFamily = getByte(text, profile, "FPF");
}

void writeFont(SettingsText& text, const char* profile, int32_t pixelsPerInch, const FontSpec& f) {
    setBounded(text, profile, "FN", f.faceName, sizeof f.faceName);
    setNumber(text, profile, "FH", pointsFromHeight(f.height, pixelsPerInch));
    setSigned(text, profile, "FW", f.width);
    setSigned(text, profile, "FO", f.orientation);
    setSigned(text, profile, "FE", f.escapement);
    setSigned(text, profile, "FWE", f.weight);
    setNumber(text, profile, "FI", f.italic);
    setNumber(text, profile, "FU", f.underline);
    setNumber(text, profile, "FS", f.strikeOut);
    setNumber(text, profile, "FC", f.charSet);
    setNumber(text, profile, "FOP", f.outPrecision);
    setNumber(text, profile, "FCP", f.clipPrecision);
    setNumber(text, profile, "FQ", f.quality);
    setNumber(text, profile, "FPF", f.pitchAndFamily);
}

struct OptionKey {
    const char* key;
    uint8_t Options::*field;
};
constexpr OptionKey kOptionKeys[] = {
    {"AO", &Options::autoOpenLastFile}, {"CS", &Options::clickScrolling}, {"EM", &Options::escapeMinimizes},
    {"AFS", &Options::autoFullScreen},  {"AST", &Options::autoStart},     {"SS", &Options::smoothNewLine},
    {"MS", &Options::instantHalfShift},
};

void readRecentFiles(const SettingsText& text, uint32_t profileNumber, RecentFiles& recent) {
    char section[kNameSize];
    recentSectionName(section, profileNumber);
    uint32_t count = getNumber(text, section, "PN");
    recent.count = count > kRecentSlots ? kRecentSlots : count;
    for (uint32_t i = 1; i <= recent.count; ++i) {
        char key[kNameSize];
        getValue(text, section, makeKeyName(key, sizeof key, "P", i), "", recent.slots[i - 1],
                 kRecentSlotSize);
    }
}

// The end of the lookup: the incoming document's record, or the rule for a document without one.
void lookupDocumentRecord(const SettingsText& text, SettingsScope& s) {
    DocumentState& d = *s.document;
    uint32_t k =
        findDocumentRecord(text, s.fields->profileNumber, s.fields->recordCount, d.documentName, d.fileSize);
    if (k == 0) {
        if (s.fields->fileShown) {
            s.view->topLineOffset = 0;
            d.formatFixed = false;
        }
        return;
    }
    char section[kNameSize];
    recordSectionName(section, s.fields->profileNumber, k);
    s.view->topLineOffset = getNumber(text, section, "P");
    d.documentFormat = getByte(text, section, "T");
    d.formatFixed = true;
    d.documentEncoding = int32_t(getNumber(text, section, "C"));
    d.encodingChosen = true;
}

void readProfile(const SettingsText& text, SettingsScope& s, SettingsEffects* effects) {
    ViewState& v = *s.view;
    SettingsFields& f = *s.fields;
    getValue(text, kHeaderSection, "V", "", f.settingsVersion, sizeof f.settingsVersion);
    f.profileCount = getNumber(text, kHeaderSection, "PN");
    f.profileNumber = getNumber(text, kHeaderSection, "CP");
    char profile[kNameSize];
    profileSectionName(profile, f.profileNumber);

    getValue(text, profile, "N", "", f.profileName, sizeof f.profileName);
    readFont(text, profile, s.pixelsPerInch, v.logFont);
    v.textColor = getNumber(text, profile, "FTC");
    v.backColor = getNumber(text, profile, "FNC");

    v.scrollMode = getNumber(text, profile, "A");
    f.speedByMode[0] = getNumber(text, profile, "SAP");
    f.speedByMode[1] = getNumber(text, profile, "HAP");
    f.speedByMode[2] = getNumber(text, profile, "WAP");
    v.speed = f.speedByMode[modeIndex(v.scrollMode)];
    effects->wideSpeedRange = v.scrollMode != Smooth;
    effects->trackbarPosition = v.speed;

    for (const OptionKey& o : kOptionKeys)
        s.options->*o.field = getByte(text, profile, o.key);

    Placement& p = *s.placement;
    p.length = kPlacementLength;
    f.windowMaximized = getByte(text, profile, "MW");
    p.normalPosition.left = getSigned(text, profile, "WL");
    p.normalPosition.top = getSigned(text, profile, "WT");
    p.normalPosition.right = getSigned(text, profile, "WR");
    p.normalPosition.bottom = getSigned(text, profile, "WB");
    p.showCmd = kShowNormal;
    if (f.windowMaximized) {
        p.showCmd = kShowMaximized;
        p.flags = kRestoreToMaximized;
    }
    effects->applyPlacement = !v.fullScreen;

    v.marginLeft = getSigned(text, profile, "ML");
    v.marginTop = getSigned(text, profile, "MT");
    v.marginRight = getSigned(text, profile, "MR");
    v.marginBottom = getSigned(text, profile, "MB");

    readRecentFiles(text, f.profileNumber, *s.recent);
    f.recordCount = getNumber(text, profile, "SFN");
}

} // namespace

void setDefaultFont(FontSpec& font) {
    font = FontSpec{};
    font.weight = kDefaultWeight;
    font.charSet = kCyrillicCharSet;
    font.outPrecision = kTrueTypeOnly;
    font.pitchAndFamily = kSwissDefaultPitch;
}

void setStandardProfileName(SettingsFields& fields) {
    if (fields.profileName[0] == 0)
        memcpy(fields.profileName, kStandardProfileName, sizeof kStandardProfileName);
}

int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t x = a, d = c;
    if (d < 0) {
        x = -x;
        d = -d;
    }
    int64_t product = x * b;
    int64_t result = product >= 0 ? (product + d / 2) / d : (product - d / 2) / d;
    if (result > INT32_MAX || result < -INT32_MAX) return -1;
    return int32_t(result);
}

int32_t heightFromPoints(uint32_t storedPoints, int32_t pixelsPerInch) {
    return -mulDiv(int32_t(storedPoints), pixelsPerInch, 72);
}

uint32_t pointsFromHeight(int32_t height, int32_t pixelsPerInch) {
    return uint32_t(-mulDiv(height, 72, pixelsPerInch));
}

char* profileSectionName(char* out, uint32_t profileNumber) {
    return makeKeyName(out, kNameSize, "P", profileNumber);
}

char* recentSectionName(char* out, uint32_t profileNumber) {
    return makeKeyName(out, kNameSize, "L10-", profileNumber);
}

char* recordSectionName(char* out, uint32_t profileNumber, uint32_t record) {
    char prefix[kNameSize];
    makeKeyName(prefix, sizeof prefix, "F", profileNumber);
    uint32_t n = boundedLength(prefix, sizeof prefix - 2);
    prefix[n] = '-';
    prefix[n + 1] = 0;
    return makeKeyName(out, kNameSize, prefix, record);
}

namespace {

// The record numbers k, 1 <= k <= recordCount, that have a section header "[F<profile>-<k>]" in the
// text, in `out` (room for `room`); returns how many. Record numbers are not dense in a damaged or
// hand-edited file: SFN may say 5 while only records 1 and 5 are there, so the records must be found
// by their headers, not by counting sections.
uint32_t presentRecords(const SettingsText& text, uint32_t profileNumber, uint32_t recordCount, uint32_t* out,
                        uint32_t room) {
    char prefix[kNameSize];
    makeKeyName(prefix, sizeof prefix, "F", profileNumber);
    uint32_t prefixLength = boundedLength(prefix, sizeof prefix - 2);
    prefix[prefixLength++] = '-';
    const uint8_t* b = text.bytes;
    uint32_t found = 0;
    for (uint32_t from = 0; from < text.length && found < room;) {
        const void* p = memchr(b + from, '[', text.length - from);
        if (!p) break;
        uint32_t i = uint32_t(static_cast<const uint8_t*>(p) - b);
        from = i + 1;
        if (!(i == 0 || (i >= 2 && b[i - 2] == '\r' && b[i - 1] == '\n'))) continue;
        if (text.length - from < prefixLength + 2 || memcmp(b + from, prefix, prefixLength) != 0) continue;
        uint32_t j = from + prefixLength;
        if (b[j] < '1' || b[j] > '9') continue; // the names the program builds have no leading zero
        uint64_t k = 0;
        while (j < text.length && b[j] >= '0' && b[j] <= '9' && k <= UINT32_MAX) k = k * 10 + (b[j++] - '0');
        if (k > recordCount || j >= text.length || b[j] != ']') continue;
        ++j;
        if (j == text.length || (text.length - j >= 2 && b[j] == '\r' && b[j + 1] == '\n')) out[found++] = uint32_t(k);
    }
    return found;
}

bool recordMatches(const SettingsText& text, uint32_t profileNumber, uint32_t k, const uint8_t* wanted,
                   uint32_t wantedLength, uint32_t fileSize) {
    char section[kNameSize];
    recordSectionName(section, profileNumber, k);
    if (getNumber(text, section, "L") != fileSize) return false;
    char stored[kRecordNameSize];
    uint32_t n = getValue(text, section, "N", "", stored, sizeof stored);
    return compareNoCase1251(reinterpret_cast<const uint8_t*>(stored), n, wanted, wantedLength) == 0;
}

} // namespace

uint32_t findDocumentRecord(const SettingsText& text, uint32_t profileNumber, uint32_t recordCount,
                            const char* name, uint32_t fileSize) {
    const auto* wanted = reinterpret_cast<const uint8_t*>(name);
    uint32_t wantedLength = boundedLength(name, kRecordNameSize - 1);
    uint32_t sections = countSections(text);
    auto* present = static_cast<uint32_t*>(malloc(size_t(sections ? sections : 1) * sizeof(uint32_t)));
    if (!present) {
        // Without memory for the list, the records up to the number of sections are still looked at.
        if (recordCount > sections) recordCount = sections;
        for (uint32_t k = 1; k <= recordCount; ++k)
            if (recordMatches(text, profileNumber, k, wanted, wantedLength, fileSize)) return k;
        return 0;
    }
    uint32_t count = presentRecords(text, profileNumber, recordCount, present, sections);
    std::sort(present, present + count);
    uint32_t result = 0;
    for (uint32_t i = 0; i < count && !result; ++i) {
        if (i > 0 && present[i] == present[i - 1]) continue;
        if (recordMatches(text, profileNumber, present[i], wanted, wantedLength, fileSize)) result = present[i];
    }
    free(present);
    return result;
}

bool loadSettings(const SettingsFileIo& io, SettingsScope& s, SettingsEffects* effects) {
    *effects = SettingsEffects{};
    SettingsText text;
    bool read = loadSettingsText(text, io, kPassRoom);
    if (read) {
        readProfile(text, s, effects);
    } else {
        // An unreadable file would read as all zeros (black on black, speed 0); keep what is in effect.
        effects->wideSpeedRange = s.view->scrollMode != Smooth;
        effects->trackbarPosition = s.view->speed;
    }
    lookupDocumentRecord(text, s);
    releaseSettingsText(text);
    return read;
}

void writeGeneralSettings(SettingsText& text, SettingsScope& s) {
    ViewState& v = *s.view;
    SettingsFields& f = *s.fields;
    setValue(text, kHeaderSection, "N", kFileTitle);
    if (f.settingsVersion[0])
        setBounded(text, kHeaderSection, "V", f.settingsVersion, sizeof f.settingsVersion);
    else
        setValue(text, kHeaderSection, "V", kDefaultVersion);
    setNumber(text, kHeaderSection, "PN", f.profileCount);
    setNumber(text, kHeaderSection, "CP", f.profileNumber);

    char profile[kNameSize];
    profileSectionName(profile, f.profileNumber);
    setBounded(text, profile, "N", f.profileName, sizeof f.profileName);
    writeFont(text, profile, s.pixelsPerInch, v.logFont);
    setNumber(text, profile, "FTC", v.textColor);
    setNumber(text, profile, "FNC", v.backColor);
    setNumber(text, profile, "A", v.scrollMode);

    f.speedByMode[modeIndex(v.scrollMode)] = v.speed;
    setNumber(text, profile, "SAP", f.speedByMode[0]);
    setNumber(text, profile, "HAP", f.speedByMode[1]);
    setNumber(text, profile, "WAP", f.speedByMode[2]);

    for (const OptionKey& o : kOptionKeys)
        setNumber(text, profile, o.key, s.options->*o.field);

    Placement& p = *s.placement;
    p.length = kPlacementLength;
    f.windowMaximized = p.showCmd == kShowMaximized ? 1 : 0;
    setNumber(text, profile, "MW", f.windowMaximized);
    setSigned(text, profile, "WL", p.normalPosition.left);
    setSigned(text, profile, "WT", p.normalPosition.top);
    setSigned(text, profile, "WR", p.normalPosition.right);
    setSigned(text, profile, "WB", p.normalPosition.bottom);

    setSigned(text, profile, "ML", v.marginLeft);
    setSigned(text, profile, "MT", v.marginTop);
    setSigned(text, profile, "MR", v.marginRight);
    setSigned(text, profile, "MB", v.marginBottom);

    RecentFiles& r = *s.recent;
    if (r.count != 0) {
        uint32_t count = r.count > kRecentSlots ? kRecentSlots : r.count;
        char section[kNameSize];
        recentSectionName(section, f.profileNumber);
        setNumber(text, section, "PN", count);
        for (uint32_t i = 1; i <= count; ++i) {
            char key[kNameSize];
            setBounded(text, section, makeKeyName(key, sizeof key, "P", i), r.slots[i - 1], kRecentSlotSize);
        }
    }
}

void updateDocumentRecord(SettingsText& text, SettingsScope& s) {
    SettingsFields& f = *s.fields;
    DocumentState& d = *s.document;
    char profile[kNameSize];
    profileSectionName(profile, f.profileNumber);
    f.recordCount = getNumber(text, profile, "SFN");
    char section[kNameSize];
    uint32_t k = findDocumentRecord(text, f.profileNumber, f.recordCount, d.previousDocumentName, d.fileSize);
    if (k != 0) {
        recordSectionName(section, f.profileNumber, k);
        setNumber(text, section, "P", s.view->topLineOffset);
        setNumber(text, section, "T", d.outgoingFormat);
        setNumber(text, section, "C", uint32_t(d.documentEncoding));
        return;
    }
    if (!f.fileShown || f.recordCount == UINT32_MAX) return;
    ++f.recordCount;
    setNumber(text, profile, "SFN", f.recordCount);
    recordSectionName(section, f.profileNumber, f.recordCount);
    setBounded(text, section, "N", d.previousDocumentName, sizeof d.previousDocumentName);
    setNumber(text, section, "L", d.fileSize);
    setNumber(text, section, "P", s.view->topLineOffset);
    setNumber(text, section, "T", d.outgoingFormat);
    setNumber(text, section, "C", uint32_t(d.documentEncoding));
}

bool saveSettings(const SettingsFileIo& io, SettingsScope& s) {
    setStandardProfileName(*s.fields);
    SettingsText text;
    loadSettingsText(text, io, kPassRoom);
    writeGeneralSettings(text, s);
    updateDocumentRecord(text, s);
    return saveSettingsText(text);
}
