#!/usr/bin/env python3
"""Writes import/rtf_codepages.cpp: the upper halves (bytes 80-FF) of the single-byte code pages the
RTF reader converts to Windows-1251 (and from which the display conversion of code page 866 and KOI8-R
documents is built), as UTF-16 units, from Python's own codecs. A byte a code page
leaves unassigned becomes FFFD, which the conversion to Windows-1251 turns into '?'. The lower halves
are ASCII in all of them. Standard library only; run from the top of the tree (or pass the output
file), and commit the result."""
import sys

# (code page, Python codec): the Windows code pages of the RTF character sets, the DOS code pages of
# \pc, \pca and the OEM set, and those a \cpg may name besides.
CODE_PAGES = [
    (437, "cp437"), (850, "cp850"), (852, "cp852"), (866, "cp866"), (874, "cp874"),
    (1250, "cp1250"), (1252, "cp1252"), (1253, "cp1253"), (1254, "cp1254"), (1255, "cp1255"),
    (1256, "cp1256"), (1257, "cp1257"), (1258, "cp1258"), (10000, "mac_roman"), (10007, "mac_cyrillic"),
    (20866, "koi8_r"), (21866, "koi8_u"),
]


def units(codec):
    out = []
    for b in range(0x80, 0x100):
        try:
            text = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            text = "\ufffd"
        assert len(text) == 1 and ord(text) <= 0xFFFF
        out.append(ord(text))
    return out


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "import/rtf_codepages.cpp"
    lines = [
        "// Written by tools/make_codepages.py; do not edit.",
        "// clang-format off",
        '#include "import/rtf_codepages.h"',
        "",
        "const SingleByteCodePage kSingleByteCodePages[kSingleByteCodePageCount] = {",
    ]
    for number, codec in CODE_PAGES:
        u = units(codec)
        lines.append("    {%d, {" % number)
        for row in range(0, 128, 8):
            lines.append("        " + ", ".join("0x%04X" % x for x in u[row:row + 8]) + ",")
        lines.append("    }},")
    lines.append("};")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("kSingleByteCodePageCount =", len(CODE_PAGES))


if __name__ == "__main__":
    main()
