#!/usr/bin/env python3
"""Writes the hyphenation patterns into a C++ source: each pattern file of Debian's hyphen-* packages,
compressed with zlib, as one byte array, in the order of HyphenLanguage (view/hyphenation.h) after its
first entry, the language without patterns. Run by the build (cmake/hyphen.cmake):

    make_patterns.py OUTPUT.cpp [--tex-form] RU.dic [--tex-form] UK.dic EN.dic DE.dic FR.dic

--tex-form marks the next file as TeX's patterns as they stand (optionally followed by a \\hyphenation
block of exceptions), not in the form libhyphen reads. libhyphen's matcher takes, at each letter, the
digits of the longest pattern ending there only, so it needs every pattern to carry the digits of the
patterns embedded in it, and every prefix of a pattern that ends in an embedded pattern to be a pattern
of its own; TeX takes the highest digit of every pattern that matches. Such a file is written in
libhyphen's form: the same points as TeX gives, its exceptions as patterns of whole words.
"""
import os
import sys
import zlib

# libhyphen's keywords, which a file in TeX's form does not have.
KEYWORDS = (b"LEFTHYPHENMIN", b"RIGHTHYPHENMIN", b"COMPOUNDLEFTHYPHENMIN", b"COMPOUNDRIGHTHYPHENMIN",
            b"NOHYPHEN", b"NEXTLEVEL")
# An exception's digits: odd where the word breaks, even where it does not, both above any pattern's.
EXCEPTION_BREAK, EXCEPTION_KEEP = 9, 8


def parse_pattern(token):
    """The letters of a pattern (bytes) and its digits, one more than the letters."""
    letters = bytearray()
    digits = [0]
    for b in token:
        if 48 <= b <= 57:
            digits[-1] = b - 48
        else:
            letters.append(b)
            digits.append(0)
    return bytes(letters), digits


def exception_pattern(word):
    """The pattern of a whole word from an exception such as "ta-ble": a break at each hyphen only."""
    parts = word.split(b"-")
    letters = b"".join(parts)
    digits = [0] * (len(letters) + 3)  # around the dots as well
    at = 1
    for i, part in enumerate(parts):
        at += len(part)
        for k in range(at - len(part) + 1, at):
            digits[k] = EXCEPTION_KEEP
        if i + 1 < len(parts):
            digits[at] = EXCEPTION_BREAK
    return b"." + letters + b".", digits


def spell(letters, digits, utf8):
    """The pattern's text; in UTF-8 no digit stands inside a character."""
    out = bytearray()
    for i, b in enumerate(letters):
        if digits[i] and not (utf8 and 0x80 <= b < 0xC0):
            out += str(digits[i]).encode()
        out.append(b)
    if digits[len(letters)]:
        out += str(digits[len(letters)]).encode()
    return bytes(out)


def libhyphen_form(raw):
    """A file of TeX's patterns written as libhyphen reads them (see the module's comment)."""
    lines = raw.split(b"\n")
    charset, body = lines[0].strip(), lines[1:]
    utf8 = charset == b"UTF-8"
    patterns = {}
    exceptions = False
    for line in body:
        line = line.split(b"%")[0].strip()
        if not line:
            continue
        if line.startswith(KEYWORDS):
            sys.exit("make_patterns.py: a file in TeX's form has libhyphen's keyword %r" % line)
        if line.startswith(b"\\hyphenation{"):
            exceptions = True
            line = line[len(b"\\hyphenation{"):]
        for token in line.split():
            if token == b"}":
                exceptions = False
                continue
            if b"/" in token or b"\\" in token or b"{" in token:
                sys.exit("make_patterns.py: %r is not a plain pattern" % token)
            letters, digits = exception_pattern(token) if exceptions else parse_pattern(token)
            old = patterns.get(letters)
            patterns[letters] = digits if old is None else [max(a, b) for a, b in zip(old, digits)]
    # Every prefix of a pattern is a state of libhyphen's matcher: the ones that end in patterns carry
    # the highest digits of all of them.
    states = set()
    for letters in patterns:
        for end in range(1, len(letters) + 1):
            states.add(letters[:end])
    merged = []
    for state in states:
        digits = [0] * (len(state) + 1)
        found = False
        for start in range(len(state)):
            embedded = patterns.get(state[start:])
            if embedded is None:
                continue
            found = True
            for i, d in enumerate(embedded):
                digits[start + i] = max(digits[start + i], d)
        if found and any(digits):
            merged.append(spell(state, digits, utf8))
    return charset + b"\n" + b"\n".join(sorted(merged)) + b"\n"


def array(name, data):
    lines = []
    for start in range(0, len(data), 24):
        lines.append("    " + ",".join(str(b) for b in data[start:start + 24]) + ",")
    return "const uint8_t %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def main():
    output, arguments = sys.argv[1], sys.argv[2:]
    files = []
    tex_form = False
    for argument in arguments:
        if argument == "--tex-form":
            tex_form = True
            continue
        files.append((argument, tex_form))
        tex_form = False
    parts = ["// Written by tools/make_patterns.py from Debian's hyphen-* packages at build time.",
             '#include "view/hyphen_patterns.h"', "", "namespace {"]
    rows = ["    {nullptr, 0, 0},"]
    for index, (path, tex) in enumerate(files):
        with open(path, "rb") as f:
            raw = f.read()
        if tex:
            raw = libhyphen_form(raw)
        packed = zlib.compress(raw, 9)
        parts.append("// %s%s" % (os.path.basename(os.path.realpath(path)),
                                  ", written in libhyphen's form" if tex else ""))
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
