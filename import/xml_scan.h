// The XML of office documents read one tag at a time: start, end and empty-element tags with their
// qualified names and attributes, the character data between them, and the text of that data with
// XML's own entities decoded to UTF-8. Comments, processing instructions and declarations are passed
// over; a CDATA section is character data taken as written. Nothing is allocated; every pointer
// points into the caller's bytes.
#pragma once

#include <cstdint>

#include "import/output_block.h"

struct XmlTag {
    const uint8_t* name;  // the qualified name as written ("w:p", "text:h")
    uint32_t nameLength;
    const uint8_t* attributes;  // from after the name up to the closing ">" or "/>"
    const uint8_t* attributesEnd;
    bool closing;  // an end tag
    bool empty;    // an empty-element tag: a start and its end at once
};

// One step of the scan from `at`: the character data before the next tag in [text, textEnd) (maybe
// empty), then that tag, and `at` moved past it. A CDATA section comes back as character data with
// `cdata` set and no tag (tag.nameLength 0). False at the end of the bytes or at a tag cut off by it
// (the data before it is still given).
struct XmlStep {
    const uint8_t* text;
    const uint8_t* textEnd;
    bool cdata;
    XmlTag tag;
};
bool nextXmlStep(const uint8_t*& at, const uint8_t* end, XmlStep& step);

// The ">" that ends the tag opened at `open`, outside quoted attribute values; null when the bytes end.
const uint8_t* xmlTagEnd(const uint8_t* open, const uint8_t* end);

// Whether the tag's qualified name is `name`.
bool isXmlName(const XmlTag& tag, const char* name);

// The raw value of the attribute with the qualified name `name`, quoted with ' or ".
bool xmlAttribute(const XmlTag& tag, const char* name, const uint8_t** value, uint32_t* length);

// A decimal attribute value; `fallback` when there is none or it is no number. At most 1000000.
uint32_t xmlNumberAttribute(const XmlTag& tag, const char* name, uint32_t fallback);

// Appends one code point as UTF-8 (nothing for 0, a surrogate or a value beyond U+10FFFF); false when
// memory ran out.
bool putUtf8(OutputBlock& out, uint32_t codePoint);

// The code point of the character reference at `at` ("&..;", the five XML names and numeric ones),
// moving `at` past it; 0 (and `at` unmoved) when none starts there.
uint32_t xmlReference(const uint8_t*& at, const uint8_t* end);

// Decodes XML's entities in place (the text never grows); returns the new length. An "&" that starts
// none stays as written; a reference to a tab, CR or LF becomes a space.
uint32_t decodeXmlEntities(uint8_t* text, uint32_t length);
