#!/usr/bin/env python3
"""Writes view/text_folding.inc: the tables the text search folds letter case and tells word characters
by, from Python's own Unicode data (str.casefold is the full case folding of Unicode's CaseFolding.txt,
statuses C and F; unicodedata gives the general categories). Standard library only; run from the top
of the tree (or pass the output file), and commit the result.

- Folding of the basic plane: kFoldPageIndex[high byte] names a page of kFoldPages (0 is the page of
  characters that fold to themselves, left out). A page's entry is the folded character, or, where a
  character folds to more than one, 0xD800 + k for entry k of kFoldLong (surrogates never fold, so the
  range is free).
- kFoldLong: the characters that fold to two or three, zero-padded.
- kFoldWide: the characters beyond the basic plane that fold (each to one), as (character, folded),
  in ascending order.
- kWordRanges: the basic plane's word characters (letters, marks, digits and other numbers, connector
  punctuation) as inclusive ranges in ascending order."""
import sys
import unicodedata


def fold(cp):
    return [ord(c) for c in chr(cp).casefold()]


def is_word(cp):
    category = unicodedata.category(chr(cp))
    return category[0] in "LMN" or category == "Pc"


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "view/text_folding.inc"
    pages = {}
    long_folds = []
    wide = []
    for cp in range(0x110000):
        if 0xD800 <= cp < 0xE000:
            continue
        folded = fold(cp)
        if folded == [cp]:
            continue
        if cp > 0xFFFF:
            assert len(folded) == 1
            wide.append((cp, folded[0]))
            continue
        assert all(c <= 0xFFFF and not 0xD800 <= c < 0xE000 for c in folded) and len(folded) <= 3
        page = pages.setdefault(cp >> 8, list(range((cp >> 8) << 8, ((cp >> 8) + 1) << 8)))
        if len(folded) == 1:
            page[cp & 0xFF] = folded[0]
        else:
            page[cp & 0xFF] = 0xD800 + len(long_folds)
            long_folds.append(folded + [0] * (3 - len(folded)))
    ranges = []
    start = None
    for cp in range(0x10001):
        word = cp <= 0xFFFF and not 0xD800 <= cp < 0xE000 and is_word(cp)
        if word and start is None:
            start = cp
        elif not word and start is not None:
            ranges.append((start, cp - 1))
            start = None

    order = sorted(pages)
    out = [
        "// Written by tools/make_text_folding.py from Unicode %s; do not edit." % unicodedata.unidata_version,
        "// clang-format off",
        "static const uint8_t kFoldPageIndex[256] = {",
    ]
    index = [0] * 256
    for n, high in enumerate(order):
        index[high] = n + 1
    for row in range(0, 256, 16):
        out.append("    " + " ".join("%d," % v for v in index[row:row + 16]))
    out.append("};")
    out.append("static const uint16_t kFoldPages[%d][256] = {" % (len(order) + 1))
    out.append("    {},  // characters that fold to themselves: never looked up")
    for high in order:
        out.append("    {  // %02X00" % high)
        page = pages[high]
        for row in range(0, 256, 8):
            out.append("        " + " ".join("0x%04X," % v for v in page[row:row + 8]))
        out.append("    },")
    out.append("};")
    out.append("static const uint16_t kFoldLong[%d][3] = {" % len(long_folds))
    for f in long_folds:
        out.append("    {0x%04X, 0x%04X, 0x%04X}," % tuple(f))
    out.append("};")
    out.append("static const uint32_t kFoldWide[%d][2] = {" % len(wide))
    for cp, f in wide:
        out.append("    {0x%05X, 0x%05X}," % (cp, f))
    out.append("};")
    out.append("static const uint16_t kWordRanges[%d][2] = {" % len(ranges))
    for a, b in ranges:
        out.append("    {0x%04X, 0x%04X}," % (a, b))
    out.append("};")
    out.append("// clang-format on")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
