"""Under a window manager the main frame stands whole on the screen, its title bar included,
however the start went: a profile named on the command line that is missing, one whose file
is junk, a session file that cannot be taken (each told in a box first, which the user
answers), and no profile at all."""
import os

from roadlib import Road, RoadFailure, main_of_runs

SCREEN = (1280, 1024)  # the size roadlib's Xvfb runs at


class StartRoad(Road):
    """The program started with the arguments given, no session expected; a box that comes
    first is answered with Enter."""

    def __init__(self, name, arguments):
        super().__init__(name, window_manager=True)
        self.arguments = arguments

    def _start_program(self):
        self._write_settings()
        self._spawn([os.path.join(self.bin, "orvexws"), *self.arguments])
        frame_title = "ORVEX Work Station$"
        box_or_frame = self.wait_window(f"^orvexws$|{frame_title}")
        if "ORVEX Work Station" not in self.xdotool("getwindowname", box_or_frame):
            self.answer_box("^orvexws$", "Return", shot="box")
        self.window = self.wait_window(frame_title)


def check(name, arguments):
    with StartRoad(name, arguments) as r:
        # Placed, decorated and mapped: the window manager has said the decoration's size.
        r._wait(lambda: r.frame_extents()[2] > 0, "the window manager to decorate the frame")
        seen = []

        def standing_still():
            seen.append(r.outer_geometry())
            return len(seen) > 2 and seen[-1] == seen[-2] == seen[-3]

        r._wait(standing_still, "the frame to stand still")
        x, y, width, height = r.outer_geometry()
        r.screenshot("placed")
        if x < 0 or y < 0 or x + width > SCREEN[0] or y + height > SCREEN[1]:
            raise RoadFailure(f"{name}: the frame with its decoration stands at {x},{y} {width}x{height}, "
                              f"not inside the {SCREEN[0]}x{SCREEN[1]} screen (decoration {r.frame_extents()})")


def main():
    folder = os.path.join(os.environ["ORVEXWS_BINARY_DIR"], "road", "frame_on_screen_files")
    os.makedirs(folder, exist_ok=True)
    junk = os.path.join(folder, "JUNK.QPF")
    with open(junk, "wb") as f:
        f.write(bytes(range(256)) * 16)
    session = os.path.join(folder, "qhp0000.TMP")
    with open(session, "wb") as f:
        f.write(b"cut short")
    main_of_runs(lambda: check("frame_on_screen_missing", [os.path.join(folder, "MISSING.QPF")]),
                 lambda: check("frame_on_screen_junk", [junk]),
                 lambda: check("frame_on_screen_session_file", [session]),
                 lambda: check("frame_on_screen_none", []))


main()
