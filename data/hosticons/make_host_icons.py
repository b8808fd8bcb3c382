#!/usr/bin/env python3
"""Draws the program's own set of host icons: one 32x32 icon file ("<NAME>.ICO") for each
name of the host's icon table (the names of kHostIconNames in the source file given first),
into the folder given second.

Each icon is a rounded tile in a colour of its name, with a glyph that says what the name
says where a simple shape can (arrows, check mark, cross, plus, minus, star, media buttons,
coloured balls and squares), else the name's first letters. Numbered variants (NAME_1, ...)
turn the tile's colour. Only the standard library is used: the pictures are computed here and
written as 32-bit icon files (a BMP image with its alpha and an AND mask)."""
import colorsys
import functools
import math
import os
import re
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4  # per pixel side, for smooth edges

# A 5x7 font of the letters and digits the names start with.
FONT = {
    'A': "01110100011000111111100011000110001", 'B': "11110100011000111110100011000111110",
    'C': "01110100011000010000100001000101110", 'D': "11110100011000110001100011000111110",
    'E': "11111100001000011110100001000011111", 'F': "11111100001000011110100001000010000",
    'G': "01110100011000010111100011000101111", 'H': "10001100011000111111100011000110001",
    'I': "01110001000010000100001000010001110", 'J': "00111000100001000010000101001001100",
    'K': "10001100101010011000101001001010001", 'L': "10000100001000010000100001000011111",
    'M': "10001110111010110101100011000110001", 'N': "10001100011100110101100111000110001",
    'O': "01110100011000110001100011000101110", 'P': "11110100011000111110100001000010000",
    'Q': "01110100011000110001101011001001101", 'R': "11110100011000111110101001001010001",
    'S': "01111100001000001110000010000111110", 'T': "11111001000010000100001000010000100",
    'U': "10001100011000110001100011000101110", 'V': "10001100011000110001100010101000100",
    'W': "10001100011000110101101011010101010", 'X': "10001100010101000100010101000110001",
    'Y': "10001100010101000100001000010000100", 'Z': "11111000010001000100010001000011111",
    '0': "01110100011001110101110011000101110", '1': "00100011000010000100001000010001110",
    '2': "01110100010000100010001000100011111", '3': "11111000100010000010000011000101110",
    '?': "01110100010000100010001000000000100",
}

NAMED_COLOURS = {
    'BLUE': (40, 90, 220), 'GREEN': (40, 170, 60), 'RED': (210, 40, 40), 'YELLOW': (235, 200, 30),
}


def base_and_variant(name):
    head, _, tail = name.rpartition('_')
    if head and tail.isdigit():
        return head, int(tail)
    return name, 0


def tile_colour(name):
    base, variant = base_and_variant(name)
    h = (zlib.crc32(base.encode()) % 360) / 360.0
    h = (h + 0.17 * variant) % 1.0
    r, g, b = colorsys.hls_to_rgb(h, 0.42, 0.55)
    return int(r * 255), int(g * 255), int(b * 255)


# Shapes as functions of a point (x, y in 0..32) that say whether it is inside.
def rounded_tile(x, y):
    r, lo, hi = 6.0, 1.0, 31.0
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return lo <= x <= hi and lo <= y <= hi and (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def thick_line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (length * length)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def arrow(direction):
    right = [(7, 13), (17, 13), (17, 7), (26, 16), (17, 25), (17, 19), (7, 19)]
    turn = {'right': lambda p: p, 'left': lambda p: (32 - p[0], p[1]),
            'down': lambda p: (p[1], p[0]), 'up': lambda p: (p[1], 32 - p[0])}[direction]
    return polygon([turn(p) for p in right])


def star():
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 12 if i % 2 == 0 else 5
        pts.append((16 + r * math.cos(a), 17 + r * math.sin(a)))
    return polygon(pts)


def letters(text):
    cells = []
    text = text[:2]
    scale = 3 if len(text) == 1 else 2
    width = len(text) * 5 * scale + (len(text) - 1) * scale
    left, top = (32 - width) / 2, (32 - 7 * scale) / 2
    for n, ch in enumerate(text):
        bits = FONT.get(ch)
        if not bits:
            continue
        for row in range(7):
            for col in range(5):
                if bits[row * 5 + col] == '1':
                    x = left + n * 6 * scale + col * scale
                    y = top + row * scale
                    cells.append((x, y, x + scale, y + scale))
    return lambda x, y: any(a <= x < c and b <= y < d for a, b, c, d in cells)


def glyph(name):
    """The glyph and its colour (white unless the name gives one)."""
    base, _ = base_and_variant(name)
    white = (255, 255, 255)
    words = base.replace('BT_', '').split('_')
    for colour in NAMED_COLOURS:
        if base.startswith('BALL_' + colour):
            return circle(16, 16, 9), NAMED_COLOURS[colour]
        if base == 'SQUARE' + colour:
            return rect(8, 8, 24, 24), NAMED_COLOURS[colour]
    first = words[0]
    if first in ('NEXT', 'FORWARD', 'RIGHT', 'GO', 'NEXTRECORD', 'SKIPFORWARD', 'FF', 'FAST'):
        return arrow('right'), white
    if first in ('PREVIOUS', 'BACK', 'LEFT', 'PREVIOUSRECORD', 'REWIND', 'REV'):
        return arrow('left'), white
    if first in ('UP', 'UPLOAD', 'EXPORT'):
        return arrow('up'), white
    if first in ('DOWN', 'DOWNLOAD', 'DOWNLOADS', 'IMPORT'):
        return arrow('down'), white
    if first in ('FIRST', 'FIRSTRECORD', 'SKIP') and 'SW' not in words:
        return union(rect(7, 8, 10, 24), polygon([(25, 8), (12, 16), (25, 24)])), white
    if first in ('LAST', 'LASTRECORD') or words[-1] == 'SW':
        return union(rect(22, 8, 25, 24), polygon([(7, 8), (20, 16), (7, 24)])), white
    if first in ('YES', 'OK', 'APPLY', 'CHECKDOCUMENT'):
        return union(thick_line(8, 17, 14, 23, 4), thick_line(14, 23, 25, 9, 4)), white
    if first in ('NO', 'CANCEL', 'DELETE', 'DEL', 'DELETERECORD', 'TRASH'):
        return union(thick_line(9, 9, 23, 23, 4), thick_line(23, 9, 9, 23, 4)), white
    if first in ('ADD', 'NEW', 'ADDRECORD', 'ZOOMIN'):
        return union(rect(14, 7, 18, 25), rect(7, 14, 25, 18)), white
    if first in ('REMOVE', 'ZOOMOUT'):
        return rect(7, 14, 25, 18), white
    if first in ('STAR', 'FAVORITES', 'FAVORITS', 'BOOKMARK'):
        return star(), (255, 230, 90)
    if first == 'PLAY':
        return polygon([(10, 7), (25, 16), (10, 25)]), white
    if first == 'STOP':
        return rect(9, 9, 23, 23), white
    if first == 'PAUSE':
        return union(rect(9, 8, 14, 24), rect(18, 8, 23, 24)), white
    if first == 'REC':
        return circle(16, 16, 8), (230, 30, 30)
    if first == 'EJECT':
        return union(polygon([(7, 18), (16, 8), (25, 18)]), rect(7, 21, 25, 24)), white
    if first == 'HELP':
        return letters('?'), white
    initials = ''.join(w[0] for w in words if w)[:2] if len(words) > 1 else base[:1]
    return letters(initials), white


def tile_samples():
    """Per pixel, the sample points inside the tile: the same for every icon."""
    step = 1.0 / SAMPLES
    points = [(sx + 0.5) * step for sx in range(SAMPLES)]
    return [[[(px + dx, py + dy) for dy in points for dx in points if rounded_tile(px + dx, py + dy)]
             for px in range(SIZE)] for py in range(SIZE)]


TILE_SAMPLES = tile_samples()


@functools.lru_cache(maxsize=None)
def mark_cover(base):
    """Per pixel, how many of its tile's samples the glyph covers: numbered variants of a name
    share their glyph."""
    mark, _ = glyph(base)
    return [[sum(1 for x, y in samples if mark(x, y)) for samples in row] for row in TILE_SAMPLES]


def draw(name):
    tile = tile_colour(name)
    _, mark_colour = glyph(name)
    cover = mark_cover(base_and_variant(name)[0])
    pixels = []
    n = SAMPLES * SAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            cover_tile, cover_mark = len(TILE_SAMPLES[py][px]), cover[py][px]
            if not cover_tile:
                row.append((0, 0, 0, 0))
                continue
            t = cover_mark / cover_tile
            # A lighter top edge gives the tile some depth.
            shade = 1.0 + 0.25 * (1 - py / SIZE)
            base = [min(255, int(c * shade)) for c in tile]
            colour = [int(b * (1 - t) + m * t) for b, m in zip(base, mark_colour)]
            row.append((colour[0], colour[1], colour[2], int(255 * cover_tile / n)))
        pixels.append(row)
    return pixels


def icon_file(pixels):
    """An icon file of one 32-bit image: the header, the directory entry, the BMP info
    header of double height, the bottom-up BGRA rows and the AND mask."""
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = (SIZE + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + bytes(mask)
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def main():
    table, out = sys.argv[1], sys.argv[2]
    source = open(table).read()
    body = source[source.index('kHostIconNames = {'):]
    names = re.findall(r'"([A-Z0-9_]+)"', body[:body.index('};')])
    os.makedirs(out, exist_ok=True)
    for name in names:
        with open(os.path.join(out, name + '.ICO'), 'wb') as f:
            f.write(icon_file(draw(name)))
    # The stamp says the whole set was drawn.
    with open(os.path.join(out, '.complete'), 'w') as f:
        f.write('%d\n' % len(names))


if __name__ == '__main__':
    main()
