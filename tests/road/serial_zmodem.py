"""ZMODEM over a COM port, both ways, against lrzsz on the host's end of a socat pty pair: the
user logs in over the line, the host runs sz and the work station, seeing the sender's start in
the line's stream, asks before it takes the file, which lands whole in its transfer folder; then
the user sends a file from Session > File Transfer (the host's server answers START but lists
no folders),
choosing it in the selection dialog, the work station types the host's ZMODEM receive command
and the host's rz receives it whole."""
import os

from roadlib import SerialRoad, main, open_line_selection, receive_host_sz, serial_login, sha256


def road(r):
    serial_login(r)

    receive_host_sz(r)
    # The terminal is the host's again.
    r.focus()
    r.type_line("help")
    r.expect_screen("help")

    # A file of every byte value, larger than one ZMODEM subpacket, goes the other way.
    outgoing = os.path.join(r.folder, "outgoing.bin")
    with open(outgoing, "wb") as data:
        data.write(bytes(range(256)) * 97 + b"the end\n")
    open_line_selection(r, receive=False)
    # The PC folder has the focus; the mask shows the one file, which the list then selects.
    r.key("ctrl+a")
    r.type(r.folder)
    r.key("Tab")
    r.key("ctrl+a")
    r.type("outgoing.bin")
    r.key("Tab", "ctrl+a")
    r.screenshot("selection")
    r.key("Return")
    ended = r.expect_host(lambda line: line.startswith("rz ended"), "rz to end")
    assert ended == "rz ended 0", ended
    arrived = os.path.join(r.host_files, "outgoing.bin")
    r._wait(lambda: os.path.exists(arrived) and sha256(arrived) == sha256(outgoing), "the sent file to arrive whole")
    r.screenshot("sent")


# ZMODEM is switched off until the user turns it on.
main(road, road_class=SerialRoad, settings={"ZMODEM Disabled": "No"})
