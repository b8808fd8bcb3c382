"""A terminal session over a COM port: `orvexws COM1`, with COM1 mapped to one end of a socat pty
pair and the demo host program on the other end. The user agrees to use the serial line; the
window names the line (port, device, settings) and waits for the host, which has said nothing
and is claimed to be nothing; a key wakes the host, the user logs in and runs a command, and the
keys reach the host as scan codes."""
from roadlib import SerialRoad, main, serial_login_and_help


def road(r):
    serial_login_and_help(r)
    # The host has answered: the window no longer waits for it.
    r.wait_window("^COM1 .* 9600 8N1 - ORVEX Work Station")


main(road, road_class=SerialRoad)
