#!/usr/bin/env python3
"""Writes host listing files and FIND records from the record tables alone, so the work
station's readers are checked against bytes they did not make.

    listing_writer.py listing OUT   the listing the readers' test expects
    listing_writer.py find OUT      three FIND records: a file, a library, a drive
    listing_writer.py cut OUT       a listing whose second entry has no terminator
"""
import struct
import sys


def drive(first, second, current, dtype, letter):
    # 0x20, two 8-byte names, the current flag, the 16-bit type, the letter: 21 bytes
    return struct.pack("<c8s8sBHc", b" ", first, second, current, dtype, letter)


def entry(kind, flags, time, size, name):
    # kind, two unread bytes, flags, 32-bit time and size, the name and its zero
    return struct.pack("<BHBII", kind, 0xBEEF, flags, time, size) + name + b"\0"


def listing():
    return b"".join([
        drive(b"SYSTEM", b"MAIN", 0, 3, b"A"),
        drive(b"DATA", b"", 1, 2, b"S"),
        entry(0x10, 0x80, 1700000000, 1234, b"REPORT.TXT"),
        entry(0x40, 0x80, 0, 0, b"DOCS"),
        entry(0x80, 0x80, 0, 0, b"LIB.SRC.PROG"),
        entry(0x10, 0x00, 0, 7, b"SECRET.TXT"),
        entry(0x11, 0x80, 0, 9, b"NEVER.TXT"),
        entry(0x10, 0x80, 0, 3, b"NAME.EXT:S"),
        entry(0x10, 0x80, 0, 4, b"TRAIL."),
        entry(0x10, 0x80, 0, 5, b"PRICE$1"),
        entry(0x10, 0x80, 0, 6, b"N" * 255),
        entry(0x10, 0x80, 0, 8, b"SYSTEM.CMD32.ZREC"),
    ])


def find_record(name, kind, size):
    rec = bytearray(800)
    rec[0:len(name)] = name
    rec[272] = kind
    struct.pack_into("<I", rec, 280, size)
    return bytes(rec)


def main():
    what, out = sys.argv[1], sys.argv[2]
    if what == "listing":
        data = listing()
    elif what == "find":
        data = (find_record(b"/usr/data/REPORT.TXT:S", 0x10, 4321) +
                find_record(b"/usr/LIB.SRC.PROG.:S", 0x80, 0) +
                find_record(b"S,SECONDNAMEISLONG,FIRST,4", 0, 0))
    elif what == "cut":
        data = entry(0x10, 0x80, 0, 1, b"FIRST") + struct.pack("<BHBII", 0x10, 0, 0x80, 0, 2) + b"X" * 256
    else:
        sys.exit("unknown kind " + what)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
