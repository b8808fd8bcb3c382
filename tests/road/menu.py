"""A host form with a menu bar over the remote GUI ("menu"), used by keys: the highlighted item's
status text shows on the form's status bar, F1 on an item asks the host for that item's help
(its Context event marked 0x80), and Enter chooses an item, which the host answers by closing
the form."""
from roadlib import main, RoadFailure


def road(r):
    r.log_in()

    r.type_line("menu")
    r.expect_screen("menu")
    r.expect_host(lambda line: line == "form open" or line.startswith("form error"), "the form to open")
    form = r.wait_window("^Orders$")
    r.xdotool("windowfocus", "--sync", form)
    # Alt+F opens File with Open highlighted; Down goes on to Save.
    r.key("alt+f")
    r.key("Down")
    r.screenshot("menu-status")
    r.key("F1")
    help_asked = r.expect_host(lambda line: line.startswith("event "), "the host to be asked for Save's help")
    if help_asked != "event Context window 1 value 102 source 129":
        raise RoadFailure(f"the host got {help_asked!r} for F1 on Save")
    r.key("Up", "Return")
    chosen = r.expect_host(lambda line: line.startswith("event "), "the host to hear Open chosen")
    if chosen != "event Context window 1 value 101 source 1":
        raise RoadFailure(f"the host got {chosen!r} for Open")
    r.expect_host(lambda line: line == "form closed", "the form to close")
    r.wait_window_gone("^Orders$")


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",))
