"""Mixed-case text typed through real X11 key events reaches the host as a PC keyboard sends it
(scan code set 1), with and without a window manager: each capital is Shift's make, the letter's
key and Shift's break. The program asks the host to report itself every few seconds while the
host has not named its account; that request never comes between a key's make and its break,
even when Shift is held long enough for it to fall due."""
import time

from roadlib import Road, RoadFailure, main_of_runs

SHIFT, SHIFT_BREAK, ENTER = 0x2A, 0xAA, 0x1C
REPORT = [0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x43, 0xC3]  # Break+F9
LETTERS = {c: code for row, first in (("qwertyuiop", 0x10), ("asdfghjkl", 0x1E), ("zxcvbnm", 0x2C))
           for code, c in enumerate(row, first)}
# Longer than the program's three seconds between two requests for the host's report.
REPORT_DUE = 3.5


def hex_codes(codes):
    return " ".join(f"{code:02X}" for code in codes)


def keys_of(text):
    codes = []
    for c in text:
        key = LETTERS[c.lower()]
        codes += [SHIFT, key, SHIFT_BREAK] if c.isupper() else [key]
    return codes + [ENTER]


def without_reports(codes):
    """The codes with the host report requests taken out; a request inside a Shift is a failure."""
    kept, shift, i = [], False, 0
    while i < len(codes):
        if codes[i:i + len(REPORT)] == REPORT:
            if shift:
                raise RoadFailure(f"a report request came while Shift was down: {hex_codes(codes)}")
            i += len(REPORT)
            continue
        shift = {SHIFT: True, SHIFT_BREAK: False}.get(codes[i], shift)
        kept.append(codes[i])
        i += 1
    return kept


def check(name, window_manager):
    with Road(name, window_manager=window_manager) as r:
        # The login name, typed as a user types: a pause, a held Shift, a pause mid-word.
        time.sleep(REPORT_DUE)
        r.xdotool("type", "--delay", "60", "De")
        r.xdotool("keydown", "Shift_L")
        time.sleep(REPORT_DUE)
        r.xdotool("key", "m")
        r.xdotool("keyup", "Shift_L")
        time.sleep(REPORT_DUE)
        r.xdotool("key", "shift+o")
        r.xdotool("type", "--delay", "60", "xY")
        r.key("Return")
        typed = r.expect_screen("password")
        if typed != "DeMOxY\\x0D":
            raise RoadFailure(f"the host read {typed!r} from {hex_codes(r.codes)}")
        if without_reports(r.codes) != keys_of("DeMOxY"):
            raise RoadFailure(f"the host read {hex_codes(r.codes)}, not {hex_codes(keys_of('DeMOxY'))}")


main_of_runs(lambda: check("mixed_case", False), lambda: check("mixed_case_window_manager", True))
