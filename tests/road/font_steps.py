"""Larger Font never pushes the cursor out of sight: logged in at the demo host, the user types
a word that the host echoes at the cursor, then steps the font up 1, 3 and 8 times (Ctrl+=),
with the font following the window (the demo profile's) and with a font of its own. After
each step the cursor's block stands whole inside the terminal's picture (the screen's
background around the window's middle, between the bars), and the frame stands whole on the
screen."""
from roadlib import Road, RoadFailure, demo_login, main_of_runs

SCREEN = (1280, 1024)  # the size roadlib's Xvfb runs at
WORD = "MARKER"
CURSOR = (255, 255, 127)  # the cursor's block in the default colours


def cursor_box(picture):
    return picture.box(lambda rgb: rgb == CURSOR)


def cursor_in_view(picture, least_height=None):
    """Whether the cursor's block is seen whole: the screen's background beside it, left and
    right, and no lower than the block of a smaller font (a bar cuts off none of it)."""
    cursor = cursor_box(picture)
    if cursor is None:
        return False  # out of sight (or blinked off: looked at again)
    back = picture.at(picture.width // 2, picture.height // 2)
    left, top, right, bottom = cursor
    middle = (top + bottom) // 2
    beside = all(0 <= x < picture.width and picture.at(x, middle) == back for x in (left - 1, right + 1))
    return beside and (least_height is None or bottom - top + 1 >= least_height)


class FontRoad(Road):
    def __init__(self, name, fitted):
        super().__init__(name, window_manager=True)
        self.fitted = fitted

    def _start_program(self):
        if not self.fitted:
            with open(self.profile, "rb") as f:
                text = f.read()
            with open(self.profile, "wb") as f:
                f.write(text.replace(b"FONTADJ=ON", b"FONTADJ=OFF"))
        super()._start_program()


def check(name, fitted):
    with FontRoad(name, fitted) as r:
        demo_login(r)
        # A blank after it: the cursor's block stands beside the word, not on its last letter.
        r.type(WORD + " ")
        picture = r.wait_picture(r.window, "typed", cursor_in_view, "the cursor before the font steps")
        done = 0
        for steps in (1, 3, 8):
            before = cursor_box(picture)
            height = before[3] - before[1] + 1
            r.focus()
            r.key(*["ctrl+equal"] * (steps - done))
            done = steps
            # Looked at until the larger font shows (the cells change, the block moves with
            # them), then it must be in view.
            picture = r.wait_picture(r.window, f"larger_{steps}",
                                     lambda p: cursor_in_view(p, height) and cursor_box(p) != before,
                                     f"the cursor's block, moved on, inside the view after {steps} Larger steps")
            x, y, width, height = r.outer_geometry()
            r.screenshot(f"screen_{steps}")
            if x < 0 or y < 0 or x + width > SCREEN[0] or y + height > SCREEN[1]:
                raise RoadFailure(f"{name}: after {steps} steps the frame stands at {x},{y} {width}x{height}")


main_of_runs(lambda: check("font_steps_fitted", True), lambda: check("font_steps_own_font", False))
