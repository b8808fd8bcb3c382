"""A small window: at 560x380 the font follows the window, and the whole screen, the prompt row
too, is on the display, as OCR of the window reads it."""
from roadlib import main


def road(r):
    r.log_in()
    r.xdotool("windowsize", "--sync", r.window, "560", "380")
    r.focus()
    r.expect_in_window("small", "Type help for the commands", "DEMO>")


main(road)
