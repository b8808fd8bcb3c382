#!/usr/bin/env python3
"""Writes the printer test's files: PRESO.PRT, a print job of text and print commands that
shows the page's grid, the attributes and a framed print rectangle, and ORVEX.PCX, the picture
the test dialog shows while the test prints (an 8-bit ZSoft PCX, run-length encoded).

Usage: printer_test_files.py OUTPUT_FOLDER
"""
import struct
import sys
from pathlib import Path

VERSION = 100


def block(command, data=b""):
    """An escape-data block: FD FD, version, command, length, and the check word that makes
    the exclusive or of the header's six 16-bit words 0."""
    words = [0xFDFD, VERSION, command, len(data) & 0xFFFF, len(data) >> 16]
    check = 0
    for w in words:
        check ^= w
    return struct.pack("<HHHIH", 0xFDFD, VERSION, command, len(data), check) + data


def style(attr):
    return block(8, struct.pack("<H", attr))


def test_job():
    bold, italic, underline = 0x02, 0x01, 0x04
    lines = [style(bold) + b"PRINTER TEST" + style(0), b""]
    ruler = b"".join(str(i % 10).encode() for i in range(1, 81))
    lines += [b"".join(str(i // 10 % 10).encode() if i % 10 == 0 else b" " for i in range(1, 81)), ruler, b""]
    lines += [b"Normal text, " + style(bold) + b"bold" + style(0) + b", " + style(italic) + b"italic" + style(0) +
              b", " + style(underline) + b"underlined" + style(0) + b"."]
    lines += [b""]
    # Rows 8 to 58 fill the 80 x 58 page; the form feed ends it after the last one.
    lines += [b"Line %02d of the page's 58." % n for n in range(len(lines) + 1, 59)]
    return b"\r\n".join(lines) + b"\f"


def pcx(width, height):
    """A picture of 8 bits per pixel with a 256-colour palette: a blue to green gradient in a
    white frame."""
    palette = bytearray()
    for i in range(256):
        palette += bytes((0, i, 255 - i))
    palette[255 * 3:256 * 3] = b"\xff\xff\xff"
    bytes_per_line = width + (width & 1)
    header = struct.pack("<BBBBHHHHHH48sBBHHHH54s", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 96, 96,
                         bytes(48), 0, 1, bytes_per_line, 1, width, height, bytes(54))
    data = bytearray()
    for y in range(height):
        row = [255 if x < 4 or y < 4 or x >= width - 4 or y >= height - 4 else x * 254 // width
               for x in range(width)] + [0] * (bytes_per_line - width)
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and row[x + run] == row[x] and run < 63:
                run += 1
            if run > 1 or row[x] >= 0xC0:
                data += bytes((0xC0 | run, row[x]))
            else:
                data.append(row[x])
            x += run
    return header + bytes(data) + b"\x0c" + bytes(palette)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "PRESO.PRT").write_bytes(test_job())
    (out / "ORVEX.PCX").write_bytes(pcx(160, 100))


if __name__ == "__main__":
    main()
