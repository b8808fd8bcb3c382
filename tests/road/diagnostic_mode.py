"""The diagnostic mode switched off as a technician does it: with the "Debug" setting on, the
menu bar ends with Diagnostics; Diagnostics > Advanced Features..., the Traces page's "Debug"
unticked and the sheet confirmed, the menu is gone at once; Alt+D then opens nothing and the
terminal keeps the keys.
The menu bar's titles are read from the window's picture ("with.png", "without.png")."""
from roadlib import RoadFailure, is_text, main

SHEET = "^Advanced Features$"


def menu_bar_end(r, name):
    """The right end of the menu bar's titles, in the window's picture."""
    picture = r.wait_picture(r.window, name, lambda p: True, "the window's picture")
    found = picture.box(is_text, top=2, bottom=14)
    if not found:
        raise RoadFailure(f"no menu titles in {name}.png")
    return found[2]


def road(r):
    r.log_in()
    with_menu = menu_bar_end(r, "with")
    r.key("alt+d", "a")
    sheet = r.wait_window(SHEET)
    r.xdotool("windowfocus", "--sync", sheet)
    # The Traces page, the tree, the "Debug" row found by its first letters, unticked, OK.
    r.key("ctrl+Tab", "shift+Tab")
    r.type("Debug")
    r.key("space", "Return")
    r.wait_window_gone(SHEET)
    r.focus()
    without = menu_bar_end(r, "without")
    if without > with_menu - 40:
        raise RoadFailure(f"the menu bar still ends at {without} (it ended at {with_menu} with Diagnostics)")
    r.key("alt+d")
    r.type_line("help")
    r.expect_screen("help")


if __name__ == "__main__":
    # The setting, not the command line's "/DEBUG": a mode the command line forced stays on.
    main(road, settings={("Debug", "Debug"): "Yes"})
