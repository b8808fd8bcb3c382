#!/usr/bin/env python3
"""Golden DWM layouts written with Python's struct, independent of the C++ code.

Prints one "name hex" line per layout; the remote GUI's tests compare their bytes to these.
"""
import struct

HEADER = "<HHIiHH"  # cmd, mode, len, rc, pid, version


def header(cmd, mode, length, rc, pid, version):
    return struct.pack(HEADER, cmd, mode, length, rc, pid, version)


def event_record(event, pid, window, w1, w2, l1, l2, proc_seg, proc, cb_seg, cb, run_time, msgtime):
    rec = struct.pack("<HHHI", 0, 0, 0, 0)
    rec += struct.pack("<HHH", event, pid, window)
    rec += struct.pack("<HHII", w1, w2, l1, l2)
    rec += struct.pack("<HIHI", 0, 0, 0, 0)  # sParam1, sParam2
    rec += struct.pack("<HHIHIHH", pid, proc_seg, proc, cb_seg, cb, window, 0)
    rec += run_time + msgtime
    assert len(rec) == 99
    return rec


def main():
    print("header", header(0x1234, 0x41, 0x01020304, -2, 0xBEEF, 0x0102).hex())
    record = event_record(0x21, 7, 3, 1, 1, 1, 0, 0x11, 0x22334455, 0x66, 0x778899AA,
                          bytes(range(1, 31)), bytes(range(0xA0, 0xAB)))
    print("record", record.hex())
    print("event", (header(80, 1, 115, 0, 0, 0) + record).hex())
    strings = b"ab\0c\0" + bytes(range(0x30, 0x42))
    print("second", (header(0, 0, 16 + len(strings), 0, 0, 0) + strings).hex())


if __name__ == "__main__":
    main()
