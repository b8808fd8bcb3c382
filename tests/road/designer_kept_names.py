"""The form designer keeps a line it does not show, a tree, and its name stays that line's: a
hand-written script is opened, its button made current and, in the property pane, given the
tree's name. The designer refuses the name with a box that says why, and a save afterwards
holds the name once, on the tree's line.

The road finds the pane's row as designer_props does: the one that the keys into the grid made
current."""
import os

from designerlib import DESIGNER, form_strip, row_made_current
from roadlib import demo_login, main, open_designer, RoadFailure

SCRIPT = (
    "ORDERS DIALOG 10, 10, 360, 240\r\n"
    "CAPTION \"Orders\"\r\n"
    "STYLE DS_MODALFRAME | WS_POPUP\r\n"
    "BEGIN\r\n"
    "    LTEXT \"Name:\", lblName, 8, 8, 60, 16\r\n"
    "    CONTROL \"\", Tree_5, \"SysTreeView32\", TVS_HASLINES | WS_BORDER, 8, 36, 160, 120\r\n"
    "    PUSHBUTTON \"OK\", btnOk, 270, 200, 80, 24\r\n"
    "END\r\n")


def road(r):
    demo_login(r)
    designer = open_designer(r)
    r.xdotool("windowmove", "--sync", designer, "0", "0")
    r.xdotool("windowsize", "--sync", designer, "1200", "900")
    script = os.path.join(r.folder, "kept.rc")
    with open(script, "wb") as f:
        f.write(SCRIPT.encode("latin-1"))
    r.xdotool("windowfocus", "--sync", designer)
    r.key("ctrl+o")
    r.choose_file("^Open Resource File$", script)
    r.wait_window(DESIGNER + "kept.rc$")

    # The dialog, from the resource view; it opens with its last control current: btnOk.
    for attempt in range(3):
        r.xdotool("windowfocus", "--sync", designer)
        r.key("Home", "Down", "Down", "Return")
        try:
            r.wait_picture(designer, "opened", lambda p: form_strip(p) is not None, "the form on the surface")
            break
        except RoadFailure:
            if attempt == 2:
                raise

    r.key("F4")
    r.type("Handle ID")
    row = row_made_current(r, designer, ("Tab", "End"), "name-row", "the grid's Handle ID row")
    r.xdotool("mousemove", "--window", designer, str(row[2] - 12), str((row[1] + row[3]) // 2))
    r.xdotool("click", "1")
    r.key("ctrl+a")
    r.type("Tree_5")
    before = r.visible_windows()
    r.key("Return")
    r._wait(lambda: r.visible_windows() - before, "the box that refuses the name")
    box = sorted(r.visible_windows() - before)[0]
    r.window_picture("refused", window=box)
    r.expect_in_window("refused", "Tree_5", "is used by another item already", window=box)
    r.answer_new_window(before, "Return", "the box that refuses the name")

    r.xdotool("windowfocus", "--sync", designer)
    r.key("ctrl+s")
    with open(script, encoding="latin-1") as f:
        saved = f.read()
    if saved.count("Tree_5") != 1 or "btnOk" not in saved:
        raise RoadFailure(f"the script after the refused name is {saved!r}")
    r.xdotool("windowfocus", "--sync", designer)
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road)
