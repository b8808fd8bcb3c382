"""The first connection of a fresh configuration: no settings at all, the demo profile's port
is not the Q-Windows server's. The program asks once whether to prefer that server; after the
default Yes it tries the Q-Windows port quietly, then the profile's own port, where the demo
host answers: the session comes up without the question to search the local networks, and the
user logs in."""
import os

from roadlib import MAIN_WINDOW, Road, RoadFailure, demo_login, main

# The program's questions are titled with its name.
QUESTION = "^orvexws$"


class FreshRoad(Road):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.settings = {}  # a registry nobody has written to

    def _start_program(self):
        self._spawn([os.path.join(self.bin, "orvexws"), self.profile])
        question = self.wait_window(QUESTION)
        self.screenshot("prefer_question")
        self.xdotool("windowfocus", "--sync", question)
        self.key("Return")  # the default, Yes
        self.window = self.wait_window(MAIN_WINDOW)
        self.expect_screen("banner")
        # Connected, and nothing else was asked on the way.
        asked = self._run(["xdotool", "search", "--onlyvisible", "--name", QUESTION], check=False).split()
        if asked:
            self.screenshot("unexpected_question")
            raise RoadFailure(f"another question is open: {asked}")
        self.focus()


def road(r):
    demo_login(r)
    r.screenshot("logged_in")


main(road, road_class=FreshRoad)
