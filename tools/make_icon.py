#!/usr/bin/env python3
"""Draws the program's icon (res/tevrano.ico): a white page with justified grey lines of text and a
blue arrow pointing up, the direction the text runs. 32x32 and 16x16, 32-bit colour with alpha."""
import struct
import sys


def page(size):
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    m = size // 8
    for y in range(m // 2, size - m // 2):
        for x in range(m, size - m):
            edge = x in (m, size - m - 1) or y in (m // 2, size - m // 2 - 1)
            px[y][x] = (40, 40, 40, 255) if edge else (255, 255, 255, 255)
    step = max(2, size // 8)
    for y in range(m + step // 2 + 1, size - m - 1, step):
        for x in range(m + 2, size - m - 2 - size // 4):
            px[y][x] = (90, 90, 90, 255)
    # The arrow at the right edge.
    ax = size - m - 2 - size // 8
    for y in range(m + 2, size - m - 2):
        px[y][ax] = (30, 80, 200, 255)
    for d in range(1, size // 8 + 1):
        for x in (ax - d, ax + d):
            if 0 <= x < size:
                px[m + 2 + d][x] = (30, 80, 200, 255)
    return px


def dib(px):
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b''.join(bytes(c for p in px[y] for c in (p[2], p[1], p[0], p[3])) for y in reversed(range(size)))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    return header + rows + mask


def icon(sizes):
    images = [dib(page(s)) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    return out + b''.join(images)


if __name__ == '__main__':
    with open(sys.argv[1] if len(sys.argv) > 1 else 'res/tevrano.ico', 'wb') as f:
        f.write(icon([32, 16]))
