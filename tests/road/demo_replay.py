"""A terminal demo replays without a profile: the program starts in its diagnostic mode with no
profile and no host, the user plays a recorded stream from the Diagnostics menu, the report
box says how many characters it fed, and the window shows what the stream wrote."""
import os

from roadlib import Road, main

TEXT = "REPLAYED WITHOUT A PROFILE"


class DiagnosticRoad(Road):
    def _start_program(self):
        self._write_settings()
        self._spawn([os.path.join(self.bin, "orvexws"), "/DEBUG"])
        self.window = self.wait_window("ORVEX Work Station")
        self.focus()


def road(r):
    demo = os.path.join(r.folder, "hello.emu")
    with open(demo, "wb") as f:
        f.write(TEXT.encode())
    r.key("alt+d", "n")
    r.choose_file("Open Demo Emulation File", demo)
    r.answer_box("^orvexws$", "Return", shot="report")
    # Without a session the capture command is greyed: the window is read as the user sees it.
    r.expect_in_window("replayed", TEXT)


main(road, with_profile=False, road_class=DiagnosticRoad, window_manager=True)
