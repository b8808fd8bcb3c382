"""What the designer's roads find in screenshots of the designer window: the form by its caption
strip in the highlight colour, a selected control by its handles in the same colour, the docks'
current rows."""
import os
import subprocess

from roadlib import DESIGNER  # noqa: F401 (the roads take it from here with the rest)
# The style's highlight colour: the form's caption strip and the docks' current rows.
HIGHLIGHT = (48, 140, 198)


def runs(values):
    """Runs of consecutive numbers, as [first, last] pairs."""
    out = []
    for v in values:
        if out and v == out[-1][1] + 1:
            out[-1][1] = v
        else:
            out.append([v, v])
    return out


def visible_windows(r):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=r.env, capture_output=True,
                           text=True).stdout
    return set(found.split())


def highlight_columns(picture):
    return [x for x in range(picture.width)
            if any(picture.at(x, y) == picture.highlight for y in range(0, picture.height, 3))]


def rightmost_highlight(picture):
    """The box of the rightmost run of columns that hold the highlight colour (a dock's current
    row lies right of the form's caption strip when the row is the property grid's)."""
    columns = [x for x in range(picture.width)
               if any(picture.at(x, y) == HIGHLIGHT for y in range(0, picture.height, 2))]
    if not columns:
        return None
    right = columns[-1]
    left = right
    while left - 1 in columns:
        left -= 1
    return picture.box(lambda p: p == HIGHLIGHT, left, 0, right)


class Form:
    """Where the form shows in the designer window: its caption strip in the highlight colour,
    the rightmost thing of that colour (the docks' current rows lie to its left), and the
    client area below it."""

    def __init__(self, picture):
        highlight = picture.highlight
        left, right = runs(highlight_columns(picture))[-1]
        cl, ct, cr, cb = picture.box(lambda p: p == highlight, left, 0, right)
        # The strip's rows are (nearly) all highlight; below it the handles of the selection
        # take the colour too, in a few squares of a row.
        def strip_row(y):
            return sum(picture.at(x, y) == highlight for x in range(cl, cr + 1)) * 5 >= (cr - cl + 1) * 3

        cb = ct
        while cb + 1 < picture.height and strip_row(cb + 1):
            cb += 1
        self.caption = (cl, ct, cr, cb)
        self.left, self.top, self.right = cl, cb + 1, cr
        # Down the client's left column until the workspace's colour shows below the form.
        workspace = picture.at(cr + 12, ct)
        y = self.top
        while y < picture.height - 1 and picture.at(cl, y) != workspace:
            y += 1
        self.bottom = y - 1
        self.window = (cl - 3, ct - 3, cr + 3, self.bottom)

    def crop(self, picture, name):
        l, t, r, b = self.window
        path = os.path.join(os.path.dirname(picture.path), name + ".png")
        subprocess.run(["convert", picture.path, "-crop", f"{r - l + 1}x{b - t + 1}+{l}+{t}", "+repage", path],
                       check=True)
        return path


def handles(picture, form):
    """The frame of the selected control's handles: the box of the solid 6 x 6 squares of the
    highlight colour in the client."""
    colour = picture.highlight

    def square_at(x, y):
        return all(picture.at(x + i, y + j) == colour for i in range(6) for j in range(6))

    corners = [(x, y) for y in range(form.top, form.bottom - 4) for x in range(form.left, form.right - 4)
               if picture.at(x, y) == colour and square_at(x, y)]
    if not corners:
        return None
    xs, ys = [x for x, _ in corners], [y for _, y in corners]
    return (min(xs), min(ys), max(xs) + 5, max(ys) + 5)
