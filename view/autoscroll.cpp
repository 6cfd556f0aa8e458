/*
 * Turns a speed into a timer period and a timer tick into a text move, with no state kept here:
 * callers lend their fields by reference. A speed is clamped to its mode's range before it picks a
 * period. On each tick tickPixels says how many one-pixel autoscrollStep calls are due, and
 * countRateTick counts that tick.
 */
#include "view/autoscroll.h"

namespace {

// Milliseconds per pixel for the Smooth speeds kSpeedMinimum .. kSmoothSpeedMaximum.
constexpr uint32_t kSmoothPeriods[kSmoothSpeedMaximum] = {1000, 500, 200, 100, 66, 50, 40, 33, 28, 25,
                                                          22,   20,  18,  17,  15, 14, 13, 12, 11, 10};
constexpr uint32_t kHalfScreenUnit = 3000;
constexpr uint32_t kWaveUnit = 200;
constexpr uint32_t kWaveFastestPeriod = 100;

}  // namespace

uint32_t speedMaximum(uint32_t scrollMode) {
    return effectiveScrollMode(scrollMode) == Smooth ? kSmoothSpeedMaximum : kOtherSpeedMaximum;
}

uint32_t clampSpeed(uint32_t speed, uint32_t scrollMode) {
    uint32_t top = speedMaximum(scrollMode);
    if (speed < kSpeedMinimum) return kSpeedMinimum;
    return speed > top ? top : speed;
}

uint32_t tickPeriodFor(uint32_t scrollMode, uint32_t speed, uint32_t maxTimerPeriod) {
    ScrollMode mode = effectiveScrollMode(scrollMode);
    speed = clampSpeed(speed, mode);
    // The clamp above keeps the index within the table's 20 entries.
    if (mode == Smooth) return kSmoothPeriods[speed - 1];

    // speed <= 61, so the products stay below 200000.
    uint32_t steps = kOtherSpeedMaximum - speed;
    // The top speed has zero steps left and takes a fixed period instead of 0: HalfScreen gives
    // 3000 at both 60 and 61.
    uint32_t period = mode == HalfScreen ? (steps ? steps * kHalfScreenUnit : kHalfScreenUnit)
                                         : (steps ? steps * kWaveUnit : kWaveFastestPeriod);
    if (maxTimerPeriod == 0 || period < maxTimerPeriod) return period;
    // The smallest k >= 2 with period / k <= max is the smallest k with period < k * (max + 1).
    uint64_t k = uint64_t(period) / (uint64_t(maxTimerPeriod) + 1) + 1;
    // A period equal to maxTimerPeriod gives k = 1 and is halved all the same. Longer: 180000 with
    // a maximum of 65535 gives k = 3, so 60000.
    if (k < 2) k = 2;
    return uint32_t(period / k);
}

void autoscrollStep(uint32_t& firstLine, int32_t& firstLineY, uint32_t lineHeight, int32_t marginTop,
                    uint32_t lineCount) {
    // Summed in 64 bits because firstLineY goes negative. With height 20 and margin 0 it runs from
    // 0 to -19, and the 20th tick brings the next line.
    if (int64_t(firstLineY) + lineHeight > int64_t(marginTop) + 1) {
        firstLineY -= 1;
        return;
    }
    firstLine += 1;
    firstLineY = marginTop;
    if (firstLine >= lineCount) firstLine = 0;
}

uint32_t tickPixels(uint32_t& phase, uint32_t dpi) {
    if (dpi == 0) dpi = kBaseDpi;
    uint32_t sum = phase % kBaseDpi + dpi;  // below 2^32 for any dpi a monitor has
    phase = sum % kBaseDpi;
    return sum / kBaseDpi;
}

bool countRateTick(uint32_t& tickCount, uint32_t& rateWindowStart, uint32_t now, uint32_t& shown) {
    // Unsigned subtraction keeps the elapsed time right when now wraps past zero.
    if (now - rateWindowStart < kRateWindowMs) {
        tickCount += 1;
        return false;
    }
    shown = tickCount / 2 + tickCount % 2;
    rateWindowStart = now;
    tickCount = 0;
    return true;
}

bool stepSpeed(uint32_t trackbarPosition, int direction, uint32_t scrollMode, uint32_t& speed) {
    speed = clampSpeed(trackbarPosition, scrollMode);
    if (direction > 0) {
        if (speed >= speedMaximum(scrollMode)) return false;
        speed += 1;
    } else {
        if (speed <= kSpeedMinimum) return false;
        speed -= 1;
    }
    return true;
}

// The result of stepSpeed can be ignored: at the end of the range it has already stored the
// clamped position.
uint32_t speedAfterThumbTrack(uint32_t oldSpeed, uint32_t position, uint32_t scrollMode) {
    uint32_t speed = position;
    if (position > oldSpeed)
        stepSpeed(position, +1, scrollMode, speed);
    else if (position < oldSpeed)
        stepSpeed(position, -1, scrollMode, speed);
    return speed;
}

AutoscrollCommandAction autoscrollCommandAction(uint32_t clientHeight, uint32_t lineHeight,
                                                uint32_t visibleLines, uint32_t lineCount) {
    // Halving rounds down, so with lines of 20 a height of 41 still warns and 42 does not.
    if (clientHeight / 2 <= lineHeight) return kAutoscrollWarnLowWindow;
    if (visibleLines >= lineCount) return kAutoscrollNothing;
    return kAutoscrollToggle;
}
