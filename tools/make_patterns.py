#!/usr/bin/env python3
"""Writes the hyphenation patterns into a C++ source: each pattern file of Debian's hyphen-* packages,
compressed with zlib, as one byte array, in the order of HyphenLanguage (view/hyphenation.h) after its
first entry, the language without patterns. Run by the build (cmake/hyphen.cmake):

    make_patterns.py OUTPUT.cpp RU.dic UK.dic EN.dic DE.dic FR.dic
"""
import os
import sys
import zlib


def array(name, data):
    lines = []
    for start in range(0, len(data), 24):
        lines.append("    " + ",".join(str(b) for b in data[start:start + 24]) + ",")
    return "const uint8_t %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def main():
    output, files = sys.argv[1], sys.argv[2:]
    parts = ["// Written by tools/make_patterns.py from Debian's hyphen-* packages at build time.",
             '#include "view/hyphen_patterns.h"', "", "namespace {"]
    rows = ["    {nullptr, 0, 0},"]
    for index, path in enumerate(files):
        with open(path, "rb") as f:
            raw = f.read()
        packed = zlib.compress(raw, 9)
        parts.append("// %s" % os.path.basename(os.path.realpath(path)))
        parts.append(array("kPatterns%d" % index, packed))
        rows.append("    {kPatterns%d, %d, %d}," % (index, len(packed), len(raw)))
    parts.append("}  // namespace")
    parts.append("")
    parts.append("const HyphenPatterns kHyphenPatterns[] = {")
    parts.extend(rows)
    parts.append("};")
    parts.append("const uint32_t kHyphenPatternCount = %d;" % len(rows))
    os.makedirs(os.path.dirname(output), exist_ok=True)
    temporary = output + ".part"
    with open(temporary, "w", encoding="ascii") as f:
        f.write("\n".join(parts) + "\n")
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
