"""The debug view of a host's window: Ctrl with the right button on a control of a form the
host opened frames the control, numbers the form's windows and shows the control's dump in a
box; closing the box takes the view away again."""
from roadlib import RoadFailure, demo_login, main

DEBUG_BOX = "DWM Dbg: wnr=5 "
# The OK button (window 5) with a margin: cells 30..40 by 6..8 of the form.
BUTTON = "110x60+225+90"


def road(r):
    demo_login(r)
    r.type_line("form")
    r.expect_host(lambda line: line == "form open" or line.startswith("form error"), "the form to open")
    form = r.wait_window("^Order$")
    r.xdotool("windowfocus", "--sync", form)
    plain = r.window_picture("button-plain", crop=BUTTON, window=form)

    r.xdotool("mousemove", "--window", form, "280", "120")
    r.xdotool("keydown", "ctrl", "click", "3", "keyup", "ctrl")
    box = r.wait_window(DEBUG_BOX)
    r.expect_in_window("debug-box", "wnr=5", "Parent=", "Events=", "Cols/Rows", window=box)
    marked = r.window_picture("button-marked", crop=BUTTON, window=form)
    if not r.differing_pixels(plain, marked):
        raise RoadFailure("the button shows no frame and no window number")

    r.xdotool("windowfocus", "--sync", box)
    r.key("Escape")
    r.wait_window_gone(DEBUG_BOX)
    after = r.window_picture("button-after", crop=BUTTON, window=form)
    if r.differing_pixels(plain, after):
        raise RoadFailure("the debug marks stayed on the button")


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",))
