"""The host's picking form over the remote GUI ("pick"): a side banner, a colour combo box, a
fruit list and a count spin button, chosen by keyboard; the OK button by mouse. The host reads the user's
choice back: the entries' indexes and the spin button's value."""
from roadlib import main, RoadFailure


def road(r):
    r.log_in()

    r.type_line("pick")
    r.expect_screen("pick")
    r.expect_host(lambda line: line == "form open" or line.startswith("form error"), "the form to open")
    form = r.wait_window("^Pick$")
    r.xdotool("windowfocus", "--sync", form)
    r.screenshot("pick-open")
    # The host gave the combo box the focus: Green is its second entry. Tab goes on to the
    # list, whose focus lands on its first row (Down: Pears), and to the spin button (1 up to 3).
    r.key("Down", "Down")
    colour = r.expect_host(lambda line: line.startswith("event "), "the combo box's change")
    if not colour.startswith("event Change window 3"):
        raise RoadFailure(f"the host got {colour!r} for the combo box")
    r.key("Tab", "Down", "Tab", "Up", "Up")
    r.screenshot("pick-chosen")
    # The OK button by mouse: cells 30..40 by 8..10 of the form, inside its client area, to
    # the right of the host's banner (50 pixels on the left).
    r.xdotool("mousemove", "--window", form, "330", "152")
    r.xdotool("click", "1")
    choice = r.expect_host(lambda line: line.startswith("form pick") or line.startswith("form error"),
                           "the choice the host read")
    if choice != "form pick colour 1 fruit 1 count 3":
        raise RoadFailure(f"the host read {choice!r}")
    r.expect_host(lambda line: line == "form closed", "the form to close")
    r.wait_window_gone("^Pick$")


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",))
