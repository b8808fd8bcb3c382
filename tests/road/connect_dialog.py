"""Connecting through the connect dialog: the program starts without a profile, the user types
an account, a password and the host's address, and the session opens at the demo host."""
from roadlib import MAIN_WINDOW, main


def road(r):
    r.key("alt+s", "c")
    dialog = r.wait_window("Connect")
    r.screenshot("connect")
    r.xdotool("windowfocus", "--sync", dialog)
    r.type_line(f"DEMO:demo@127.0.0.1:{r.host_port}")
    r.expect_screen("banner")
    r.wait_window(MAIN_WINDOW)
    r.focus()
    r.expect_on_screen("Log in as DEMO with the password demo.")


main(road, with_profile=False)
