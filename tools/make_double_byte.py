#!/usr/bin/env python3
"""Writes the tables of the double-byte code pages the RTF reader converts from (Japanese 932, Chinese
936 and 950, Korean 949 and 1361) from Python's own codecs: for each code page, the character of every
lead byte 81-FE followed by a trail byte 40-FE, as UTF-16 units, 0 where the pair is no character.
Run by the build (the output goes into the build tree); standard library only.
    make_double_byte.py OUTPUT.cpp"""
import sys

# (code page, Python codec), in the order of import/rtf_double_byte.h's kDoubleBytePages.
CODE_PAGES = [(932, "cp932"), (936, "gbk"), (949, "cp949"), (950, "cp950"), (1361, "johab")]
LEADS = range(0x81, 0xFF)
TRAILS = range(0x40, 0xFF)


def units(codec):
    out = []
    for lead in LEADS:
        for trail in TRAILS:
            try:
                text = bytes([lead, trail]).decode(codec)
            except UnicodeDecodeError:
                text = ""
            out.append(ord(text) if len(text) == 1 and ord(text) <= 0xFFFF else 0)
    return out


def main():
    lines = [
        "// Written by tools/make_double_byte.py at build time; do not edit.",
        "// clang-format off",
        '#include "import/rtf_double_byte.h"',
        "",
        "const DoubleBytePage kDoubleBytePages[kDoubleBytePageCount] = {",
    ]
    for number, codec in CODE_PAGES:
        lines.append("    {%d, {" % number)
        u = units(codec)
        for i in range(0, len(u), 16):
            lines.append("        " + ",".join("0x%X" % x for x in u[i:i + 16]) + ",")
        lines.append("    }},")
    lines.append("};")
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
