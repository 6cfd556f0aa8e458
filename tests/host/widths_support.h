// Advance widths made without a font, for the tests of the breaker, the justification and the fast
// paths: every UTF-16 unit one width, with the rules the view applies to every page it measures
// (view/unit_rules.h), then any unit or pair given a width of its own. The object owns its pages;
// table() points into them, so it is neither copied nor moved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/display_text.h"
#include "view/unit_rules.h"
#include "view/view_state.h"

class TestWidths {
  public:
    explicit TestWidths(int32_t every = 10) : units_(65536, every) {
        for (uint32_t page = 0; page < 256; ++page) {
            applyUnitRules(page, &units_[page * 256]);
            table_.page[page] = &units_[page * 256];
        }
    }
    TestWidths(const TestWidths&) = delete;
    TestWidths& operator=(const TestWidths&) = delete;

    // Every unit's width from widthOf(unit), then the rules applied as to a measured page.
    template <typename WidthOf> void fill(WidthOf widthOf) {
        for (uint32_t unit = 0; unit < 65536; ++unit) units_[unit] = widthOf(char16_t(unit));
        for (uint32_t page = 0; page < 256; ++page) applyUnitRules(page, &units_[page * 256]);
    }
    // One unit's width, as it stands (no rule applied after).
    void set(char16_t unit, int32_t width) { units_[unit] = width; }
    // The width of the character made of a surrogate pair; pairs are kept in order.
    void setPair(uint32_t codePoint, int32_t width) {
        auto at = pairs_.begin();
        while (at != pairs_.end() && at->codePoint < codePoint) ++at;
        pairs_.insert(at, PairWidth{codePoint, width});
        table_.pairs = pairs_.data();
        table_.pairCount = uint32_t(pairs_.size());
    }
    int32_t width(char16_t unit) const { return units_[unit]; }
    const CharWidths& table() const { return table_; }

  private:
    std::vector<int32_t> units_;
    std::vector<PairWidth> pairs_;
    CharWidths table_;
};

// Windows-1251 bytes as the text on screen has them (ASCII stays as it is).
inline std::u16string widened(const std::string& bytes) {
    std::u16string units(bytes.size(), u'\0');
    widen1251(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), &units[0]);
    return units;
}
