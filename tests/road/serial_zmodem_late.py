"""ZMODEM from the host on `orvexws COM1` answered late: the host runs sz, whose wait for an
answer to its offer is 60 s, and the user thinks 65 s before answering Receive. The work station
keeps the sender waiting meanwhile, the file lands whole, and afterwards the host reads the
user's keys as typed: no protocol byte left a key (Shift) held."""
from roadlib import SerialRoad, main, receive_host_batch, serial_login


def road(r):
    serial_login(r)
    receive_host_batch(r, "sz", "sz", [r.host_welcome_file], think=65)
    r.focus()
    r.type_line("help")
    assert r.expect_screen("help") == "help\\x0D", r.codes
    r.expect_on_screen("logout    ends the session and logs in again")


main(road, road_class=SerialRoad)
