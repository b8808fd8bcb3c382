#!/usr/bin/env python3
"""Reads and writes the phone book file with struct, from its published layout alone.

  phonebook_struct.py read BOOK        prints the book as lines (below)
  phonebook_struct.py write BOOK       reads such lines on stdin and writes the book

Lines: "version V", "widths W1 W2 ...", "header RA CURDEV RB CURENTRY",
"device NAME HEXCONFIG", "entry NAME|PHONE|DEVICE|AREA|CC|USE|RECLEN|QCOM|RES"
(format-200 fields only when V >= 200). Texts are Latin-1; RECLEN is recomputed on write.
"""
import struct
import sys


def words_xor(data):
    x = 0
    for (w,) in struct.iter_unpack("<H", data):
        x ^= w
    return x


def read(path):
    data = open(path, "rb").read()
    pos = 0

    def take(fmt):
        nonlocal pos
        vals = struct.unpack_from(fmt, data, pos)
        pos += struct.calcsize(fmt)
        return vals

    def text():
        nonlocal pos
        (n,) = take("<I")
        s = data[pos:pos + n]
        assert len(s) == n, "short string"
        pos += n
        return s

    (version, w) = take("<HI")
    widths = take("<%dI" % w)
    devcount, ra, entcount, curdev, rb, curent = take("<6I")
    (check,) = take("<H")
    assert words_xor(data[:pos]) == 0, "header check is not sound"
    out = ["version %d" % version, "widths " + " ".join(map(str, widths)),
           "header %d %d %d %d" % (ra, curdev, rb, curent)]
    for _ in range(devcount):
        name = text()
        config = text()
        out.append("device %s %s" % (name.decode("latin-1"), config.hex() or "-"))
    for _ in range(entcount):
        start = pos
        fields = [text().decode("latin-1") for _ in range(4)]
        cc, use = take("<iI")
        fields += [str(cc), str(use)]
        if version >= 200:
            reclen, qcom, res = take("<3I")
            assert reclen == pos - start, "record length %d, record %d" % (reclen, pos - start)
            fields += [str(reclen), str(qcom), str(res)]
        out.append("entry " + "|".join(fields))
    assert pos == len(data), "trailing bytes"
    print("\n".join(out))


def write(path):
    version, widths, header, devices, entries = 200, [], [0, 0, 0, 0], [], []
    for line in sys.stdin.read().splitlines():
        kind, _, rest = line.partition(" ")
        if kind == "version":
            version = int(rest)
        elif kind == "widths":
            widths = [int(v) for v in rest.split()]
        elif kind == "header":
            header = [int(v) for v in rest.split()]
        elif kind == "device":
            name, config = rest.split(" ")
            devices.append((name, b"" if config == "-" else bytes.fromhex(config)))
        elif kind == "entry":
            entries.append(rest.split("|"))

    def text(s):
        b = s.encode("latin-1") if isinstance(s, str) else s
        return struct.pack("<I", len(b)) + b

    ra, curdev, rb, curent = header
    head = struct.pack("<HI", version, len(widths)) + struct.pack("<%dI" % len(widths), *widths)
    head += struct.pack("<6I", len(devices), ra, len(entries), curdev, rb, curent)
    head += struct.pack("<H", words_xor(head))
    body = b"".join(text(n) + text(c) for n, c in devices)
    for e in entries:
        rec = b"".join(text(s) for s in e[:4]) + struct.pack("<iI", int(e[4]), int(e[5]))
        if version >= 200:
            rec += struct.pack("<3I", len(rec) + 12, int(e[7]), int(e[8]))
        body += rec
    open(path, "wb").write(head + body)


if __name__ == "__main__":
    {"read": read, "write": write}[sys.argv[1]](sys.argv[2])
