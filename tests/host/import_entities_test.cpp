#include "import/entities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "import/codepages.h"
#include "import/cp1251.h"
#include "settings/letter_case_1251.h"

namespace {

struct EntityResult {
    bool matched;
    uint8_t byte;
    uint32_t consumed;
};

EntityResult lookUp(const char* table, bool ignoreCase, const std::string& text) {
    const auto* start = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* at = start;
    uint8_t out[2] = {0, 0};
    uint8_t* write = out;
    uint32_t written = 0;
    bool matched = decodeEntity(table, ignoreCase, at, start + text.size(), write, written);
    EXPECT_EQ(written, matched ? 1u : 0u);
    EXPECT_EQ(write - out, matched ? 1 : 0);
    return {matched, out[0], uint32_t(at - start)};
}

// In a text as the display conversion sees it: the named table first, then the basic one.
std::string decoded(std::string text) {
    uint32_t n = convertToDisplay(reinterpret_cast<uint8_t*>(&text[0]), uint32_t(text.size()), ANSI, HTML);
    text.resize(n);
    return text;
}

TEST(DecodeEntity, Cases) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"&Amp;", "&"},
        {"&AMP;", "&"},
        {"&quot;", "\""},
        {"&LT;&gT;", "<>"},
        {"&trade;&TRADE;", "\x99\x99"},
        {"&copy;", "\xA9"},
        {"&#169;", "\xA9"},
        {"&Reg;", "\xAE"},
        {"&Agrave;", "\xC0"},
        {"&AGRAVE;", "&AGRAVE;"},
        {"&agrave;", "\xE0"},
        {"&THORN;&thorn;", "\xDE\xFE"},
        {"&nbsp;", "\xA0"},
        {"&NBSP;", "&NBSP;"},
        {"&sup1;", "\xB9"},
        {"&yuml;", "\xFF"},
        {"&sbquo;&bdquo;", "\x82\x84"},
        {"&lsquo;&rsquo;&ldquo;&rdquo;", "\x91\x92\x93\x94"},
        {"&ndash;&mdash;", "\x96\x97"},
        {"&#1072;", "\xE0"},
        {"&#1026;", "\x80"},
        {"&#8218;", "\x82"},
        {"&#1040;", "\xC0"},
        {"&#1103;", "\xFF"},
        {"&#136;&#152;", "\x88\x98"},
        {"&#8364;", "&#8364;"},
        {"&#8230;", "\x85"},
        {"&#8470;", "\xB9"},
        {"&#x430;", "&#x430;"},
        {"&#01072;", "&#01072;"},
        {"&#65;", "&#65;"},
        {"&#20013;", "&#20013;"},
        {"&amp", "&amp"},
        {"&amp x", "&amp x"},
        {"&", "&"},
        {"&&amp;", "&&"},
        {"&unknown;", "&unknown;"},
        {"a&lt;", "a<"},
        {"&lt;b", "<b"},
    };
    for (const Case& c : cases) EXPECT_EQ(decoded(c.text), c.expected) << c.text;
}

TEST(DecodeEntity, MovesPastTheSemicolonOnlyOnAMatch) {
    EntityResult r = lookUp(kBasicEntities, true, "&amp;rest");
    EXPECT_TRUE(r.matched);
    EXPECT_EQ(r.byte, '&');
    EXPECT_EQ(r.consumed, 5u);
    r = lookUp(kNamedEntities, false, "&amp;rest");  // not a named entity
    EXPECT_FALSE(r.matched);
    EXPECT_EQ(r.consumed, 0u);
    // An entity must lie wholly inside the text: one cut by the end is no match.
    r = lookUp(kNamedEntities, false, "&nbsp");
    EXPECT_FALSE(r.matched);
    r = lookUp(kBasicEntities, true, std::string("&amp;", 5));
    EXPECT_TRUE(r.matched);
    EXPECT_EQ(r.consumed, 5u);
}

// The named table holds 230 entries; each ISO name gives its ISO 8859-1 code and every byte of the
// upper half is reachable by the decimal reference of its Windows-1251 character.
TEST(DecodeEntity, NamedTableShape) {
    uint32_t entries = 0;
    for (const char* e = kNamedEntities; *e; ++entries) {
        const char* comma = std::strchr(e, ',');
        ASSERT_NE(comma, nullptr);
        ASSERT_EQ(comma[-1], ';');
        ASSERT_EQ(comma[2], ',');
        e = comma + 3;
    }
    EXPECT_EQ(entries, 230u);
    for (int c = 0x80; c < 0x100; ++c) {
        uint32_t n = (c == 0x88 || c == 0x98) ? uint32_t(c) : kUnicodeOf1251.unit[c];
        std::string ref = "&#" + std::to_string(n) + ";";
        EntityResult r = lookUp(kNamedEntities, false, ref);
        EXPECT_TRUE(r.matched) << ref;
        EXPECT_EQ(r.byte, c) << ref;
    }
}

// The lookup against a plain walk of a table as the rule reads: the entries in order, the first whose
// whole name (its ";" included) the text after the "&" holds wins; the text byte is lowered first when
// letter case is ignored.
struct Entry {
    std::string name;
    uint8_t value;
};

std::vector<Entry> entriesOf(const char* table) {
    std::vector<Entry> entries;
    for (const char* e = table; *e;) {
        const char* comma = std::strchr(e, ',');
        entries.push_back({std::string(e, comma), uint8_t(comma[1])});
        e = comma + 3;
    }
    return entries;
}

EntityResult walked(const std::vector<Entry>& entries, bool ignoreCase, const std::string& text) {
    for (const Entry& e : entries) {
        if (text.size() < 1 + e.name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < e.name.size() && same; ++i) {
            auto got = uint8_t(text[1 + i]);
            same = (ignoreCase ? toLower1251(got) : got) == uint8_t(e.name[i]);
        }
        if (same) return {true, e.value, uint32_t(1 + e.name.size())};
    }
    return {false, 0, 0};
}

TEST(DecodeEntity, AgreesWithAWalkOfTheTable) {
    const char* tables[] = {kNamedEntities, kBasicEntities};
    std::mt19937 random(19);
    for (const char* table : tables) {
        std::vector<Entry> entries = entriesOf(table);
        for (int round = 0; round < 20000; ++round) {
            // A name of the table, cut, with letters changed in case or replaced, and something after.
            std::string name = entries[random() % entries.size()].name;
            std::string text = "&" + name.substr(0, name.size() - random() % 3 * (random() % 2));
            for (size_t i = 1; i < text.size(); ++i) {
                uint32_t r = random() % 16;
                if (r == 0) text[i] = char(random() % 256);
                if (r == 1) text[i] = char(toUpper1251(uint8_t(text[i])));
                if (r == 2) text[i] = char(toLower1251(uint8_t(text[i])));
            }
            uint32_t tail = random() % 4;
            for (uint32_t i = 0; i < tail; ++i) text += "&;#aA1\xC0"[random() % 7];
            for (bool ignoreCase : {false, true}) {
                EntityResult want = walked(entries, ignoreCase, text), got = lookUp(table, ignoreCase, text);
                ASSERT_EQ(got.matched, want.matched) << text << " case ignored " << ignoreCase;
                ASSERT_EQ(got.byte, want.byte) << text;
                ASSERT_EQ(got.consumed, want.consumed) << text;
            }
        }
    }
}

// A table the program does not know is walked; there too the first entry of a name wins.
TEST(DecodeEntity, AnyOtherTableIsWalkedInOrder) {
    const char table[] = "ab;,\x01,ab;,\x02,Cd;,\x03,";
    EXPECT_EQ(lookUp(table, false, "&ab;").byte, 1);
    EXPECT_TRUE(lookUp(table, false, "&Cd;").matched);
    EXPECT_FALSE(lookUp(table, true, "&Cd;").matched)
        << "a capital in the table never matches a lowered text";
    EXPECT_FALSE(lookUp(table, false, "&ab").matched);
}

}  // namespace
