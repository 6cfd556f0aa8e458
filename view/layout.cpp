/*
 * Pure arithmetic that turns window sizes, margins and line starts into a layout. fitMargins
 * rewrites the margins in the caller's ViewPlacement, so it has to run before textWidth or
 * visibleLinesFor uses them for that window size. The rest work from their arguments alone.
 */
#include "view/layout.h"

#include "view/line_table.h"

namespace {

constexpr int32_t kDefaultWeight = 400;  // normal
constexpr uint8_t kCyrillicCharSet = 204;
constexpr uint8_t kTrueTypeOnly = 7;
constexpr uint8_t kSwissDefaultPitch = 32;

}  // namespace

void fitMargins(ViewPlacement& view, uint32_t width, uint32_t height) {
    uint32_t sides = uint32_t(view.marginLeft) + uint32_t(view.marginRight) + 50;
    if (sides >= width) {
        // The same cut comes off both sides: margins of 100 and 100 in a width of 200 need 250, so
        // d is 26 and 74 + 74 + 50 = 198 fits.
        uint32_t d = (sides - width) / 2 + 1;
        view.marginLeft = int32_t(uint32_t(view.marginLeft) - d);
        view.marginRight = int32_t(uint32_t(view.marginRight) - d);
    }
    uint32_t band = uint32_t(view.marginTop) + uint32_t(view.marginBottom) + 2 * view.lineHeight;
    if (band >= height - 1) {
        uint32_t d = (band - (height - 1)) / 2 + 1;
        view.marginTop = uint32_t(view.marginTop) > d ? int32_t(uint32_t(view.marginTop) - d) : 0;
        view.marginBottom = uint32_t(view.marginBottom) > d ? int32_t(uint32_t(view.marginBottom) - d) : 0;
        view.firstLineY = view.marginTop;
    }
}

uint32_t lineForOffset(const LineTable& table, uint32_t offset) {
    uint32_t count = lineCount(table);
    if (count == 0) return 0;
    // Binary search for the last start <= offset; starts ascend strictly.
    uint32_t low = 0, high = count - 1;
    while (low < high) {
        // Rounded up, because low = mid would otherwise repeat forever once high is low + 1.
        uint32_t mid = low + (high - low + 1) / 2;
        if (lineStart(table, mid) <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

uint32_t visibleLinesFor(uint32_t clientHeight, int32_t marginTop, int32_t marginBottom,
                         uint32_t lineHeight) {
    if (lineHeight == 0) return 0;
    return (clientHeight - uint32_t(marginTop) - uint32_t(marginBottom)) / lineHeight;
}

uint32_t limitFirstLine(uint32_t firstLine, uint32_t lineCount, uint32_t visibleLines) {
    // With 100 lines and 20 visible the limit is 81. A text too short for the view, or
    // visibleLines of 0 (which wraps round), leaves firstLine as it is.
    if (visibleLines - 1 <= lineCount) {
        uint32_t limit = lineCount - visibleLines + 1;
        if (firstLine > limit) return limit;
    }
    return firstLine;
}

void setDefaultFont(FontSpec& font) {
    font = FontSpec{};
    font.weight = kDefaultWeight;
    font.charSet = kCyrillicCharSet;
    font.outPrecision = kTrueTypeOnly;
    font.pitchAndFamily = kSwissDefaultPitch;
}

bool stepFontHeight(int32_t height, int32_t dpi, int delta, int32_t& newHeight) {
    // Heights are negative pixels: -24 at 144 dpi is 12 points, and one step up gives -26. On
    // false newHeight is not written.
    int32_t points = -mulDiv(height, 72, dpi);
    if (delta < 0 && points <= 1) return false;
    newHeight = -mulDiv(points + delta, dpi, 72);
    return true;
}

const char kBannerText[] = "Tevrano 1.1 beta\r\n"
                           "Program for endless cyclic scrolling of text files\r\n"
                           "Copyright (c) 2026 the Tevrano developers\r\n"
                           "Free to use, copy and share\r\n";
const uint32_t kBannerLength = sizeof kBannerText - 1;
