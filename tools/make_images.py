#!/usr/bin/env python3
"""Draws the toolbar panel's button images and the about box's link cursor into res/images/.

Buttons 101 to 106 get a raised and a pressed 24x24 image, the autoscroll button a raised (off) and
a sunk (on) 50x24 image. They are 4-bit bitmaps whose face and bevel use the three greys that the
system maps to the current 3-D colours when the panel loads them. The cursor is a 32x32 pointing
hand. Standard library only; run from the top of the tree (or pass the output folder)."""
import os
import struct
import sys

# Palette indices. The greys 128, 192 and 223 are the ones mapped to the 3-D shadow, face and light.
BLACK, SHADOW, FACE, LIGHT, WHITE, YELLOW, BROWN, RED, GREEN, BLUE, NAVY, DARKGREEN, PALEYELLOW = range(13)
PALETTE = [
    (0, 0, 0), (128, 128, 128), (192, 192, 192), (223, 223, 223), (255, 255, 255),
    (255, 204, 0), (150, 100, 0), (220, 40, 40), (40, 170, 60), (40, 80, 220),
    (0, 0, 128), (0, 110, 0), (255, 236, 140), (0, 0, 0), (0, 0, 0), (0, 0, 0),
]


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[FACE] * width for _ in range(height)]
        self.dx = self.dy = 0  # shift of the picture (a pressed button moves it down right)

    def put(self, x, y, colour):
        x, y = x + self.dx, y + self.dy
        if 2 <= x < self.width - 2 and 2 <= y < self.height - 2:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def box(self, x0, y0, x1, y1, fill, edge=BLACK):
        self.rect(x0, y0, x1, y1, edge)
        self.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

    def glyph(self, x, y, rows, colour):
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == '#':
                    self.put(x + i, y + j, colour)

    def bevel(self, pressed):
        w, h = self.width, self.height
        outer_tl, inner_tl, inner_br, outer_br = (
            (BLACK, SHADOW, LIGHT, WHITE) if pressed else (WHITE, LIGHT, SHADOW, BLACK))
        for x in range(w):
            self.px[0][x], self.px[h - 1][x] = outer_tl, outer_br
        for y in range(h):
            self.px[y][0], self.px[y][w - 1] = outer_tl, outer_br
        for x in range(1, w - 1):
            self.px[1][x], self.px[h - 2][x] = inner_tl, inner_br
        for y in range(1, h - 1):
            self.px[y][1], self.px[y][w - 2] = inner_tl, inner_br
        self.px[h - 1][0] = self.px[0][w - 1] = outer_br if not pressed else outer_tl


LETTERS = {
    'A': ["..###..", ".##.##.", "##...##", "##...##", "##...##", "#######", "#######", "##...##", "##...##",
          "##...##", "##...##"],
    'U': ["##...##"] * 9 + [".#####.", "..###.."],
    'T': ["#######", "#######"] + ["..###.."] * 9,
    'O': ["..###..", ".#####."] + ["##...##"] * 7 + [".#####.", "..###.."],
}
SMALL_A = [".###.", "....#", ".####", "#...#", "#..##", ".##.#"]


def folder(c):
    # The back of the folder with its tab, and the front flap tilted open.
    c.box(3, 6, 9, 8, YELLOW, BROWN)
    c.box(3, 8, 17, 19, YELLOW, BROWN)
    for i, y in enumerate(range(11, 20)):
        left = 8 - (i * 5) // 8
        right = 21 - (i * 4) // 8
        for x in range(left, right + 1):
            edge = y in (11, 19) or x in (left, right)
            c.put(x, y, BROWN if edge else PALEYELLOW)


def letters(c):
    c.glyph(3, 6, LETTERS['A'], NAVY)
    c.glyph(13, 11, SMALL_A, NAVY)
    c.rect(3, 19, 19, 19, NAVY)


def squares(c):
    c.box(3, 3, 12, 12, RED)
    c.box(8, 7, 17, 16, GREEN)
    c.box(12, 11, 20, 20, BLUE)


def minus(c):
    c.rect(5, 11, 18, 13, NAVY)


def plus(c):
    c.rect(5, 11, 18, 13, NAVY)
    c.rect(10, 6, 13, 18, NAVY)


def options(c):
    for top, ticked in ((4, True), (13, False)):
        c.box(3, top, 9, top + 6, WHITE)
        if ticked:
            for x, y in ((4, top + 3), (5, top + 4), (6, top + 3), (7, top + 2), (8, top + 1)):
                c.put(x, y, DARKGREEN)
                c.put(x, y + 1, DARKGREEN)
        c.rect(12, top + 2, 20, top + 2, NAVY)
        c.rect(12, top + 4, 18, top + 4, SHADOW)


def auto(c, on):
    x = 7
    for letter in "AUTO":
        if not on:
            c.glyph(x + 1, 7, LETTERS[letter], WHITE)  # an engraved shine under raised letters
        c.glyph(x, 6, LETTERS[letter], RED if on else NAVY)
        x += 10


def button(draw, pressed, width=24):
    c = Canvas(width, 24)
    c.bevel(pressed)
    if pressed:
        c.dx = c.dy = 1
    draw(c)
    return c.px


def bmp(px):
    height, width = len(px), len(px[0])
    stride = ((width * 4 + 31) // 32) * 4
    rows = b''
    for row in reversed(px):
        line = bytearray(stride)
        for x, colour in enumerate(row):
            line[x // 2] |= colour << (0 if x % 2 else 4)
        rows += bytes(line)
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(rows), 0, 0, offset)
    return header + info + palette + rows


# The pointing hand: B outline, W fill, anything else transparent. The hot spot is the finger tip.
HAND = [
    ".....BB..........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWBBB.......",
    "....BWWBWWBBB....",
    "....BWWBWWBWWBB..",
    ".BB.BWWBWWBWWBWB.",
    "BWWBBWWWWWWWWBWWB",
    "BWWWBWWWWWWWWWWWB",
    ".BWWBWWWWWWWWWWWB",
    "..BWWWWWWWWWWWWWB",
    "..BWWWWWWWWWWWWWB",
    "...BWWWWWWWWWWWWB",
    "...BWWWWWWWWWWWB.",
    "....BWWWWWWWWWWB.",
    "....BWWWWWWWWWWB.",
    ".....BWWWWWWWWB..",
    ".....BWWWWWWWWB..",
    ".....BBBBBBBBBB..",
]
HAND_LEFT, HAND_TOP = 6, 1
HOT_SPOT = (HAND_LEFT + 5, HAND_TOP + 0)


def cursor():
    size = 32
    xor_rows, and_rows = [], []
    for y in range(size):
        xor_bits, and_bits = 0, 0
        for x in range(size):
            i, j = x - HAND_LEFT, y - HAND_TOP
            c = HAND[j][i] if 0 <= j < len(HAND) and 0 <= i < len(HAND[j]) else '.'
            bit = 1 << (31 - x)
            if c == 'W':
                xor_bits |= bit
            elif c != 'B':
                and_bits |= bit
        xor_rows.append(struct.pack('>I', xor_bits))
        and_rows.append(struct.pack('>I', and_bits))
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + b''.join(reversed(xor_rows)) + b''.join(reversed(and_rows))
    header = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    return header + entry + image


IMAGES = [
    ('open', folder), ('font', letters), ('colours', squares), ('slower', minus), ('faster', plus),
    ('options', options),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join('res', 'images')
    os.makedirs(out, exist_ok=True)
    files = {}
    for name, draw in IMAGES:
        files[name + '.bmp'] = bmp(button(draw, False))
        files[name + '_pressed.bmp'] = bmp(button(draw, True))
    files['auto_off.bmp'] = bmp(button(lambda c: auto(c, False), False, 50))
    files['auto_on.bmp'] = bmp(button(lambda c: auto(c, True), True, 50))
    files['hand.cur'] = cursor()
    for name, data in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
