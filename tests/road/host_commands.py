"""The host drives the work station from its stream: a window title, and a mouse report it asks for."""
from roadlib import main


def road(r):
    r.log_in()

    r.type_line("title")
    r.expect_screen("title")
    r.wait_window("ORVEX demo host")

    # The report answers at once, wherever the pointer is: F2 FF, column, row, and the check byte.
    r.type_line("mouse")
    r.expect_screen("mouse")
    r.expect_host(lambda line: line.startswith("typed") and " F2 FF " in line, "the mouse report")


main(road)
