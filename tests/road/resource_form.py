"""A form the host runs from its resource script ("resources"): the script comes through the
host-file cache, its form shows with its controls, and the host finds the OK button by name."""
from roadlib import main, RoadFailure


def road(r):
    r.log_in()

    r.type_line("resources")
    r.expect_screen("resources")
    opened = r.expect_host(lambda line: line.startswith("resources "), "the script's form to run")
    if opened != "resources form open":
        raise RoadFailure(f"the host said {opened!r}")
    button = r.expect_host(lambda line: line.startswith("resources "), "the OK button's window")
    if not button.startswith("resources button window ") or int(button.split()[-1]) <= 1:
        raise RoadFailure(f"the host said {button!r}")
    r.wait_window("^Order from a script$")
    r.screenshot("resource-form")


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",))
