#!/usr/bin/env python3
"""Writes the golden bytes of the host's callback command and of the event record it yields,
straight from the host's layouts with Python's struct (little-endian, packed)."""
import struct
import sys
from pathlib import Path

out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")

header = bytes(range(0xA0, 0xB0))  # the 16-byte command header, not read by the object
run_time = bytes(range(1, 33))
command = header + struct.pack(
    "<HHHHHIHIIIHB32s",
    0x1234,      # npid
    7,           # win
    0x21,        # event: Click
    0x00FF,      # mask
    0x2222,      # procedure segment
    0x33445566,  # procedure offset
    0x7777,      # callback segment
    0x8899AABB,  # callback offset
    0x01020304, 0x05060708, 0x090A, 0x0B,  # msgtime
    run_time)
assert len(command) == 79
(out / "callback_command.bin").write_bytes(command)

# The record of a click with this event data.
w1, w2, l1, l2 = 0x0001, 0x0002, 0x10203040, 0x50607080
s1 = bytes([0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6])
s2 = bytes([0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6])
record = struct.pack(
    "<HHHIHHHHHII6s6sHHIHIHH30sIIHB",
    0, 0, 0, 0,            # num_msg, status, version, zero
    0x21, 0x1234, 7,       # event, pid, window
    w1, w2, l1, l2, s1, s2,
    0x1234,                # user
    0x2222, 0x33445566,    # proc
    0x7777, 0x8899AABB,    # callback
    7, 0,                  # proc_win, zero
    run_time[:30],
    0x01020304, 0x05060708, 0x090A, 0x0B)
assert len(record) == 99
(out / "dwmmsg_click.bin").write_bytes(record)
