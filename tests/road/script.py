"""A session script given on the command line ("/SCRIPT=") logs in at the demo host and asks
for its help screen, with no key typed by the user. The script is written here from the
record layout (type, 0, uint16 size, uint32 value, 8 zero bytes, data): sends of PC scan codes
as the keyboard sends them, and pauses in milliseconds."""
import os
import struct
import tempfile

from roadlib import main

SHIFT_MAKE, SHIFT_BREAK, ENTER = 0x2A, 0xAA, 0x1C
# Scan code set 1 make codes of the letters used.
LETTERS = {"d": 0x20, "e": 0x12, "m": 0x32, "o": 0x18, "h": 0x23, "l": 0x26, "p": 0x19}


def keys(text):
    out = bytearray()
    for c in text:
        if c.isupper():
            out += bytes([SHIFT_MAKE, LETTERS[c.lower()], SHIFT_BREAK])
        else:
            out.append(LETTERS[c])
    return bytes(out + bytes([ENTER]))


def record(kind, value, data=b""):
    return struct.pack("<BBHI8x", kind, 0, len(data), value) + data


def send(data):
    return record(1, 0, data)


def wait(ms):
    return record(2, ms)


folder = tempfile.mkdtemp(prefix="orvexws-script.")
script = os.path.join(folder, "login.qws")
with open(script, "wb") as out:
    out.write(wait(1000) + send(keys("DEMO")) + wait(800) + send(keys("demo")) + wait(800) + send(keys("help")))


def road(r):
    assert r.expect_screen("password") == "DEMO\\x0D"
    r.expect_screen("welcome")
    r.expect_screen("help")
    r.expect_on_screen("logout    ends the session and logs in again")
    r.screenshot("help")


try:
    main(road, program_args=["/SCRIPT=" + script])
finally:
    os.remove(script)
    os.rmdir(folder)
