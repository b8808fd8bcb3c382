"""Alt alone, AltGr and the shifted symbols of a real X keyboard reach the host as a PC keyboard
sends them (scan code set 1): Alt alone sends nothing, AltGr is right Alt with its make and
break and no Ctrl, and the symbols are typed with Shift on the keys of the US layout. Caps Lock
goes as the change of its light. A pasted Linux line types its line feed as Enter."""
from roadlib import main

SHIFT, SHIFT_BREAK, ENTER = 0x2A, 0xAA, 0x1C


def hex_codes(codes):
    return " ".join(f"{code:02X}" for code in codes)


def road(r):
    r.log_in()

    # Alt pressed and let go alone is a system key: nothing reaches the host; the menu bar
    # takes the keys then, until Escape gives them back.
    r.key("Alt_L", "Escape")
    r.type("!@<>?")
    r.key("Return")
    assert r.expect_screen("unknown") == "!@<>?\\x0D"
    # Each symbol: Shift's make, the symbol's key, Shift's break.
    symbols = [0x02, 0x03, 0x33, 0x34, 0x35]
    expected = [code for key in symbols for code in (SHIFT, key, SHIFT_BREAK)] + [ENTER]
    assert r.codes == expected, f"the host read {hex_codes(r.codes)}"

    # AltGr+Q types q on the host's US layout: right Alt's make, the key, right Alt's break,
    # the break of the Ctrl the keyboard reports with AltGr, and no Ctrl make.
    r.key("ISO_Level3_Shift+q")
    r.key("Return")
    assert r.expect_screen("unknown") == "q\\x0D"
    assert r.codes == [0xE0, 0x38, 0x10, 0xE0, 0xB8, 0x9D, ENTER], f"the host read {hex_codes(r.codes)}"

    # Caps Lock reaches the host as its light: the make and break of the lock whose state the
    # keyboard changed, read from the X server; the letter between is its plain key.
    r.key("Caps_Lock", "a", "Caps_Lock", "Return")
    r.expect_screen("unknown")
    assert r.codes == [0x3A, 0xBA, 0x1E, 0x3A, 0xBA, ENTER], f"the host read {hex_codes(r.codes)}"

    # A pasted Linux line ends with a line feed alone: it types Enter.
    r.paste("help\n")
    assert r.expect_screen("help") == "help\\x0D"


main(road)
