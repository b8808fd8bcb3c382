"""The form designer's property pane edits a control's caption: a script opened, one of its
dialogs shown, F4 takes the keyboard to the pane's filter, "Caption" leaves that row alone in
the grid, a click on its value opens the editor, a new text is typed and Enter ends it; the
script saved then holds the text for that control.

The road finds the row as the one that the keys into the grid made current."""
import os

from designerlib import form_strip, row_made_current
from roadlib import DESIGNER, demo_login, main, open_designer_script, RoadFailure


def road(r):
    demo_login(r)
    designer = open_designer_script(r, size=("1200", "900"))
    script = os.path.join(r.folder, "forms.rc")
    # The first dialog opens with its last control current: the push button btnCancel.
    r.key("Down", "Down", "Return")
    r.wait_picture(designer, "opened", lambda p: form_strip(p) is not None, "the form on the surface")

    r.key("F4")
    r.type("Caption")
    # Into the grid and to its last row, the only property left.
    row = row_made_current(r, designer, ("Tab", "End"), "caption-row", "the grid's Caption row as the current row")
    r.xdotool("mousemove", "--window", designer, str(row[2] - 12), str((row[1] + row[3]) // 2))
    r.xdotool("click", "1")
    r.key("ctrl+a")
    r.type("Dismiss")
    r.key("Return")
    r.wait_window(DESIGNER + r"forms.rc\*$")
    r.screenshot("edited")
    r.key("ctrl+s")
    r.wait_window(DESIGNER + "forms.rc$")
    with open(script, encoding="latin-1") as f:
        saved = f.read()
    if 'PUSHBUTTON "Dismiss" ,btnCancel' not in saved:
        line = [l for l in saved.splitlines() if "btnCancel" in l]
        raise RoadFailure(f"the saved script's btnCancel line is {line}")
    r.xdotool("windowfocus", "--sync", designer)
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road)
