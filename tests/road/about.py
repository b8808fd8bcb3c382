"""The About box opened from the Help menu while connected: the host's server and the address."""
from roadlib import main


def road(r):
    r.log_in()

    r.key("alt+h", "a")
    about = r.wait_window("About")
    r.screenshot("about")
    r.xdotool("windowfocus", "--sync", about)
    r.key("Return")
    r.wait_window_gone("About")


main(road)
