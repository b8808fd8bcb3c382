"""A file the host sends (FTX_REC) lands in the transfer folder, and goes back (FTX_SEND)."""
import os

from roadlib import main

WELCOME = b"Welcome to the ORVEX demo host.\r\nThis file came by FTX.\r\n"


def road(r):
    r.log_in()

    r.type_line("putfile")
    r.expect_screen("putfile")
    # The result comes back typed, "0000" and Enter, as the host asked.
    assert r.typed_result("the result of the host's send") == "0000"
    # The demo host's prompt takes the typed result for a line of its own.
    r.expect_screen("unknown")
    received = os.path.join(r.folder, "data", "orvexws", "Transfer", "welcome.txt")
    with open(received, "rb") as f:
        assert f.read() == WELCOME, "the file arrived changed"

    r.type_line("getfile")
    r.expect_screen("getfile")
    assert r.typed_result("the result of the host's fetch") == "0000"
    r.expect_screen("unknown")


main(road)
