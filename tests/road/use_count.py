"""A profile opened with a use count of two ("/S=2" before it on the command line) opens two
windows of the program, each with a session of its own at the demo host: the first connects,
then starts the second, which connects by itself."""
import os
import re

from roadlib import MAIN_WINDOW, Road, main


class TwoSessionsRoad(Road):
    def _start_program(self):
        self._write_settings()
        self._spawn([os.path.join(self.bin, "orvexws"), "/S=2", self.profile])
        self.window = self.wait_window(MAIN_WINDOW)
        self.expect_screen("banner")
        self.focus()


def road(r):
    # The second instance greets the host as the second session.
    r.expect_screen("banner")

    def windows():
        return [w for w in r.visible_windows()
                if re.match(MAIN_WINDOW, r._run(["xdotool", "getwindowname", w], check=False))]

    r._wait(lambda: len(windows()) == 2, "two connected DEMOHOST windows")
    r.screenshot("two_windows")
    second = next(w for w in windows() if w != r.window)
    # Each window's session is its own: a login in the second leaves the first at its banner.
    r.xdotool("windowfocus", "--sync", second)
    r.log_in()


main(road, road_class=TwoSessionsRoad)
