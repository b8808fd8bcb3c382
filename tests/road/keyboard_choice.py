"""The keyboard selection for debugging: with the "LayOut" debug option the program asks at start
which PC keyboard code to use ("Keyboard Selection For Debugging"), its list of codes open, the
detected code selected; the code typed is taken with OK and the session starts."""
import os

from roadlib import MAIN_WINDOW, Road, demo_login, main, write_user_setting

DIALOG = "^Keyboard Selection For Debugging$"


class DebugLayoutRoad(Road):
    def _start_program(self):
        self._write_settings()
        write_user_setting(self.env["XDG_CONFIG_HOME"], "Debug", "LayOut", "Yes")
        self._spawn([os.path.join(self.bin, "orvexws"), self.profile])
        dialog = self.wait_window(DIALOG)
        self.xdotool("windowfocus", "--sync", dialog)
        self.expect_in_window("keyboard-choice", "Keyboard Layout Selection", "BE", "CA", "US", window=dialog)
        self.type("fr")
        self.key("Return")
        self.wait_window_gone(DIALOG)
        self.window = self.wait_window(MAIN_WINDOW)
        self.expect_screen("banner")
        self.focus()


def road(r):
    demo_login(r)


main(road, road_class=DebugLayoutRoad)
