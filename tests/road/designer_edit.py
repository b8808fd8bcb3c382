"""The form designer edits a form with mouse and keys: a new file, a new dialog from the resource
view's context menu, a button chosen in the tool box and placed by a press, drag and release,
sized by its corner handle, moved by its middle and nudged by an arrow key. Three undos give the
placed button's picture again, and the script saved under a typed name holds the button where
the surface showed it.

The road finds what it points at in screenshots of the designer window: the form by its caption
strip, the selected button by its handles."""
import os
import struct
import subprocess

from designerlib import DESIGNER, Form, form_strip, handles, visible_windows
from roadlib import main, open_designer, RoadFailure, STEP_TIMEOUT


def road(r):
    r.log_in()
    designer = open_designer(r)
    # Large enough for the whole form and every tool bar.
    r.xdotool("windowmove", "--sync", designer, "0", "0")
    r.xdotool("windowsize", "--sync", designer, "1200", "900")
    r.xdotool("windowfocus", "--sync", designer)

    # A new file; the resource view has the focus: down to the "Dialog" group, whose context
    # menu (the Menu key) offers a new dialog first.
    r.key("ctrl+n", "Down")
    shown = visible_windows(r)
    r.key("Menu")
    r._wait(lambda: not visible_windows(r) <= shown, "the resource view's context menu to open")
    r.key("Down", "Return")
    r.wait_window(DESIGNER + r"Untitled\*$")
    # The tool box follows the resource view: "Button" by its letter, chosen with Return.
    r.key("Tab", "b", "Return")

    def picture(name, ready=lambda p: True, within=STEP_TIMEOUT):
        return r.wait_picture(designer, name, ready, f"the designer to show what {name!r} waits for", within)

    form = Form(picture("dialog", lambda p: form_strip(p) is not None))

    def drag(x0, y0, dx, dy):
        r.xdotool("mousemove", "--window", designer, str(x0), str(y0))
        r.xdotool("mousedown", "1")
        for i in range(1, 5):
            r.xdotool("mousemove", "--window", designer, str(x0 + dx * i // 4), str(y0 + dy * i // 4))
        r.xdotool("mouseup", "1")

    def dragged(name, was):
        """The picture once the handles stand away from was in two looks in a row: a look while
        the program still follows the mouse shows the frame that follows it over the handles."""
        seen = []

        def ready(p):
            seen.append(handles(p, form))
            return seen[-1] not in (None, was) and seen[-2:] == [seen[-1]] * 2

        return picture(name, ready)

    # Press, drag and release on the form: the button lands centred where the button went up.
    drag(form.left + 60, form.top + 40, 40, 30)
    placed = dragged("placed", None)
    frame = handles(placed, form)
    centre = ((frame[0] + frame[2]) // 2, (frame[1] + frame[3]) // 2)
    if abs(centre[0] - (form.left + 100)) > 3 or abs(centre[1] - (form.top + 70)) > 3:
        raise RoadFailure(f"the button's handles {frame} are not around the release point")

    # Its bottom-right handle 40 pixels down and right, then its middle 24 pixels, then Left.
    drag(frame[2] - 2, frame[3] - 2, 40, 40)
    sized = dragged("sized", frame)
    grown = handles(sized, form)
    if grown[0] != frame[0] or grown[1] != frame[1] or grown[2] <= frame[2] + 30:
        raise RoadFailure(f"the corner drag gave {grown} from {frame}")
    drag((grown[0] + grown[2]) // 2, (grown[1] + grown[3]) // 2, 24, 24)
    moved = dragged("moved", grown)
    shifted = handles(moved, form)
    if shifted[0] <= grown[0] + 16 or shifted[2] - shifted[0] != grown[2] - grown[0]:
        raise RoadFailure(f"the middle drag gave {shifted} from {grown}")
    r.key("Left")
    nudged = picture("nudged", lambda p: handles(p, form) != shifted)
    if handles(nudged, form)[0] >= shifted[0]:
        raise RoadFailure("the Left arrow did not move the button")

    # Three undos: the placed button's picture again.
    r.key("ctrl+z", "ctrl+z", "ctrl+z")
    undone = picture("undone", lambda p: handles(p, form) == frame)
    difference = subprocess.run(["compare", "-metric", "AE", form.crop(placed, "placed-form"),
                                 form.crop(undone, "undone-form"), "null:"], capture_output=True, text=True)
    if difference.stderr.strip() != "0":
        raise RoadFailure(f"after three undos the form differs from the placed button's in "
                          f"{difference.stderr.strip()} pixels")

    # Saved under a typed name, the script holds the button where the surface showed it.
    script = os.path.join(r.folder, "edited.rc")
    if os.path.exists(script):
        os.remove(script)
    r.key("ctrl+s")
    r.choose_file("^Save Resource File$", script)
    r.wait_window(DESIGNER + "edited.rc$")
    dump = subprocess.run([os.path.join(r.bin, "formtool"), "dump", script], capture_output=True, text=True,
                          check=True).stdout
    rects = [line.split("rect=")[1].split()[0] for line in dump.splitlines() if 'name="Push_' in line]
    want = f"{frame[0] + 3 - form.left},{frame[1] + 3 - form.top},{frame[2] - frame[0] - 5},{frame[3] - frame[1] - 5}"
    if rects != [want]:
        raise RoadFailure(f"the saved button is {rects}, the surface showed {want}:\n{dump}")

    # Opened again from the file, the dialog shows the button, selected, where it was saved.
    r.xdotool("windowfocus", "--sync", designer)
    r.key("ctrl+o")
    r.choose_file("^Open Resource File$", script)

    def shows_a_button_of_the_saved_size(p):
        if form_strip(p) is None:
            return False
        box = handles(p, Form(p))
        return box is not None and (box[2] - box[0], box[3] - box[1]) == (frame[2] - frame[0], frame[3] - frame[1])

    # The file is read once its dialog has gone, and the resource view shows the same tree
    # before and after: keys that came before the reading went to the old tree. The dialog is
    # opened from the first item down until it shows.
    for attempt in range(3):
        r.xdotool("windowfocus", "--sync", designer)
        r.key("Home", "Down", "Down", "Return")
        try:
            reopened = picture("reopened", shows_a_button_of_the_saved_size, STEP_TIMEOUT / 3)
            break
        except RoadFailure:
            if attempt == 2:
                raise
    saved_in, form = form, Form(reopened)
    again = handles(reopened, form)
    if (again[0] - form.left, again[1] - form.top, again[2] - again[0]) != (
            frame[0] - saved_in.left, frame[1] - saved_in.top, frame[2] - frame[0]):
        raise RoadFailure(f"the reopened button's handles {again} differ from the saved place {frame}")
    frame = again

    r.xdotool("windowfocus", "--sync", designer)
    # Copied, the button is "DIALOG" data that another X client reads: a template of one
    # control (its resource header's sizes add up). Served back by that client, it pastes
    # where the mouse clicks.
    r.key("ctrl+c")
    r._wait(lambda: b"DIALOG" in r.read_clipboard("TARGETS").split(), "the clipboard to offer DIALOG")
    data = r.read_clipboard("DIALOG")
    data_size, header_size = struct.unpack_from("<II", data)
    if data_size + header_size != len(data):
        raise RoadFailure(f"the DIALOG data of {len(data)} bytes says {header_size} + {data_size}")
    r.offer_clipboard(data, "DIALOG")
    r.key("ctrl+v")
    target = (form.left + 50, form.top + 20)
    r.xdotool("mousemove", "--window", designer, str(target[0] + 5), str(target[1] + 5))
    r.xdotool("mousemove", "--window", designer, str(target[0]), str(target[1]))
    r.xdotool("click", "1")
    pasted = picture("pasted", lambda p: handles(p, form) not in (None, frame))
    box = handles(pasted, form)
    if abs((box[0] + box[2]) // 2 - target[0]) > 3 or box[2] - box[0] != frame[2] - frame[0]:
        raise RoadFailure(f"the pasted button's handles {box} are not around {target}")
    r.key("ctrl+s")
    r.wait_window(DESIGNER + "edited.rc$")
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road)
