"""A terminal session over a COM port: `orvexws COM1`, with COM1 mapped to one end of a socat pty
pair and the demo host program on the other end. The user agrees to use the serial line; the
start-up connection asks the host for its session with START in the terminal's frames, the host
greets it, the user logs in and runs a command (the keys reach the host as scan codes), and
Session > Disconnect ends the host session with STOP."""
from roadlib import SERIAL_WINDOW, SerialRoad, main, serial_login_and_help


def road(r):
    serial_login_and_help(r)
    r.wait_window(SERIAL_WINDOW)
    r.focus()
    r.key("alt+s", "d")

    def stopped():
        # A question whether to leave the host's shell running is answered Yes.
        for question in r._run(["xdotool", "search", "--onlyvisible", "--name", "^orvexws$"], check=False).split():
            r.xdotool("windowfocus", "--sync", question)
            r.key("alt+y")
        r.host_line_ready()
        return "request STOP" in r._host_lines

    r._wait(stopped, "the host session to be stopped")
    r.screenshot("disconnected")


main(road, road_class=SerialRoad)
