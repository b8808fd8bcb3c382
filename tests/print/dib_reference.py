#!/usr/bin/env python3
"""A second implementation of the bitmap's rotation and background whitening, written from
their description, for the tests to compare the program's results with.

  dib_reference.py rotate IN.bmp OUT.bmp DEGREES
  dib_reference.py whiten IN.bmp OUT.bmp

Pictures of 24 or 32 bits per pixel, rows addressed as stored (row 0 is the bottom row).
"""
import math
import struct
import sys


def read(path):
    data = bytearray(open(path, 'rb').read())
    assert data[:2] == b'BM'
    off, = struct.unpack_from('<I', data, 10)
    width, height = struct.unpack_from('<ii', data, 18)
    bits, = struct.unpack_from('<H', data, 28)
    row = (width * bits + 31) // 32 * 4
    return data, off, width, abs(height), bits // 8, row


def rotate(data, off, w, h, b, row, degrees):
    angle = -degrees * 2 * math.pi / 360
    out = bytearray([255]) * (row * h)
    quarters = angle / (math.pi / 2)
    exact = abs(quarters - round(quarters)) < 1e-9
    if exact:
        q = round(quarters) % 4
        c, s = [1, 0, -1, 0][q], [0, 1, 0, -1][q]
    else:
        c, s = math.cos(angle), math.sin(angle)
    hw, hh = w // 2, h // 2
    for y in range(h):
        for x in range(w):
            if exact:
                # turned about the picture's true centre, in doubled coordinates
                dx, dy = 2 * x - (w - 1), 2 * y - (h - 1)
                sx = (c * dx - s * dy + w - 1) >> 1
                sy = (s * dx + c * dy + h - 1) >> 1
            else:
                u, v = float(x - hw), float(y - hh)
                sx = math.trunc(u * c - v * s + hw + 0.5)
                sy = math.trunc(u * s + v * c + hh + 0.5)
            if 0 <= sx < w and 0 <= sy < h:
                src = off + sy * row + sx * b
                out[y * row + x * b:y * row + x * b + b] = data[src:src + b]
    for y in range(h):
        start = off + y * row
        data[start:start + w * b] = out[y * row:y * row + w * b]


def whiten(data, off, w, h, b, row):
    counts = {}
    order = []
    for y in range(h):
        for x in range(w):
            p = off + y * row + x * b
            key = bytes(data[p:p + 3])
            if key not in counts:
                counts[key] = 0
                order.append(key)
            counts[key] += 1
    # the list keeps new colours first; on equal counts the one nearer the head wins
    best = None
    for key in reversed(order):
        if best is None or counts[key] > counts[best]:
            best = key
    mask = bytes(~v & 0xFF for v in best)
    for y in range(h):
        for x in range(w):
            p = off + y * row + x * b
            for i in range(3):
                data[p + i] ^= mask[i]


def main():
    what, src, dst = sys.argv[1:4]
    data, off, w, h, b, row = read(src)
    if what == 'rotate':
        rotate(data, off, w, h, b, row, float(sys.argv[4]))
    else:
        whiten(data, off, w, h, b, row)
    open(dst, 'wb').write(data)


main()
