#!/usr/bin/env python3
"""Independent writer of the profile handover images for the layout tests.

Builds the 504-byte settings block, the 1770-byte temporary profile, the 579-byte session
record and the 5120-byte session-list block with struct, from the same values the test puts
into its profile, and prints the requested image as hexadecimal.
"""
import struct
import sys


def text(value, size):
    data = value.encode('latin-1')[:size - 1]
    return data + b'\0' * (size - len(data))


COLORS = [0x00010203 * (i + 1) for i in range(16)]
ATTR_FG = [0x0A0B0C + i for i in range(16)]
ATTR_BG = [0x300000 + i * 0x10101 for i in range(16)]
PASSWORD = bytes(range(0x91, 0x99)).decode('latin-1')
GEN_FLAGS = 0x00108306


def settings_block():
    b = b''
    b += struct.pack('<iiiiii', 1, 0x11, 45, 0x12, 0x13, 7)   # 0: loaded .. host level
    b += struct.pack('<H', 0xA1B2)                             # 24: host info
    b += struct.pack('<I', 0xDEADBEEF)                         # 26: reserved
    b += struct.pack('<iiiii', 3, 2, 1, 0x14, 0x15)            # 30: title mode .. font adjust
    b += struct.pack('<iiiii8B', -16, 8, 1, 2, 700, 1, 0, 1, 255, 3, 2, 1, 0x31)
    b += text('Lucida Console', 32)                            # 50: LOGFONT
    b += struct.pack('<HH', 132, 43)                           # 110: columns, rows
    b += struct.pack('<iii', 0x16, 1, 2)                       # 114: mode display, coupling
    b += struct.pack('<16I', *COLORS)                          # 126
    b += struct.pack('<16I', *ATTR_FG)                         # 190
    b += struct.pack('<16I', *ATTR_BG)                         # 254
    b += struct.pack('<ihh', 0x00C0FFEE, -2, 185)              # 318: process, old instance, class
    b += struct.pack('<iii', 0x17, 0x18, 0x19)                 # 326: special keys
    b += struct.pack('<HHHHH', 66, 132, 3, 150, 240)           # 338: printer
    b += struct.pack('<iB', 0x1A, 0x5A)                        # 348: win only, server flags
    b += struct.pack('<iI', 0x1B, 0x35700357)                  # 353: modified, carried
    b += struct.pack('<7H', 4, 5, 3299, 3001, 3256, 3100, 3101)  # 361: ports
    b += struct.pack('<BiB', 3, 0x1C, 0x60)                    # 375: kind, account fixed, lights
    b += struct.pack('<Iii', 0x0A000001, 0x1D, 0x1E)           # 381: own address, tcp, hostgate
    b += struct.pack('<Ii', 0x39300393, 0x1F)                  # 393: carried, prefs edited
    b += struct.pack('<H', 0x4011)                             # 401: carried
    b += struct.pack('<iiB', 0x20, 0x21, 0x42)                 # 403: remote GUI, server mode
    b += bytes(range(0x41, 0x49))                              # 412: carried
    b += text('host.example.com', 80)                          # 420: Host_URL
    b += struct.pack('<i', 0x22)                               # 500: modem
    assert len(b) == 504, len(b)
    return b


def temp_profile():
    b = b''
    for value, size in [('/home/u/work.QPF', 80), ('My host window', 256), ('ACC1', 80), (PASSWORD, 80),
                        ('HOSTA', 80), ('10.1.2.3', 80), ('HOSTB', 80), ('10.1.2.4', 80),
                        ('ORVEX 4.2', 80), ('SN-1234', 80), ('HACC', 10), ('MENU.PRG', 256)]:
        b += text(value, size)
    b += struct.pack('<iIIIii', -2147483647, 0x7B, 0x11, 0, 5, 7)
    assert len(b) == 1266, len(b)
    return b + settings_block()


def session_record():
    block = settings_block()
    b = text('My host window', 80) + text('HOSTA', 80) + text('10.1.2.3', 20) + text('SP', 20)
    b += text('HACC', 10) + text(PASSWORD, 10)
    b += struct.pack('<IIIIHi', 0x7B, 0x11, 0, 0xFFFF, 3299, 1)
    b += block[4:20] + block[30:318] + block[324:353]
    b += struct.pack('<I', GEN_FLAGS)
    assert len(b) == 579, len(b)
    return b


def session_block():
    b = struct.pack('<HH', 1, 2) + session_record()
    return b + b'\0' * (5120 - len(b))


if __name__ == '__main__':
    image = {'settings': settings_block, 'temp': temp_profile, 'record': session_record,
             'block': session_block}[sys.argv[1]]()
    sys.stdout.write(image.hex())
