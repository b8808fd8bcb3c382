#!/usr/bin/env python3
"""Writes golden session scripts straight from the record layout with Python's struct
(little-endian, no file header): each record is type, 0, uint16 size, uint32 value, 8 zero
bytes, then its data. Type 1 sends (value: the send option word), type 2 waits (value: ms),
type 5 waits for an account and program (42 bytes: uint16 number, two 20-byte names)."""
import struct
import sys
from pathlib import Path

out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")


def record(kind, value, data=b""):
    return struct.pack("<BBHI8x", kind, 0, len(data), value) + data


def account(number, name, program):
    return struct.pack("<H20s20s", number, name.encode(), program.encode())


# Two sends 300 ms apart, then the host's report of account 7 "DEMO" with no program, written
# just before the send that follows it in that account.
script = (record(1, 0, b"DEMO\r") + record(2, 300) + record(1, 0x0102, b"ls\r")
          + record(5, 0, account(7, "DEMO", "")) + record(1, 0, b"help\r"))
(out / "script_session.qws").write_bytes(script)
