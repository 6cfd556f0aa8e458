/*
 * Converts a reading line kept in thousandths of the view's height into pixel rows and back, and
 * maps key codes to prompter actions, from nothing but arguments and constants. Since 0 means off,
 * stepReadingLine and readingLineAt return 1 .. 999: they can move the line but not switch it off.
 */
#include "view/prompter.h"

namespace {

constexpr uint32_t kThousand = 1000;
// The virtual-key codes the remote keys take (the system's numbers).
constexpr uint32_t kPageUp = 0x21, kPageDown = 0x22, kF5 = 0x74, kLetterB = 'B', kFullStop = 0xBE;
constexpr uint32_t kMediaPlayPause = 0xB3;

}  // namespace

uint32_t usableReadingLine(uint32_t stored) {
    if (stored == 0) return 0;
    return stored >= kThousand ? kThousand - 1 : stored;
}

uint32_t usableCountdown(uint32_t stored) { return stored > kCountdownLongest ? kCountdownLongest : stored; }

uint32_t stepReadingLine(uint32_t readingLine, int direction) {
    // A line that is off steps from the default: 0 stepped down gives 333 + 10 = 343.
    uint32_t line = readingLine ? usableReadingLine(readingLine) : kReadingLineShown;
    if (direction < 0) return line > kReadingLineStep ? line - kReadingLineStep : 1;
    return line + kReadingLineStep < kThousand ? line + kReadingLineStep : kThousand - 1;
}

uint32_t readingLineAt(int32_t y, int32_t height) {
    if (height <= 0) return kReadingLineShown;
    if (y < 0) y = 0;
    if (y > height) y = height;
    // Half the height is added to round to the nearest thousandth; row 600 of 600 gives 1000,
    // which is cut to 999.
    uint32_t line = usableReadingLine(uint32_t((int64_t(y) * kThousand + height / 2) / height));
    return line ? line : 1;
}

ReadingBand readingBand(uint32_t readingLine, int32_t height, uint32_t lineHeight) {
    ReadingBand band;
    if (height <= 0) return band;
    if (readingLine == 0) {
        band.top = band.bottom = band.middle = height / 3;
        return band;
    }
    band.middle = int32_t(int64_t(height) * usableReadingLine(readingLine) / kThousand);
    auto rows = int32_t(lineHeight ? lineHeight : 1);
    if (rows > height) rows = height;
    band.top = band.middle - rows / 2;
    if (band.top < 0) band.top = 0;
    if (band.top + rows > height) band.top = height - rows;
    band.bottom = band.top + rows;
    return band;
}

uint32_t tintedBackground(uint32_t background, uint32_t bandColour) {
    uint32_t mixed = 0;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        uint32_t b = background >> shift & 0xFF, c = bandColour >> shift & 0xFF;
        // The weights add up to 256, so a channel cannot spill into the next: 255 mixed with 0
        // gives 191.
        mixed |= ((b * (256 - kReadingLineTint) + c * kReadingLineTint) >> 8) << shift;
    }
    return mixed;
}

RemoteAction remoteKeyAction(uint32_t virtualKey, bool remote) {
    if (virtualKey == kMediaPlayPause) return RemoteAction::StartStop;
    if (!remote) return RemoteAction::None;
    switch (virtualKey) {
    case kPageDown: return RemoteAction::Faster;
    case kPageUp: return RemoteAction::Slower;
    case kLetterB:
    case kFullStop: return RemoteAction::StartStop;
    case kF5: return RemoteAction::StartFromTop;
    default: return RemoteAction::None;
    }
}
