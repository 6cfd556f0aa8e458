// Character entities of HTML and FictionBook texts, decoded to the characters they name: the two fixed
// tables of named entities the program knows, and numeric character references (decimal "&#233;" and
// hexadecimal "&#xE9;") of any character. Pure tables; no memory is owned.
#pragma once

#include <cstdint>

// One named entity: its name after the "&", up to and including the ";", and its character.
struct NamedEntity {
    const char* name;
    char16_t unit;
};

// A table of named entities, looked up with or without letter case (the text's bytes are lowered, so
// the names of a table looked up without case are written in small letters).
struct EntityTable {
    const NamedEntity* entries;
    uint32_t count;
    bool ignoreCase;
};

// quot amp lt gt trade copy reg, looked up without letter case.
extern const EntityTable kBasicEntities;
// Eight punctuation names and the ISO 8859-1 names (nbsp to yuml, each its Latin-1 character), looked
// up with letter case significant.
extern const EntityTable kNamedEntities;

// The character of a numeric reference's number, as HTML reads it: 80-9F are Windows-1252's
// characters, the white-space controls (tab, line feed, form feed, carriage return) a space, for they
// end no paragraph, and zero, a surrogate or a number beyond U+10FFFF the replacement character U+FFFD.
uint32_t referencedCharacter(uint32_t number);

// Looks up the entity whose "&" is at `at` (which lies before `end`) in `table`, or as a numeric
// reference when `table` is null. On a match sets `character` (U+0001 to U+10FFFF), moves `at` past
// the ";" and returns true; otherwise changes nothing. An entity must lie wholly before `end`.
bool decodeEntity(const EntityTable* table, const uint8_t*& at, const uint8_t* end, uint32_t& character);

// The display conversion's look-up: the named table, the basic one, then a numeric reference.
inline bool decodeAnyEntity(const uint8_t*& at, const uint8_t* end, uint32_t& character) {
    return decodeEntity(&kNamedEntities, at, end, character) ||
           decodeEntity(&kBasicEntities, at, end, character) || decodeEntity(nullptr, at, end, character);
}
