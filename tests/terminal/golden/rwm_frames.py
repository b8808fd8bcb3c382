#!/usr/bin/env python3
"""Writes golden answer frames of the work station's window-manager link, straight from the
frame layout with Python's struct (little-endian, packed): marker 0xEE, sequence number, check
word (the XOR of all 16-bit words is 0), code, options 0, result, 10 + data length, data."""
import struct
import sys
from pathlib import Path

out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")


def answer(seqnr, code, rc, data=b""):
    frame = bytearray(struct.pack("<BBHBBHH", 0xEE, seqnr, 0, code, 0, rc, 10 + len(data)) + data)
    padded = frame + b"\0" * (len(frame) & 1)
    chk = 0
    for (word,) in struct.iter_unpack("<H", padded):
        chk ^= word
    struct.pack_into("<H", frame, 2, chk)
    return bytes(frame)


def stuff(frame, escapes):
    out = bytearray()
    for b in frame:
        out += bytes([0x1B, b | 0x80]) if b in escapes else bytes([b])
    return bytes(out)


# A broken frame while 0 is expected.
(out / "rwm_nak.bin").write_bytes(answer(0, 21, 0))

# CFG numbered 5 with sizes 3000 and 100 and the last word 0x1234: the sizes are limited to
# 2000, then the link's magic 0x00025753 and version 59.
(out / "rwm_cfg_ack.bin").write_bytes(
    answer(5, 6, 0, struct.pack("<HHIHH", 2000, 100, 0x00025753, 59, 0x1234)))

# The ACK of a GETTER numbered 0 whose result is 0xF3 has the check word 0x0011: under XON/XOFF
# the DC1 goes as ESC, 0x91.
getter = answer(0, 6, 0xF3)
assert getter[2:4] == b"\x11\x00"
(out / "rwm_getter_xon.bin").write_bytes(stuff(getter, {0x1B, 0x3F, 0x11, 0x13}))

# READBUF numbered 0 of 5000 bytes at offset 0 of a buffer whose byte i is i % 251: 3996 bytes.
data = bytes(i % 251 for i in range(3996))
(out / "rwm_readbuf.bin").write_bytes(answer(0, 6, 0, struct.pack("<I", 3996) + data))

# The screen-size notice of an 132 x 25 output window, cursor at column 3, row 4, numbered 0.
(out / "rwm_screen_notice.bin").write_bytes(answer(0, 16, 0, bytes([25, 132, 4, 3])))
