"""Print Screen from the File menu: the print dialog offers the private scheduler's queue, and
the hard copy of the screen reaches that queue as one page holding the screen's picture, black
on white as hard copies print by default."""
import os
import subprocess
import time

from roadlib import RoadFailure, STEP_TIMEOUT, main


def road(r):
    r.log_in()

    r.key("alt+f", "p")
    dialog = r.wait_window("^Print")
    r.screenshot("print_dialog")
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Return")
    r.wait_window_gone("^Print$")

    pdf = r.print_output
    deadline = time.monotonic() + STEP_TIMEOUT
    info = ""
    while "Pages:" not in info:
        if time.monotonic() > deadline:
            raise RoadFailure(f"no hard copy reached the queue {r.print_queue}")
        time.sleep(0.2)
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    if "Title:           QWSp0000" not in info or "Pages:           1\n" not in info:
        raise RoadFailure(f"the hard copy is not the run's first document on one page:\n{info}")
    images = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout.splitlines()[2:]
    if len(images) != 1:
        raise RoadFailure("the page holds not one picture:\n" + "\n".join(images))
    width, height = (int(v) for v in images[0].split()[3:5])
    # The picture is the view's screen: 80 columns of whole cells.
    if width % 80 or width < 80 * 6 or height < 24 * 10:
        raise RoadFailure(f"the picture of {width} x {height} is not a screen of 80 columns")
    picture = os.path.join(r.folder, "hardcopy")
    subprocess.run(["pdfimages", "-png", pdf, picture], check=True)
    look = subprocess.run(["identify", "-format", "%k %[type] %[fx:mean]", picture + "-000.png"],
                          capture_output=True, text=True).stdout.split()
    colours, kind, brightness = int(look[0]), look[1], float(look[2])
    if colours < 2 or kind not in ("Bilevel", "Grayscale") or brightness < 0.7:
        raise RoadFailure(f"the hard copy is not the screen's text black on white: {colours} colours, "
                          f"{kind}, mean brightness {brightness:.2f}")

main(road, printers=True)
