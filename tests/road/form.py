"""A form the host opens over the remote GUI ("form"), filled by keyboard and mouse: the host
receives the check box's change, the OK button's click and the typed name, and closes the form."""
from roadlib import main, RoadFailure


def road(r):
    r.log_in()

    r.type_line("form")
    r.expect_screen("form")
    r.expect_host(lambda line: line == "form open" or line.startswith("form error"), "the form to open")
    form = r.wait_window("^Order$")
    r.xdotool("windowfocus", "--sync", form)
    r.screenshot("form-open")
    # The host gave the name box the focus; Tab goes on to the check box, Space checks it.
    r.type("Jane")
    r.key("Tab", "space")
    change = r.expect_host(lambda line: line.startswith("event "), "the check box's change")
    if change != "event Change window 4 value 1":
        raise RoadFailure(f"the host got {change!r} for the check box")
    r.screenshot("form-filled")
    # The OK button by mouse: cells 30..40 by 6..8 of the form, inside its client area.
    r.xdotool("mousemove", "--window", form, "280", "120")
    r.xdotool("click", "1")
    click = r.expect_host(lambda line: line.startswith("event "), "the OK button's click")
    if click != "event Click window 5 value 0":
        raise RoadFailure(f"the host got {click!r} for the OK button")
    name = r.expect_host(lambda line: line.startswith("form name"), "the name the host read")
    if name != 'form name "Jane"':
        raise RoadFailure(f"the host read {name!r}")
    r.expect_host(lambda line: line == "form closed", "the form to close")
    r.wait_window_gone("^Order$")


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",))
