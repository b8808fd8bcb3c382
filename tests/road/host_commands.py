"""The host drives the work station from its stream: a window title, and a mouse report it asks for."""
from roadlib import main


def road(r):
    r.log_in()

    r.type_line("title")
    r.expect_screen("title")
    r.wait_window("ORVEX demo host")

    # The host asks for the pointer's moves and where the pointer is: the report answers at once,
    # wherever the pointer is (F2 FF, column, row, the check byte), and the host shows it.
    r.type_line("mouse")
    r.expect_screen("mouse")
    r.expect_host(lambda line: line.startswith("mouse report: column "), "the mouse report")


main(road)
