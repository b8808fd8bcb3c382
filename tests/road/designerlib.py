"""What the designer's roads find in screenshots of the designer window, wherever its panes dock:
the form by its caption strip in the highlight colour with the workspace around it, a selected
control by its handles in the same colour, a pane's row by what the keys made current, the tool
box's rows by the list whose current row End and Home move."""
import os
import subprocess

from roadlib import DESIGNER, RoadFailure  # noqa: F401 (the roads take DESIGNER from here with the rest)
# The style's highlight colour: the form's caption strip, the handles and the panes' current rows.
HIGHLIGHT = (48, 140, 198)
# The style's dark colour: the workspace around the form.
WORKSPACE = (159, 159, 159)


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
            if any(picture.at(x, y) == HIGHLIGHT for y in range(0, picture.height, 3))]


def _caption_strip(picture, left, right):
    """The caption strip's box in the highlight columns left..right: its rows are (nearly) all
    highlight; below it the handles of the selection take the colour too, in a few squares of a
    row."""
    cl, ct, cr, cb = picture.box(lambda p: p == HIGHLIGHT, left, 0, right)

    def strip_row(y):
        return sum(picture.at(x, y) == HIGHLIGHT for x in range(cl, cr + 1)) * 5 >= (cr - cl + 1) * 3

    cb = ct
    while cb + 1 < picture.height and strip_row(cb + 1):
        cb += 1
    return cl, ct, cr, cb


def _in_workspace(picture, strip):
    """Whether the workspace shows left of the strip and above it, past the form's frame: a pane's
    current row has its list around it instead."""
    cl, ct, cr, _ = strip
    return cl >= 6 and ct >= 6 and picture.at(cl - 6, ct + 2) == WORKSPACE and \
        picture.at((cl + cr) // 2, ct - 6) == WORKSPACE


def form_strip(picture):
    """The box of the form's caption strip, or None while no form shows."""
    for left, right in runs(highlight_columns(picture)):
        strip = _caption_strip(picture, left, right)
        if _in_workspace(picture, strip):
            return strip
    return None


class Form:
    """Where the form shows in the designer window: its caption strip and the client area below."""

    def __init__(self, picture):
        strip = form_strip(picture)
        if strip is None:
            raise RoadFailure(f"no form shows in {picture.path}")
        cl, ct, cr, cb = strip
        self.caption = strip
        self.left, self.top, self.right = cl, cb + 1, cr
        # Down the client's left column until the workspace shows below the form.
        y = self.top
        while y < picture.height - 1 and picture.at(cl, y) != WORKSPACE:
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
    def square_at(x, y):
        return all(picture.at(x + i, y + j) == HIGHLIGHT for i in range(6) for j in range(6))

    corners = [(x, y) for y in range(form.top, form.bottom - 4) for x in range(form.left, form.right - 4)
               if picture.at(x, y) == HIGHLIGHT and square_at(x, y)]
    if not corners:
        return None
    xs, ys = [x for x, _ in corners], [y for _, y in corners]
    return (min(xs), min(ys), max(xs) + 5, max(ys) + 5)


def blue(rgb):
    """A highlight's blue: a list with the focus shades its current row from top to bottom, so no
    one colour marks it."""
    return rgb[2] > 150 and rgb[2] - rgb[0] > 100


def made_current(before, after):
    """The box of the highlight that after shows where before showed no blue: the row that the
    keys sent between the two pictures made current, in whichever pane has the focus."""
    xs, ys = [], []
    for y in range(after.height):
        for x in range(0, after.width, 2):
            if after.at(x, y) == HIGHLIGHT and not blue(before.at(x, y)):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def row_made_current(r, window, keys, name, what):
    """Sends the keys and gives the box of the one row they made current (name.png shows it)."""
    before = r.wait_picture(window, name + "-before", lambda p: True, "the designer")
    r.key(*keys)

    def one_row(picture):
        box = made_current(before, picture)
        return box is not None and box[3] - box[1] < 30

    return made_current(before, r.wait_picture(window, name, one_row, what))


def current_rows(picture, x):
    """The rows down the column x in a highlight's blue, as [top, bottom] runs."""
    return runs([y for y in range(picture.height) if blue(picture.at(x, y))])


class ToolBox:
    """The tool box's rows: the list whose current row went from its first tool (in first) to its
    last one (in last), the keys End (and Home back) having gone to it, which chooses no tool."""

    def __init__(self, x, first, last, count):
        self.x, self.first, self.bottom = x, first, last[1]
        self.pitch = (last[0] - first[0]) / (count - 1)

    @staticmethod
    def between(first, last, count):
        """The tool box of count rows whose current row moved from first to last, or None."""
        def moved(x):
            return current_rows(first, x) != current_rows(last, x)

        columns = [x for x in range(0, first.width, 2) if moved(x)]
        if not columns:
            return None
        # Near the right end of the rows, where no text is.
        right = columns[-1]
        while right + 1 < first.width and moved(right + 1):
            right += 1
        x = right - 3
        top = [run for run in current_rows(first, x) if run not in current_rows(last, x)]
        bottom = [run for run in current_rows(last, x) if run not in current_rows(first, x)]
        if len(top) != 1 or len(bottom) != 1 or bottom[0][0] <= top[0][0]:
            return None
        return ToolBox(x, top[0], bottom[0], count)

    def current(self, picture):
        """The tool box's current row, or None."""
        rows = [run for run in current_rows(picture, self.x) if self.first[0] <= run[0] <= self.bottom]
        return rows[0] if len(rows) == 1 else None
