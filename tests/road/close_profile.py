"""File > Close Profile after a login: asked first, as a program runs on the host, the session
ends and the terminal is blank, none of the host's text is left on it (between its first row,
where the caret waits, and its last)."""
from roadlib import MAIN_WINDOW, Picture, RoadFailure, demo_login, main


def text_inside(r, name):
    """The box of the pixels between the first and the last row that are not the background
    the middle of the window shows."""
    cell_w, cell_h, left, top = r.view_cells()
    picture = Picture(r, r.window, name)
    back = picture.at(picture.width // 2, picture.height // 2)
    return picture.box(lambda rgb: rgb != back, int(left), int(top + cell_h) + 1,
                       int(left + 80 * cell_w) - 1, int(top + 24 * cell_h))


def road(r):
    demo_login(r)
    r.expect_on_screen("Welcome to")
    if text_inside(r, "logged_in") is None:
        raise RoadFailure("the host's welcome is not seen inside the screen")
    r.key("alt+f", "c")
    # The host's shell runs: the user is asked before the session ends, and says Yes.
    r.answer_after_menu("Return")
    r.wait_window_gone(MAIN_WINDOW)
    r.window = r.wait_window("ORVEX Work Station")
    r.focus()
    r.screenshot("closed")
    left = text_inside(r, "closed_view")
    if left is not None:
        raise RoadFailure(f"the closed profile's screen still shows text at {left}")


main(road)
