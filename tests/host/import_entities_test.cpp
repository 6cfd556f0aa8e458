#include "import/entities.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "import/cp1251.h"
#include "settings/letter_case_1251.h"

namespace {

struct EntityResult {
    bool matched;
    uint32_t character;
    uint32_t consumed;
};

EntityResult lookUp(const EntityTable* table, const std::string& text) {
    const auto* start = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* at = start;
    uint32_t character = 0;
    bool matched = decodeEntity(table, at, start + text.size(), character);
    EXPECT_EQ(character != 0, matched);
    return {matched, character, uint32_t(at - start)};
}

// The named table holds the eight punctuation names and the ISO names; every character of
// Windows-1251's upper half is reached by its decimal and its hexadecimal reference.
TEST(DecodeEntity, TablesAndReferences) {
    EXPECT_EQ(kNamedEntities.count, 102u);
    EXPECT_EQ(kBasicEntities.count, 7u);
    for (uint32_t e = 0; e < kNamedEntities.count; ++e) {
        std::string name = kNamedEntities.entries[e].name;
        ASSERT_EQ(name.back(), ';');
        EntityResult r = lookUp(&kNamedEntities, "&" + name);
        EXPECT_TRUE(r.matched) << name;
        EXPECT_EQ(r.character, kNamedEntities.entries[e].unit) << name;
        if (e >= 8) {
            EXPECT_EQ(r.character, 0xA0 + e - 8 + (e >= 17) + (e >= 21)) << name;  // no copy, no reg
        }
    }
    for (int c = 0x80; c < 0x100; ++c) {
        uint32_t unit = kUnicodeOf1251.unit[c];
        if (!unit) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "&#x%X;", unit);
        for (const std::string& ref : {"&#" + std::to_string(unit) + ";", std::string(hex)}) {
            EntityResult r = lookUp(nullptr, ref);
            EXPECT_TRUE(r.matched) << ref;
            EXPECT_EQ(r.character, unit) << ref;
            EXPECT_EQ(r.consumed, ref.size()) << ref;
        }
    }
}

// The lookup against a plain walk of a table as the rule reads: the entries in order, the first whose
// whole name (its ";" included) the text after the "&" holds wins; the text byte is lowered first when
// letter case is ignored.
EntityResult walked(const EntityTable& table, const std::string& text) {
    for (uint32_t e = 0; e < table.count; ++e) {
        std::string name = table.entries[e].name;
        if (text.size() < 1 + name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            auto got = uint8_t(text[1 + i]);
            same = (table.ignoreCase ? toLower1251(got) : got) == uint8_t(name[i]);
        }
        if (same) return {true, table.entries[e].unit, uint32_t(1 + name.size())};
    }
    return {false, 0, 0};
}

TEST(DecodeEntity, AgreesWithAWalkOfTheTable) {
    std::mt19937 random(19);
    for (const EntityTable* table : {&kNamedEntities, &kBasicEntities}) {
        for (int round = 0; round < 20000; ++round) {
            // A name of the table, cut, with letters changed in case or replaced, and something after.
            std::string name = table->entries[random() % table->count].name;
            std::string text = "&" + name.substr(0, name.size() - random() % 3 * (random() % 2));
            for (size_t i = 1; i < text.size(); ++i) {
                uint32_t r = random() % 16;
                if (r == 0) text[i] = char(random() % 256);
                if (r == 1) text[i] = char(toUpper1251(uint8_t(text[i])));
                if (r == 2) text[i] = char(toLower1251(uint8_t(text[i])));
            }
            uint32_t tail = random() % 4;
            for (uint32_t i = 0; i < tail; ++i) text += "&;#aA1\xC0"[random() % 7];
            EntityResult want = walked(*table, text), got = lookUp(table, text);
            ASSERT_EQ(got.matched, want.matched) << text;
            ASSERT_EQ(got.character, want.character) << text;
            ASSERT_EQ(got.consumed, want.consumed) << text;
        }
    }
}

// Numeric references against their number read plainly: "#", an optional "x", digits of the base,
// ";"; the number's character as HTML reads it.
TEST(DecodeEntity, NumericReferencesAgreeWithAPlainReading) {
    std::mt19937 random(34);
    for (int round = 0; round < 20000; ++round) {
        std::string text = "&#";
        if (random() % 2) text += "xX"[random() % 2];
        uint32_t length = random() % 9;
        for (uint32_t i = 0; i < length; ++i) text += "0123456789abcdefABCDEFg;&"[random() % 25];
        if (random() % 2) text += ';';
        bool hex = text[2] == 'x' || text[2] == 'X';
        size_t digitsFrom = hex ? 3 : 2, i = digitsFrom;
        uint64_t number = 0;
        while (i < text.size() && (hex ? std::isxdigit(uint8_t(text[i])) : std::isdigit(uint8_t(text[i])))) {
            number = number * (hex ? 16 : 10) + uint64_t(std::stoul(text.substr(i, 1), nullptr, 16));
            if (number > 0x110000) number = 0x110000;
            ++i;
        }
        bool matched = i > digitsFrom && i < text.size() && text[i] == ';';
        EntityResult got = lookUp(nullptr, text);
        ASSERT_EQ(got.matched, matched) << text;
        if (!matched) continue;
        ASSERT_EQ(got.consumed, i + 1) << text;
        ASSERT_EQ(got.character, referencedCharacter(uint32_t(number))) << text;
    }
    EXPECT_EQ(referencedCharacter(0x41), 0x41u);
    EXPECT_EQ(referencedCharacter(0x85), 0x2026u);
    EXPECT_EQ(referencedCharacter(0x10FFFF), 0x10FFFFu);
    EXPECT_EQ(referencedCharacter(0x110000), 0xFFFDu);
}

}  // namespace
