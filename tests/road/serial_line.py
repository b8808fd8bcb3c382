"""A terminal session over a COM port: `orvexws COM1`, with COM1 mapped to one end of a socat pty
pair and the demo host program on the other end. The user agrees to use the serial line; the
start-up connection asks the host for its session with START in the terminal's frames, the host
greets it, the user logs in and runs a command (the keys reach the host as scan codes), and
Session > Disconnect ends the host session with STOP."""
from roadlib import SERIAL_WINDOW, SerialRoad, main, serial_disconnect, serial_login_and_help


def road(r):
    serial_login_and_help(r)
    r.wait_window(SERIAL_WINDOW)
    r.focus()
    serial_disconnect(r)
    r.screenshot("disconnected")


main(road, road_class=SerialRoad)
