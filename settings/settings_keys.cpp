/*
 * Carries the settings between the key lines of a SettingsText and the live state a SettingsScope
 * points to. A load reads the header section first, since its profile number names the section
 * holding the rest, then looks up the incoming document's record. A save reads the file afresh,
 * overwrites its own keys in memory, updates the outgoing document's record and writes the whole
 * text back, so other profiles and records survive. Both passes lean on the cache's record table,
 * which counts only while its stamp equals the text's, so it is restamped after changes that leave
 * it true.
 */
#include "settings/settings_keys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "settings/document_records.h"
#include "settings/letter_case_1251.h"
#include "view/view_state.h"
#include "base/scale.h"

namespace {

// "Standard" in Russian, Windows-1251.
constexpr char kStandardProfileName[] = "\xD1\xF2\xE0\xED\xE4\xE0\xF0\xF2\xED\xFB\xE9";
constexpr char kFileTitle[] = "Tevrano ini";
constexpr char kDefaultVersion[] = "1.1";
constexpr char kHeaderSection[] = "H";
// readFont copies sizeof FontSpec::faceName bytes out of a buffer of this size, so it must not be
// smaller than that field.
constexpr uint32_t kFaceNameSize = 32;

// setValue for a text in a fixed buffer that may lack its terminator; at most 299 characters.
bool setBounded(SettingsText& text, const char* section, const char* key, const char* value, uint32_t size) {
    char copy[kRecentSlotSize];
    // The smaller of the two sizes bounds both the read and the copy, and one byte is kept for the
    // terminator: a 32-byte field gives at most 31 characters. `size` must be at least 1, or limit
    // - 1 would wrap.
    uint32_t limit = size < sizeof copy ? size : uint32_t(sizeof copy);
    uint32_t n = uint32_t(strnlen(value, limit - 1));
    memcpy(copy, value, n);
    copy[n] = 0;
    return setValue(text, section, key, copy);
}

// Keeps the low eight bits: a stored 257 reads as 1, and an absent key as 0.
uint8_t getByte(const SettingsText& text, const char* section, const char* key) {
    return uint8_t(getNumber(text, section, key) & 0xFF);
}

// Negative values travel as their unsigned 32-bit pattern: setSigned writes -5 as 4294967291, and
// the cast here turns that back into -5.
int32_t getSigned(const SettingsText& text, const char* section, const char* key) {
    return int32_t(getNumber(text, section, key));
}

void setSigned(SettingsText& text, const char* section, const char* key, int32_t value) {
    setNumber(text, section, key, uint32_t(value));
}

// A key of the profile section and the field of a record it holds.
template <typename Record, typename Field> struct FieldKey {
    const char* key;
    // A pointer to member, so that one table drives both the reading and the writing loop and a
    // key cannot be paired with different fields in the two.
    Field Record::*field;
};

// The font's keys after FN and FH, in the order a save writes them.
constexpr FieldKey<FontSpec, int32_t> kFontSignedKeys[] = {
    {"FW", &FontSpec::width},
    {"FO", &FontSpec::orientation},
    {"FE", &FontSpec::escapement},
    {"FWE", &FontSpec::weight},
};
constexpr FieldKey<FontSpec, uint8_t> kFontByteKeys[] = {
    {"FI", &FontSpec::italic},  {"FU", &FontSpec::underline},       {"FS", &FontSpec::strikeOut},
    {"FC", &FontSpec::charSet}, {"FOP", &FontSpec::outPrecision},   {"FCP", &FontSpec::clipPrecision},
    {"FQ", &FontSpec::quality}, {"FPF", &FontSpec::pitchAndFamily},
};

void readFont(const SettingsText& text, const char* profile, int32_t pixelsPerInch, FontSpec& f) {
    char face[kFaceNameSize];
    getValue(text, profile, "FN", "", face, sizeof face);
    memcpy(f.faceName, face, sizeof f.faceName);
    f.height = heightFromPoints(getNumber(text, profile, "FH"), pixelsPerInch);
    for (const auto& k : kFontSignedKeys) f.*k.field = getSigned(text, profile, k.key);
    for (const auto& k : kFontByteKeys) f.*k.field = getByte(text, profile, k.key);
    // Must follow the loop above, which has just put the unscaled stored width into the field. The
    // size limits come after this, as they are in pixels of the current resolution.
    f.width = scaleForDpi(f.width, kBaseDpi, uint32_t(pixelsPerInch));  // a pixel width, stored at 96 dpi
    f.height = usableFontSize(f.height, pixelsPerInch);
    f.width = usableFontSize(f.width, pixelsPerInch);
}

void writeFont(SettingsText& text, const char* profile, int32_t pixelsPerInch, const FontSpec& f) {
    setBounded(text, profile, "FN", f.faceName, sizeof f.faceName);
    setNumber(text, profile, "FH", pointsFromHeight(f.height, pixelsPerInch));
    // Of these keys only the width depends on the resolution, so it is picked out by its member
    // pointer and taken back to 96 dpi: 20 pixels at 192 dpi are stored as 10.
    for (const auto& k : kFontSignedKeys)
        setSigned(text, profile, k.key,
                  k.field == &FontSpec::width ? scaleForDpi(f.width, uint32_t(pixelsPerInch), kBaseDpi)
                                              : f.*k.field);
    for (const auto& k : kFontByteKeys) setNumber(text, profile, k.key, f.*k.field);
}

// HY is not in this table: the save writes the table in one go before the window and margin keys,
// and HY after them.
constexpr FieldKey<Options, uint8_t> kOptionKeys[] = {
    {"AO", &Options::autoOpenLastFile}, {"CS", &Options::clickScrolling}, {"EM", &Options::escapeMinimizes},
    {"AFS", &Options::autoFullScreen},  {"AST", &Options::autoStart},     {"SS", &Options::smoothNewLine},
    {"MS", &Options::instantHalfShift}, {"SI", &Options::singleInstance},
};

// The prompter's keys follow the margins in the profile section; a file without them reads as the
// prompter switched off, as a new one starts.
constexpr FieldKey<PrompterOptions, uint8_t> kPrompterSwitchKeys[] = {
    {"MH", &PrompterOptions::mirrorHorizontal},
    {"MV", &PrompterOptions::mirrorVertical},
    {"RK", &PrompterOptions::remoteKeys},
};

void readPrompter(const SettingsText& text, const char* profile, PrompterOptions& p) {
    for (const auto& k : kPrompterSwitchKeys) p.*k.field = getByte(text, profile, k.key);
    p.readingLine = usableReadingLine(getNumber(text, profile, "RL"));
    char colour[kNameSize];
    getValue(text, profile, "RLC", "", colour, sizeof colour);
    // getNumber gives 0 both for an absent key and for a stored black, so the text read above
    // tells them apart: RLC=0 stays black, while a missing or empty value gives the default. Bits
    // above the low 24 are dropped.
    p.readingLineColour = colour[0] ? getNumber(text, profile, "RLC") & 0xFFFFFF : kReadingLineColour;
    p.wordsPerMinute = clampWordsPerMinute(getNumber(text, profile, "WPM"));
    p.countdown = usableCountdown(getNumber(text, profile, "CD"));
}

// Writes the values as they stand; readPrompter brings them into range when they come back.
void writePrompter(SettingsText& text, const char* profile, const PrompterOptions& p) {
    for (const auto& k : kPrompterSwitchKeys) setNumber(text, profile, k.key, p.*k.field);
    setNumber(text, profile, "RL", p.readingLine);
    setNumber(text, profile, "RLC", p.readingLineColour);
    setNumber(text, profile, "WPM", p.wordsPerMinute);
    setNumber(text, profile, "CD", p.countdown);
}

void readRecentFiles(const SettingsText& text, uint32_t profileNumber, RecentFiles& recent) {
    char section[kNameSize];
    recentSectionName(section, profileNumber);
    uint32_t count = getNumber(text, section, "PN");
    // The count from the file is cut to the slots there are, since it bounds the writes below.
    // Keys count from 1 and slots from 0, so P1 fills slots[0]; slots past the count keep their
    // old contents.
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
    // The profile number and record count must already be those of this text; after a successful
    // read, readProfile has just set them.
    uint32_t k =
        findDocumentRecord(text, s.fields->profileNumber, s.fields->recordCount, d.documentName, d.fileSize);
    // Cleared before the early return, so that the bookmarks of the document before do not stay
    // with one that has no record.
    if (s.bookmarks) clearBookmarks(*s.bookmarks);
    if (k == 0) {
        // Without a record, a shown file starts at its top with its format not fixed; when no file
        // is shown, both fields keep their values.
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
    // The record settles the format, and below it the encoding, even when T or C is absent and
    // reads as 0.
    d.formatFixed = true;
    d.documentEncoding = int32_t(getNumber(text, section, "C"));
    d.encodingChosen = true;
    if (s.bookmarks) readBookmarks(text, section, *s.bookmarks);
}

// An absent key overwrites the live value with 0 or an empty string unless a range check or
// default steps in, so this runs only on a text that was read and is not empty.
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

    // Brought into range before effectiveScrollMode turns it into an index of speedByMode.
    v.scrollMode = usableScrollMode(getNumber(text, profile, "A"));
    f.speedByMode[0] = getNumber(text, profile, "SAP");
    f.speedByMode[1] = getNumber(text, profile, "HAP");
    f.speedByMode[2] = getNumber(text, profile, "WAP");
    // Each mode remembers its own speed; the current one is copied from its slot here, and
    // writeGeneralSettings copies it back to the same slot.
    v.speed = f.speedByMode[effectiveScrollMode(v.scrollMode)];
    setSpeedEffects(v, effects);

    for (const auto& o : kOptionKeys) s.options->*o.field = getByte(text, profile, o.key);
    s.options->hyphenation = getByte(text, profile, "HY");

    f.windowMaximized = getByte(text, profile, "MW");
    Rect normal;
    normal.left = getSigned(text, profile, "WL");
    normal.top = getSigned(text, profile, "WT");
    normal.right = getSigned(text, profile, "WR");
    normal.bottom = getSigned(text, profile, "WB");
    // The window's rectangle is stored at 96 dpi, as the margins are.
    auto ppi = uint32_t(s.pixelsPerInch);
    // A rectangle without width or height, such as the four zeros of absent keys, is passed over
    // for the present one, which is already in screen pixels and so is not scaled. The maximized
    // state is taken from the file either way.
    setPlacement(*s.placement,
                 usableWindowRect(normal) ? rectForDpi(normal, kBaseDpi, ppi) : s.placement->normalPosition,
                 f.windowMaximized);
    // In full screen the placement is stored in the scope but not marked for applying to the
    // window.
    effects->applyPlacement = !v.fullScreen;

    // Margins are stored at 96 dpi and kept at the view's resolution.
    v.marginLeft = scaleForDpi(usableMargin(getSigned(text, profile, "ML")), kBaseDpi, ppi);
    // The limits are checked before scaling, so kMaxMargin is in 96 dpi units: a stored 20 becomes
    // 30 at 144 dpi, and a stored -10 becomes 0.
    v.marginTop = scaleForDpi(usableMargin(getSigned(text, profile, "MT")), kBaseDpi, ppi);
    v.marginRight = scaleForDpi(usableMargin(getSigned(text, profile, "MR")), kBaseDpi, ppi);
    v.marginBottom = scaleForDpi(usableMargin(getSigned(text, profile, "MB")), kBaseDpi, ppi);
    if (s.prompter) readPrompter(text, profile, *s.prompter);

    readRecentFiles(text, f.profileNumber, *s.recent);
    f.recordCount = getNumber(text, profile, "SFN");
}

}  // namespace

void setStandardProfileName(SettingsFields& fields) {
    // Only an empty name is replaced. The copy includes the terminator, so the field needs room
    // for 12 bytes.
    if (fields.profileName[0] == 0)
        memcpy(fields.profileName, kStandardProfileName, sizeof kStandardProfileName);
}

// The result is negative for a positive size, which in a Windows font means character height
// rather than cell height: 12 points at 96 dpi give -16.
int32_t heightFromPoints(uint32_t storedPoints, int32_t pixelsPerInch) {
    return -mulDiv(int32_t(storedPoints), pixelsPerInch, 72);
}

// The inverse of heightFromPoints: -16 at 96 dpi gives 12. A positive height wraps to a large
// unsigned number, which the cast in heightFromPoints undoes.
uint32_t pointsFromHeight(int32_t height, int32_t pixelsPerInch) {
    return uint32_t(-mulDiv(height, 72, pixelsPerInch));
}

uint32_t usableScrollMode(uint32_t stored) { return stored > Wave ? uint32_t(Wave) : stored; }

int32_t usableMargin(int32_t stored) { return stored < 0 ? 0 : stored > kMaxMargin ? kMaxMargin : stored; }

// The limit holds on both sides of zero because heights are normally negative. At 96 dpi it is
// four thirds of kMaxFontPoints; a resolution of 0 or less is taken as 96.
int32_t usableFontSize(int32_t pixels, int32_t pixelsPerInch) {
    int32_t limit = mulDiv(kMaxFontPoints, pixelsPerInch > 0 ? pixelsPerInch : 96, 72);
    if (pixels > limit) return limit;
    if (pixels < -limit) return -limit;
    return pixels;
}

bool usableWindowRect(const Rect& r) { return r.right > r.left && r.bottom > r.top; }

namespace {

// One side of fitWindowRect: the start and length of the window along one axis, fitted to the area's.
void fitSpan(int64_t& start, int64_t& length, int64_t areaStart, int64_t areaLength, bool captionSide) {
    // A span cut to the area never takes the early return below, since its new length has to be
    // placed.
    bool shrunk = length > areaLength;
    if (shrunk) length = areaLength;
    // The overlap with the area, negative when the window lies wholly outside: a window at 2500,
    // 800 long, in an area from 0 to 1920 gives 1920 - 2500 = -580.
    int64_t shown = std::min(start + length, areaStart + areaLength) - std::max(start, areaStart);
    // On the caption's axis the start itself must be inside the area, or the title bar could not
    // be grabbed; on the other axis the window may hang over the edge.
    bool reachable = !captionSide || (start >= areaStart && start < areaStart + areaLength - kMinWindowShown);
    // The smaller minimum lets a window shorter than kMinWindowShown pass when it is shown in
    // full.
    if (!shrunk && shown >= std::min<int64_t>(kMinWindowShown, length) && reachable) return;
    if (start < areaStart) start = areaStart;
    // The length is at most the area's by now, so this cannot push the start before the area. The
    // window at 2500 above ends up at 1120.
    if (start + length > areaStart + areaLength) start = areaStart + areaLength - length;
}

}  // namespace

Rect fitWindowRect(const Rect& rect, const Rect& area) {
    // Worked in 64 bits, because the difference of two 32-bit edges can overflow. An empty area
    // leaves the rectangle as it was.
    int64_t areaWidth = int64_t(area.right) - area.left, areaHeight = int64_t(area.bottom) - area.top;
    if (areaWidth <= 0 || areaHeight <= 0) return rect;
    int64_t left = rect.left, top = rect.top;
    int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
    fitSpan(left, width, area.left, areaWidth, false);
    fitSpan(top, height, area.top, areaHeight, true);
    Rect fitted;
    fitted.left = int32_t(left);
    fitted.top = int32_t(top);
    fitted.right = int32_t(left + width);
    fitted.bottom = int32_t(top + height);
    return fitted;
}

// Touches only the two speed fields, so it can be called before or after the others are set.
void setSpeedEffects(const AutoscrollState& view, SettingsEffects* effects) {
    effects->wideSpeedRange = view.scrollMode != Smooth;
    effects->trackbarPosition = view.speed;
}

void setPlacement(Placement& placement, const Rect& normalPosition, uint8_t maximized) {
    placement.length = kPlacementLength;
    placement.normalPosition = normalPosition;
    placement.showCmd = kShowNormal;
    // The normal position is kept beside the maximized state, so that restoring the window has a
    // place to go. The flags are written only in this case.
    if (maximized) {
        placement.showCmd = kShowMaximized;
        placement.flags = kRestoreToMaximized;
    }
}

bool loadSettings(const SettingsFileIo& io, SettingsScope& s, SettingsEffects* effects) {
    *effects = SettingsEffects{};
    SettingsText text;
    // An empty file holds no settings: read as they are, they would be all zeros (black on black in a
    // window of no size), so it counts as no file.
    bool read = loadSettingsText(text, io, kPassRoom, s.cache) && text.length != 0;
    // An empty file ends up as missing: it was read without trouble, so `unreadable` is not set.
    effects->source = read ? kSettingsRead : text.unreadable ? kSettingsUnreadable : kSettingsMissing;
    if (read) {
        readProfile(text, s, effects);
    } else {
        // An unreadable file would read as all zeros (black on black, speed 0); keep what is in effect.
        setSpeedEffects(*s.view, effects);
    }
    // Runs even when nothing was read: an empty text has no record, so the bookmarks are still
    // cleared and a shown file still starts at its top.
    lookupDocumentRecord(text, s);
    releaseSettingsText(text);
    return read;
}

// Changes only the text in memory; the caller saves it. It also updates the scope: the current
// mode's speed slot, the maximized field and the placement's length.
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

    // Must come before the three speeds are written, or a changed speed would be lost: with
    // effective mode 1 and speed 7, HAP becomes 7 and the other two keep their values.
    f.speedByMode[effectiveScrollMode(v.scrollMode)] = v.speed;
    setNumber(text, profile, "SAP", f.speedByMode[0]);
    setNumber(text, profile, "HAP", f.speedByMode[1]);
    setNumber(text, profile, "WAP", f.speedByMode[2]);

    for (const auto& o : kOptionKeys) setNumber(text, profile, o.key, s.options->*o.field);

    Placement& p = *s.placement;
    p.length = kPlacementLength;
    // Any other show state, minimized included, is stored as not maximized.
    f.windowMaximized = p.showCmd == kShowMaximized ? 1 : 0;
    setNumber(text, profile, "MW", f.windowMaximized);
    auto ppi = uint32_t(s.pixelsPerInch);
    // The normal position is saved even for a maximized window. An edge at 1500 on a 144 dpi
    // screen is stored as 1000.
    Rect normal = rectForDpi(p.normalPosition, ppi, kBaseDpi);
    setSigned(text, profile, "WL", normal.left);
    setSigned(text, profile, "WT", normal.top);
    setSigned(text, profile, "WR", normal.right);
    setSigned(text, profile, "WB", normal.bottom);

    setSigned(text, profile, "ML", scaleForDpi(v.marginLeft, ppi, kBaseDpi));
    setSigned(text, profile, "MT", scaleForDpi(v.marginTop, ppi, kBaseDpi));
    setSigned(text, profile, "MR", scaleForDpi(v.marginRight, ppi, kBaseDpi));
    setSigned(text, profile, "MB", scaleForDpi(v.marginBottom, ppi, kBaseDpi));
    // Keys the program added later follow the first ones.
    setNumber(text, profile, "HY", s.options->hyphenation);
    if (s.prompter) writePrompter(text, profile, *s.prompter);

    RecentFiles& r = *s.recent;
    // An empty list writes nothing, leaving the section in the file as it is. A shorter list
    // leaves the higher P keys in place, but readRecentFiles stops at PN.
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
    char profile[kNameSize];
    profileSectionName(profile, f.profileNumber);
    // Taken from the text just loaded, not from the last load: the file may have gained records
    // since, and a new record numbered from an old count would overwrite one of them.
    f.recordCount = getNumber(text, profile, "SFN");
    // A save looks for the document being left, by its previous name, whereas lookupDocumentRecord
    // looks for the one coming in.
    writeDocumentRecord(text, s,
                        findDocumentRecord(text, f.profileNumber, f.recordCount,
                                           s.document->previousDocumentName, s.document->fileSize));
}

void writeDocumentRecord(SettingsText& text, SettingsScope& s, uint32_t k) {
    SettingsFields& f = *s.fields;
    DocumentState& d = *s.document;
    char profile[kNameSize];
    profileSectionName(profile, f.profileNumber);
    char section[kNameSize];
    // The lookup left the record table fitting the text when it could. What is written below changes
    // no record's size and no record's header but those of a new record, which the table then takes in.
    bool fits = tableFits(text, f.profileNumber, f.recordCount);
    // The name and size of a found record are not rewritten, as the lookup matched on them; the
    // table therefore stays true and needs only the text's new stamp.
    if (k != 0) {
        recordSectionName(section, f.profileNumber, k);
        setNumber(text, section, "P", s.view->topLineOffset);
        setNumber(text, section, "T", d.outgoingFormat);
        setNumber(text, section, "C", uint32_t(d.documentEncoding));
        if (s.bookmarks) writeBookmarks(text, section, *s.bookmarks);
        if (fits) text.cache->records.stamp = text.stamp;
        return;
    }
    // At the largest count the increment would wrap to 0, the number that stands for no record.
    if (!f.fileShown || f.recordCount == UINT32_MAX) return;
    ++f.recordCount;
    bool written = setNumber(text, profile, "SFN", f.recordCount);
    recordSectionName(section, f.profileNumber, f.recordCount);
    // &= does not short-circuit, so later keys are still written after a failure. Only the count,
    // name and size are tracked, as the table relies on nothing else.
    written &= setBounded(text, section, "N", d.previousDocumentName, sizeof d.previousDocumentName);
    written &= setNumber(text, section, "L", d.fileSize);
    setNumber(text, section, "P", s.view->topLineOffset);
    setNumber(text, section, "T", d.outgoingFormat);
    setNumber(text, section, "C", uint32_t(d.documentEncoding));
    if (s.bookmarks) writeBookmarks(text, section, *s.bookmarks);
    if (!fits) return;
    DocumentRecordTable& table = text.cache->records;
    // Unstamped while it changes, so that a failure on the way leaves a table no text matches.
    table.stamp = 0;
    // The size is read back from the text, so the table holds what a walk over the records would
    // find.
    if (written && addRecord(table, f.recordCount, getNumber(text, section, "L"))) {
        table.recordCount = f.recordCount;
        table.stamp = text.stamp;
    }
}

bool saveSettings(const SettingsFileIo& io, SettingsScope& s) {
    setStandardProfileName(*s.fields);
    SettingsText text;
    // The result is not needed: a missing file starts from an empty text and is created, while an
    // unreadable one is marked in the text, and saveSettingsText then leaves it alone.
    loadSettingsText(text, io, kPassRoom, s.cache);
    // Asked before the first change, because every change gives the text a new stamp and the table
    // would no longer match.
    bool fits = tableFits(text);
    writeGeneralSettings(text, s);
    // The general settings live in sections no record shares: the record table still holds.
    if (fits) text.cache->records.stamp = text.stamp;
    updateDocumentRecord(text, s);
    return saveSettingsText(text);
}
