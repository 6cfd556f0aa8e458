#!/usr/bin/env python3
"""The text of a DOCX, ODT or Markdown file as a reader sees it, made independently of the program:
python's zipfile and ElementTree over the document's XML, cmark's XML tree for Markdown. Prints one
line per paragraph, line break or table row (white space collapsed), then a line "#" and one line
per heading: its level, a tab, its title.

    office_reference.py FILE
"""
import html
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
MC = "{http://schemas.openxmlformats.org/markup-compatibility/2006}"
TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
CM = "{http://commonmark.org/xml/1.0}"


def squeeze(text):
    # Only the white space of XML and Markdown: a no-break space is a character of the text.
    return re.sub(r"[ \t\r\n]+", " ", text).strip(" ")


class Lines:
    def __init__(self):
        self.lines = []
        self.current = []
        self.headings = []

    def put(self, text):
        self.current.append(text)

    def end(self, level=0):
        line = squeeze("".join(self.current))
        self.current = []
        if line:
            self.lines.append(line)
            if level:
                self.headings.append((level, line))


# DOCX ------------------------------------------------------------------------------------------


def docx_styles(z):
    levels = {}
    if "word/styles.xml" not in z.namelist():
        return levels
    for style in ET.fromstring(z.read("word/styles.xml")).iter(W + "style"):
        sid = style.get(W + "styleId")
        name = style.find(W + "name")
        level = 0
        m = re.fullmatch(r"heading ?([1-9])", (name.get(W + "val") if name is not None else "").lower())
        if m:
            level = int(m.group(1))
        outline = style.find(W + "pPr/" + W + "outlineLvl")
        if outline is not None:
            level = int(outline.get(W + "val")) + 1
        if sid and 0 < level <= 3:
            levels[sid] = level
    return levels


class Docx:
    def __init__(self, z):
        self.styles = docx_styles(z)
        self.out = Lines()
        self.notes = {"footnote": [], "endnote": []}
        self.fields = []  # True while a field is in its code

    def level(self, p):
        level = 0
        style = p.find(W + "pPr/" + W + "pStyle")
        if style is not None:
            sid = style.get(W + "val")
            m = re.fullmatch(r"heading([1-9])", sid.lower())
            level = self.styles.get(sid, int(m.group(1)) if m and int(m.group(1)) <= 3 else 0)
        outline = p.find(W + "pPr/" + W + "outlineLvl")
        if outline is not None:
            value = int(outline.get(W + "val"))
            level = value + 1 if value < 3 else 0
        return level

    def inline(self, e, in_row):
        for c in e:
            tag = c.tag
            if tag in (MC + "Fallback", W + "del", W + "moveFrom", W + "pPr", W + "rPr", W + "sdtPr"):
                continue
            if tag == W + "fldChar":
                kind = c.get(W + "fldCharType")
                if kind == "begin":
                    self.fields.append(True)
                elif kind == "separate" and self.fields:
                    self.fields[-1] = False
                elif kind == "end" and self.fields:
                    self.fields.pop()
                continue
            if any(self.fields):
                continue
            if tag == W + "t":
                self.out.put(c.text or "")
            elif tag in (W + "tab", W + "ptab"):
                self.out.put(" ")
            elif tag in (W + "br", W + "cr"):
                if in_row:
                    self.out.put(" ")
                else:
                    self.out.end(self.pending_level)
            elif tag == W + "noBreakHyphen":
                self.out.put("-")
            elif tag == W + "sym":
                code = int(c.get(W + "char"), 16)
                if not 0xF000 <= code <= 0xF0FF:
                    self.out.put(chr(code))
            elif tag in (W + "footnoteReference", W + "endnoteReference"):
                kind = "footnote" if tag == W + "footnoteReference" else "endnote"
                if self.notes is not None:
                    self.notes[kind].append(c.get(W + "id"))
                    self.out.put("[%s]" % note_number(kind, len(self.notes[kind])))
            elif tag == W + "p":
                self.paragraph(c, in_row)
            elif tag == W + "tbl":
                if in_row:
                    self.inline(c, True)  # a table in a cell is read with its cell
                else:
                    self.table(c)
            else:
                self.inline(c, in_row)

    def paragraph(self, p, in_row):
        self.pending_level = 0 if in_row else self.level(p)
        self.inline(p, in_row)
        if in_row:
            self.out.put(" ")
        else:
            self.out.end(self.pending_level)
        self.pending_level = 0

    def table(self, t):
        for row in t.findall(W + "tr"):
            for cell in row.findall(W + "tc"):
                self.inline(cell, True)
                self.out.put(" ")
            self.out.end()

    def blocks(self, e):
        self.pending_level = 0
        self.inline(e, False)
        self.out.end()


def note_number(kind, n):
    """A footnote's number as Word shows it by default, in digits; an endnote's in lower-case Roman."""
    if kind == "footnote":
        return str(n)
    roman = ""
    for value, letters in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"),
                           (50, "l"), (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")):
        while n >= value:
            roman += letters
            n -= value
    return roman


def docx(path):
    z = zipfile.ZipFile(path)
    d = Docx(z)
    body = ET.fromstring(z.read("word/document.xml")).find(W + "body")
    d.blocks(body)
    notes, d.notes = d.notes, None
    for kind in ("footnote", "endnote"):
        part = "word/%ss.xml" % kind
        if not notes[kind] or part not in z.namelist():
            continue
        found = {n.get(W + "id"): n for n in ET.fromstring(z.read(part)).iter(W + kind)}
        for k, nid in enumerate(notes[kind], 1):
            if nid in found:
                d.out.put("[%s] " % note_number(kind, k))
                d.blocks(found[nid])
    return d.out


# ODT -------------------------------------------------------------------------------------------


class Odt:
    SKIPPED = (OFFICE + "annotation", TEXT + "tracked-changes", TEXT + "note-citation",
               "{urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0}desc",
               "{urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0}title", TEXT + "sequence-decls",
               OFFICE + "forms")

    def __init__(self):
        self.out = Lines()
        self.notes = []
        self.deferring = True

    def text(self, e, in_row):
        """The contents of a paragraph, its tail text included by the caller."""
        if e.text:
            self.out.put(e.text)
        for c in e:
            if c.tag in self.SKIPPED:
                pass
            elif c.tag == TEXT + "note-body":
                if self.deferring:
                    self.notes.append(c)
            elif c.tag == TEXT + "note":
                if self.deferring:
                    self.out.put("[%d]" % (len(self.notes) + 1))
                self.text(c, in_row)
            elif c.tag == TEXT + "s":
                self.out.put(" " * int(c.get(TEXT + "c", "1")))
            elif c.tag == TEXT + "tab":
                self.out.put(" ")
            elif c.tag == TEXT + "line-break":
                if in_row:
                    self.out.put(" ")
                else:
                    self.out.end(self.level)
            elif c.tag in (TEXT + "p", TEXT + "h"):
                self.paragraph(c, in_row)
            else:
                self.text(c, in_row)
            if c.tail:
                self.out.put(c.tail)

    def paragraph(self, p, in_row):
        if in_row:
            self.text(p, True)
            self.out.put(" ")
            return
        self.level = 0
        if p.tag == TEXT + "h":
            self.level = min(max(int(p.get(TEXT + "outline-level", "1")), 1), 10)
        self.text(p, False)
        self.out.end(self.level)
        self.level = 0

    def blocks(self, e, in_row=False):
        for c in e:
            if c.tag in self.SKIPPED or c.tag == TEXT + "note-body":
                continue
            if c.tag in (TEXT + "p", TEXT + "h"):
                self.paragraph(c, in_row)
            elif c.tag == TABLE + "table-row" and not in_row:
                for cell in c:
                    self.blocks(cell, True)
                    self.out.put(" ")
                self.out.end()
            else:
                self.blocks(c, in_row)


def odt(path):
    z = zipfile.ZipFile(path)
    o = Odt()
    o.level = 0
    o.blocks(ET.fromstring(z.read("content.xml")))
    o.out.end()
    o.deferring = False
    for k, body in enumerate(o.notes, 1):
        o.out.put("[%d] " % k)
        o.blocks(body)
        o.out.end()
    return o.out


# Markdown --------------------------------------------------------------------------------------


def markdown(path):
    tree = ET.fromstring(subprocess.run(["cmark", "--to", "xml", path], check=True,
                                        capture_output=True).stdout)
    out = Lines()

    def inlines(e, level):
        for c in e:
            tag = c.tag[len(CM):]
            if tag in ("text", "code"):
                out.put(c.text or "")
            elif tag == "softbreak":
                out.put(" ")
            elif tag == "linebreak":
                out.end(level)
            elif tag == "html_inline":
                pass
            else:
                inlines(c, level)

    def blocks(e):
        for c in e:
            tag = c.tag[len(CM):]
            if tag in ("paragraph", "heading"):
                level = int(c.get("level")) if tag == "heading" else 0
                inlines(c, level)
                out.end(level)
            elif tag == "code_block":
                for line in (c.text or "").split("\n"):
                    out.put(line)
                    out.end()
            elif tag == "html_block":
                raw = re.sub(r"<!--.*?-->|<[^>]*>", " ", c.text or "", flags=re.S)
                out.put(html.unescape(raw))
                out.end()
            elif tag == "thematic_break":
                pass
            else:
                blocks(c)

    blocks(tree)
    return out


def main():
    path = sys.argv[1]
    lower = path.lower()
    out = markdown(path) if lower.endswith((".md", ".markdown")) else docx(path) if lower.endswith(
        ".docx") else odt(path)
    for line in out.lines:
        print(line)
    print("#")
    for level, title in out.headings:
        print("%d\t%s" % (level, title))


if __name__ == "__main__":
    main()
