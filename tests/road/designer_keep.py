"""The form designer keeps what it does not edit. A hand-written script, with a tree and a control
of a class the designer has no picture of, is opened; one label is clicked and nudged by an arrow
key and the script saved: every other line of the file keeps its bytes, also those of a button
deleted and brought back by undo before; the button duplicated keeps its status text and handler.
Then a whole form of a
second script is copied, pasted into a new file and saved: the new script holds the same dialog,
its button's icon, status text and handler included. Last, a form that another program put on
the clipboard with a list of items is pasted and copied again: the items are still there.

The road finds the form and the label in screenshots of the designer window, as designer_edit."""
import os
import struct

from designerlib import DESIGNER, Form, form_strip, handles
from roadlib import demo_login, main, open_designer, RoadFailure

KEPT = (
    "// Orders, kept by hand\r\n"
    "ORDERS DIALOG 10, 10, 360, 240\r\n"
    "CAPTION \"Orders\"\r\n"
    "STYLE DS_MODALFRAME | WS_POPUP\r\n"
    "BEGIN\r\n"
    "    LTEXT \"Name:\", lblName, 8, 8, 60, 16\r\n"
    "    EDITTEXT txtName, 76, 8, 200, 20, 0, \"\", \"\"\r\n"
    "    CONTROL \"\", Tree_5, \"SysTreeView32\", TVS_HASLINES | WS_BORDER, 8, 36, 160, 120\r\n"
    "\r\n"
    "    CONTROL \"x\", Odd_6, \"SomeClass\", WS_CHILD, 180, 36, 60, 20\r\n"
    "    PUSHBUTTON \"OK\", btnOk,\r\n"
    "               270, 200, 80, 24, \"Saves the order\"\r\n"
    "END\r\n"
    "ORDERS EVENTS\r\n"
    "BEGIN\r\n"
    "    btnOk, wEVENT_Click, SaveOrder;\r\n"
    "END\r\n")

# In the designer's own layout, so the pasted form's lines can be compared with these.
SALES = [
    "SALES DIALOG 20, 20, 340, 220",
    "STYLE ds_modalframe | ws_popup",
    "CAPTION \"Sales\"",
    "BEGIN",
    "\tPUSHBUTTON \"Save\" ,btnSave, 230, 180, 90, 28,\"Saves the sale\", PB_ILEFT|ICN_SAVE",
    "\tLISTBOX  lstItems, 10, 10, 200, 150, \"The items\"",
    "END",
    "SALES EVENTS",
    "BEGIN",
    "\tbtnSave, wEVENT_Click, SaveSale;",
    "END",
]


def road(r):
    demo_login(r)
    designer = open_designer(r)
    r.xdotool("windowmove", "--sync", designer, "0", "0")
    r.xdotool("windowsize", "--sync", designer, "1200", "900")

    def picture(name, ready):
        return r.wait_picture(designer, name, ready, f"the designer to show what {name!r} waits for")

    def open_script(name, text, title):
        path = os.path.join(r.folder, name)
        with open(path, "wb") as f:
            f.write(text.encode("latin-1"))
        r.xdotool("windowfocus", "--sync", designer)
        r.key("ctrl+o")
        r.choose_file("^Open Resource File$", path)
        r.wait_window(DESIGNER + title)
        # The file's first dialog, from the resource view.
        for attempt in range(3):
            r.xdotool("windowfocus", "--sync", designer)
            r.key("Home", "Down", "Down", "Return")
            try:
                return path, Form(picture(name + "-open", lambda p: form_strip(p) is not None))
            except RoadFailure:
                if attempt == 2:
                    raise

    # 1. The button deleted and the delete undone, then a click on the label and one Right: only
    # the label's line changes (the button's status text, continued line and handler are back).
    kept, form = open_script("kept.rc", KEPT, "kept.rc$")
    r.xdotool("mousemove", "--window", designer, str(form.left + 310), str(form.top + 212))
    r.xdotool("click", "1")
    r.key("Delete")
    r.wait_window(DESIGNER + r"kept.rc\*$")
    r.screenshot("button-deleted")
    r.key("ctrl+z")
    r.wait_window(DESIGNER + "kept.rc$")
    r.xdotool("mousemove", "--window", designer, str(form.left + 20), str(form.top + 14))
    r.xdotool("click", "1")
    chosen = picture("label-chosen", lambda p: handles(p, form) is not None)
    r.key("Right")
    picture("label-nudged", lambda p: handles(p, form) not in (None, handles(chosen, form)))
    r.wait_window(DESIGNER + r"kept.rc\*$")
    r.key("ctrl+s")
    r.wait_window(DESIGNER + "kept.rc$")
    with open(kept, "rb") as f:
        saved = f.read().decode("latin-1")
    before, after = KEPT.split("\r\n"), saved.split("\r\n")
    changed = [(b, a) for b, a in zip(before, after) if b != a]
    if len(before) != len(after) or len(changed) != 1 or "lblName" not in changed[0][1]:
        raise RoadFailure(f"the nudge changed more than the label's line:\n{saved!r}")

    # The button duplicated and placed: the copy has its status text and its handler.
    r.xdotool("mousemove", "--window", designer, str(form.left + 310), str(form.top + 212))
    r.xdotool("click", "1")
    r.key("ctrl+d")
    r.xdotool("mousemove", "--window", designer, str(form.left + 60), str(form.top + 200))
    r.xdotool("click", "1")
    r.wait_window(DESIGNER + r"kept.rc\*$")
    r.screenshot("button-duplicated")
    r.key("ctrl+s")
    r.wait_window(DESIGNER + "kept.rc$")
    with open(kept, "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")
    copies = [line.split(",")[1].strip() for line in lines
              if line.lstrip().startswith("PUSHBUTTON") and "Saves the order" in line]
    if len(copies) != 1 or f"\t{copies[0]}, wEVENT_Click, SaveOrder;" not in lines:
        raise RoadFailure(f"the duplicated button lost its status text or handler:\n{lines}")

    # 2. The whole form of another script, copied, pasted into a new file and saved.
    sales, form = open_script("sales.rc", "\r\n".join(SALES) + "\r\n", "sales.rc$")
    r.xdotool("mousemove", "--window", designer, str(form.left + 300), str(form.top + 60))
    r.xdotool("click", "1")
    r.key("ctrl+c")
    r._wait(lambda: b"SaveSale\0" in r.read_clipboard("DIALOG"), "the clipboard to hold the whole form")
    r.key("ctrl+n")
    r.wait_window(DESIGNER + "Untitled$")
    r.key("ctrl+v")
    r.wait_window(DESIGNER + r"Untitled\*$")
    r.screenshot("pasted-form")
    pasted = os.path.join(r.folder, "pasted.rc")
    r.key("ctrl+s")
    r.choose_file("^Save Resource File$", pasted)
    r.wait_window(DESIGNER + "pasted.rc$")
    with open(pasted, "rb") as f:
        lines = [line for line in f.read().decode("latin-1").split("\r\n") if line]
    name = lines[0].split()[0] if lines else ""
    if [line.replace(name, "SALES", 1) for line in lines] != SALES:
        raise RoadFailure(f"the pasted form was saved as {lines}")

    # 3. Another program's form with a list of three items: pasted, then copied again.
    with open(os.path.join(os.path.dirname(__file__), "..", "designer", "golden", "template.bin"), "rb") as f:
        foreign = f.read()
    r.offer_clipboard(foreign, "DIALOG")
    r.xdotool("windowfocus", "--sync", designer)
    r.key("ctrl+v")
    r.wait_window(DESIGNER + r"pasted.rc\*$")
    r.screenshot("foreign-form")
    r.key("ctrl+c")
    r._wait(lambda: r.read_clipboard("DIALOG") not in (b"", foreign), "the designer to copy the pasted form")
    again = r.read_clipboard("DIALOG")
    items = struct.pack("<III", 12, 0, 3)
    for part in (b"lstOrders\0", items, b"bb\0", b"OnOk\0", b"Saves\0", b"OnClose\0"):
        if part not in again:
            raise RoadFailure(f"the form copied again lacks {part!r}")
    r.key("ctrl+s")
    r.wait_window(DESIGNER + "pasted.rc$")
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road)
