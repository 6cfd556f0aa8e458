// A line of the text on screen as the painter draws it: its units without the paragraph end and the
// trailing spaces, each with its advance, justified to the view's width (less a hyphen's where the
// breaker ended the line inside a word). The painter and the search's match mark place their pixels
// by it. The caller owns the advances block (LineAdvances), grown here and released with
// releaseLineAdvances. User-interface thread.
#pragma once

#include <cstdint>

struct LineAdvances {
    int32_t* advances = nullptr;  // one entry per unit of the line justified last
    uint32_t capacity = 0;        // entries in advances
};

struct JustifiedLine {
    const char16_t* units;
    uint32_t length;   // the units drawn; their advances are scratch.advances[0 .. length)
    bool showsHyphen;  // its last unit, a soft hyphen, is drawn as a hyphen
    bool addsHyphen;   // a hyphen is drawn after its last unit
};

// The line start .. end of the display text (end: the next line's start, or the text's end for the
// text's last line, lastLine). A line that ends its paragraph or the text keeps its natural widths.
JustifiedLine justifyShownLine(LineAdvances& scratch, uint32_t start, uint32_t end, bool lastLine);
// The same line justified to `width` pixels of the view font (the second view's lines).
JustifiedLine justifyLineTo(LineAdvances& scratch, uint32_t start, uint32_t end, bool lastLine,
                            int32_t width);

void releaseLineAdvances(LineAdvances& scratch);
