"""A work station with no sound device and no camera: the host's sound ("sound") is answered
with the media engine's error, -1, at once, and then a box names what is missing; the host's
video ("video") gets its answers too; the program goes on serving the host."""
import os

from roadlib import Road, RoadFailure, main


class NoDeviceRoad(Road):
    """The road with a sound server that is not there: the program finds no audio device."""

    def _start_demo_host(self):
        self.env["PULSE_SERVER"] = "unix:" + os.path.join(self._runtime, "no-pulse-here")
        super()._start_demo_host()


def new_boxes(r, shown):
    """The program's boxes shown since: titled with its name alone. A progress window (the one
    of the search for video drivers) closes by itself and is none; one gone already has no title."""
    return sorted(w for w in r.visible_windows() - shown
                  if r._run(["xdotool", "getwindowname", w], check=False).strip() == "orvexws")


def answer_box_while(r, command, done, what):
    """Types command; each box the program shows meanwhile is looked at and answered with
    Return, until the host reports the line done() takes; that line and the boxes' pictures."""
    shown = r.visible_windows()
    r.type_line(command)
    r.expect_screen(command)
    boxes = []
    while True:
        r._wait(lambda: r.host_line_ready() or new_boxes(r, shown), what)
        while r._host_lines:
            line = r._host_lines.pop(0)
            if done(line):
                return line, boxes
        new = new_boxes(r, shown)
        if new:
            boxes.append(r.window_picture(f"{command}-box-{len(boxes) + 1}", window=new[0]))
            r.answer_new_window(r.visible_windows() - {new[0]}, "Return", f"the box of {command!r}")


def road(r):
    r.log_in()
    # The host is answered first (it gives up after 30 s); the box waits for the user.
    shown = r.visible_windows()
    r.type_line("sound")
    r.expect_screen("sound")
    played = r.expect_host(lambda line: line.startswith("sound "), "the sound's answer")
    if played != "sound error: cwPlay answered -1":
        raise RoadFailure(f"without a sound device the host heard {played!r}")
    r._wait(lambda: r.visible_windows() - shown, "the box that tells the user, open after the host's answer")
    r.window_picture("sound-box", window=sorted(r.visible_windows() - shown)[0])
    r.answer_new_window(shown, "Return", "the box of 'sound'")
    window, _ = answer_box_while(r, "video", lambda line: line.startswith("video window") or
                                 line.startswith("video error"), "the video window's answer")
    if window.startswith("video error"):
        raise RoadFailure(f"the host's video got no answer: {window!r}")
    # The program lives on and the terminal is the host's.
    r.focus()
    r.type_line("help")
    r.expect_screen("help")


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",), road_class=NoDeviceRoad)
