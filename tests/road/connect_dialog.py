"""Connecting through the connect dialog: the program starts without a profile, the user types
an account, a password and the host's address, and the session opens at the demo host."""
from roadlib import main


def road(r):
    r.connect_through_dialog(screenshot="connect")
    r.expect_on_screen("Log in as DEMO with the password demo.")


main(road, with_profile=False)
