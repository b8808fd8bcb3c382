"""The diagnostic mode switched off as a technician does it: with the "Debug" setting on, the
menu bar ends with Diagnostics; Diagnostics > Advanced Features..., the Traces page's "Debug"
unticked and the sheet confirmed, the menu is gone at once; Alt+D then opens nothing and the
terminal keeps the keys.
The menu bar's titles are read from the window's picture ("with.png", "without.png")."""
import os

from roadlib import MAIN_WINDOW, Road, RoadFailure, is_text, main, write_user_setting

SHEET = "^Advanced Features$"


class DebugSettingRoad(Road):
    def _start_program(self):
        # The setting, not the command line's "/DEBUG": a mode the command line forced stays on.
        write_user_setting(self.env["XDG_CONFIG_HOME"], "Debug", "Debug", "Yes")
        self._write_settings()
        self._spawn([os.path.join(self.bin, "orvexws"), self.profile])
        self.window = self.wait_window(MAIN_WINDOW)
        self.expect_screen("banner")
        self.focus()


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
    main(road, road_class=DebugSettingRoad)
