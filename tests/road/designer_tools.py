"""The form designer places one control of every tool of the tool box, each chosen with a click
on its row and placed with a click on the form, the last ones against the form's edges; the greyed
TreeList places nothing. The script saved under a typed name holds every kind where the surface
showed it. The designer is closed and opened again, the file opened, and the dialog shows every
control where it was: its picture is the one before the save, and the label nudged there and back
saves the same bytes."""
import os
import subprocess

from designerlib import DESIGNER, Form, form_strip, handles, ToolBox, visible_windows
from roadlib import demo_login, main, open_designer, RoadFailure, STEP_TIMEOUT

# The tool box's rows from the top, the item kind formtool dumps for each placed one.
TOOLS = ["Pointer", "Label", "Button", "TextBox", "SpinButton", "CheckBox", "RadioButton", "GroupBox",
         "PictureBox", "ListBox", "ComboBox", "TreeList", "ProgressBar", "DateTimePicker"]
KINDS = {"Label": 8, "Button": 6, "TextBox": 10, "SpinButton": 7, "CheckBox": 5, "RadioButton": 4,
         "GroupBox": 2, "PictureBox": 13, "ListBox": 3, "ComboBox": 11, "ProgressBar": 14, "DateTimePicker": 15}


def road(r):
    demo_login(r)
    designer = open_designer(r)
    r.xdotool("windowmove", "--sync", designer, "0", "0")
    r.xdotool("windowsize", "--sync", designer, "1200", "900")
    r.xdotool("windowfocus", "--sync", designer)
    r.key("ctrl+n", "Down")
    shown = visible_windows(r)
    r.key("Menu")
    r._wait(lambda: not visible_windows(r) <= shown, "the resource view's context menu to open")
    r.key("Down", "Return")
    r.wait_window(DESIGNER + r"Untitled\*$")

    def picture(name, ready=lambda p: True):
        return r.wait_picture(designer, name, ready, f"the designer to show what {name!r} waits for")

    def click(x, y):
        r.xdotool("mousemove", "--window", designer, str(x), str(y))
        r.xdotool("click", "1")

    # The tool box follows the resource view: End makes its last tool current, Home its first,
    # and neither chooses one. Where the current row went is where the tool box's rows are.
    r.key("Tab")
    first = picture("dialog", lambda p: form_strip(p) is not None)
    form = Form(first)
    r.key("End")
    tools = ToolBox.between(first, picture("last-tool", lambda p: ToolBox.between(first, p, len(TOOLS))), len(TOOLS))
    r.key("Home")
    picture("first-tool", lambda p: tools.current(p) == tools.first)
    pointer = tools.first
    pitch = tools.pitch

    # Where each kind goes: a grid inside, then against the right and bottom edges.
    width, height = form.right - form.left, form.bottom - form.top
    places = [(form.left + 60 + 120 * (i % 4), form.top + 40 + 60 * (i // 4)) for i in range(9)]
    places += [(form.right - 2, form.top + 120), (form.left + 60, form.bottom - 2), (form.right - 2, form.bottom - 2)]
    placed = {}
    for row, tool in enumerate(TOOLS):
        if tool == "Pointer":
            continue
        click(tools.x, round(pointer[0] + row * pitch + pitch / 2))
        if tool == "TreeList":
            # Greyed: the pointer stays chosen, and a click on the form places nothing.
            chosen = picture("treelist", lambda p: True)
            if tools.current(chosen) != pointer:
                raise RoadFailure("a click on the greyed TreeList chose it")
            continue
        # The chosen row shows; its place gives the rows' pitch more exactly.
        chosen = picture("chose-" + tool, lambda p: tools.current(p) not in (None, pointer))
        got = tools.current(chosen)
        if abs(got[0] - (pointer[0] + row * pitch)) > 2:
            raise RoadFailure(f"{tool}'s row is at {got}, not {row} rows below the pointer at {pointer}")
        pitch = (got[0] - pointer[0]) / row
        x, y = places[len(placed)]
        before = handles(chosen, form)
        click(x, y)
        shot = picture("placed-" + tool, lambda p: handles(p, form) not in (None, before))
        placed[tool] = handles(shot, form)
    kept = form.crop(shot, "before-save")

    script = os.path.join(r.folder, "tools.rc")
    if os.path.exists(script):
        os.remove(script)
    r.key("ctrl+s")
    r.choose_file("^Save Resource File$", script)
    r.wait_window(DESIGNER + "tools.rc$")
    dump = subprocess.run([os.path.join(r.bin, "formtool"), "dump", script], capture_output=True, text=True,
                          check=True).stdout
    items = {}
    for line in dump.splitlines():
        if line.startswith("  item "):
            kind = int(line.split("kind=")[1].split()[0])
            items.setdefault(kind, []).append([int(v) for v in line.split("rect=")[1].split()[0].split(",")])
    if sorted(items) != sorted(set(KINDS.values()) | {1}) or any(len(v) != 1 for v in items.values()):
        raise RoadFailure(f"the saved script does not hold one control of each kind:\n{dump}")
    form_width, form_height = items[1][0][2], items[1][0][3]
    for index, (tool, frame) in enumerate(placed.items()):
        x, y, w, h = items[KINDS[tool]][0]
        if x < 0 or y < 0 or x + w > form_width or y + h > form_height:
            raise RoadFailure(f"{tool} is saved at {x},{y},{w},{h}, outside its form of {form_width} x {form_height}")
        # Away from the edges all its handles show: the saved rectangle is the one they frame.
        want = [frame[0] + 3 - form.left, frame[1] + 3 - form.top, frame[2] - frame[0] - 5, frame[3] - frame[1] - 5]
        if index < 9 and [x, y, w, h] != want:
            raise RoadFailure(f"{tool} is saved at {x},{y},{w},{h}; the surface showed it at {want}:\n{dump}")
    saved = open(script, "rb").read()

    # Closed and opened again, with the file.
    r.xdotool("windowfocus", "--sync", designer)
    r.key("Escape")
    r.wait_window_gone(DESIGNER)
    r.focus()
    r.key("alt+s", "g")
    designer = r.wait_window(DESIGNER + "Untitled$")
    r.xdotool("windowmove", "--sync", designer, "0", "0")
    r.xdotool("windowsize", "--sync", designer, "1200", "900")
    r.xdotool("windowfocus", "--sync", designer)
    r.key("ctrl+o")
    r.choose_file("^Open Resource File$", script)
    r.wait_window(DESIGNER + "tools.rc$")
    last = placed[TOOLS[-1]]
    for attempt in range(3):
        r.xdotool("windowfocus", "--sync", designer)
        r.key("Home", "Down", "Down", "Return")
        try:
            reopened = r.wait_picture(designer, "reopened", lambda p: (
                form_strip(p) is not None and handles(p, Form(p)) is not None), "the dialog to show",
                STEP_TIMEOUT / 3)
            break
        except RoadFailure:
            if attempt == 2:
                raise
    again = Form(reopened)
    if (again.left, again.top) != (form.left, form.top):
        raise RoadFailure(f"the reopened form is at {again.window}, it was at {form.window}")
    if handles(reopened, again) != last:
        raise RoadFailure(f"the last control's handles are {handles(reopened, again)}, they were {last}")
    difference = subprocess.run(["compare", "-metric", "AE", kept, again.crop(reopened, "reopened-form"), "null:"],
                                capture_output=True, text=True)
    if difference.stderr.strip() != "0":
        raise RoadFailure(f"the reopened form differs from the saved one in {difference.stderr.strip()} pixels")

    # The label chosen with a click, nudged right and back: saved again, the file has the same
    # bytes.
    r.xdotool("windowfocus", "--sync", designer)
    label = placed["Label"]
    click((label[0] + label[2]) // 2, (label[1] + label[3]) // 2)
    picture("label", lambda p: handles(p, again) == label)
    r.key("Right", "Left")
    r.wait_window(DESIGNER + r"tools.rc\*$")
    r.key("ctrl+s")
    r.wait_window(DESIGNER + "tools.rc$")
    if open(script, "rb").read() != saved:
        raise RoadFailure("saved again from the reopened form, the script changed")
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road)
