"""A COM line that is lost comes back: the far side of the pty pair goes (the host's line hangs
up), the program says the line was lost and asks whether to connect again; the line is there
again, the user answers Yes, the program opens the COM port again, asks the host for a new
session and the user logs in once more."""
import os

from roadlib import SERIAL_WINDOW, SerialRoad, main, serial_login


def road(r):
    serial_login(r)
    # The line goes: socat ends and takes both ends of the pair with it.
    line = next(p for p in r._processes if p.args[0] == "timeout")
    line.terminate()
    line.wait(timeout=10)
    lost = r.wait_window("^orvexws$")
    r.screenshot("lost")
    r.xdotool("windowfocus", "--sync", lost)
    r.key("Return")
    r._wait(lambda: lost not in r.visible_windows(), "the lost line's notice to close")

    question = r.wait_window("^orvexws$")
    r.screenshot("connect_again")
    # The line is back (a new pair under the same names, the host program on its far end).
    for link in (r.com_device, os.path.join(r.folder, "host")):
        if os.path.lexists(link):
            os.remove(link)
    r._host_lines.clear()
    r._start_demo_host()
    r.xdotool("windowfocus", "--sync", question)
    r.key("Return")  # Yes
    r.expect_host(lambda line: line == "request START", "the host to be asked for a new session")
    r.window = r.wait_window(SERIAL_WINDOW)
    r.focus()
    serial_login(r)
    r.screenshot("logged_in_again")


main(road, road_class=SerialRoad)
