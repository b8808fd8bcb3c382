"""Looking back: after the help, attribute and line pages (each clears the screen), Shift+Page Up
brings the help page back from the history, as OCR of the window reads it; a key typed returns
to the live screen and reaches the host."""
import os

from roadlib import main, RoadFailure

HELP_LINE = "ends the session and logs in again"


def road(r):
    r.log_in()
    for command in ("help", "attr", "lines"):
        r.type_line(command)
        r.expect_screen(command)
    # The host has sent the line page; the view shows it once its table is read.
    live = r.expect_in_window("live", "Terminal")
    if HELP_LINE in " ".join(live.split()):
        raise RoadFailure("the help page is still on the live screen")
    shown = os.path.join(r.folder, "live.png")
    for page in range(1, 5):
        r.key("shift+Prior")
        # Read once the view has moved, not what it showed before the key (a page is thousands
        # of pixels, a cursor's blink a hundred).
        r._wait(lambda: r.differing_pixels(shown, r.window_picture(f"back-{page}")) > 1000,
                f"Shift+Page Up number {page} to move the view")
        shown = os.path.join(r.folder, f"back-{page}.png")
        seen = " ".join(r.read_window(f"back-{page}").split())
        if HELP_LINE in seen:
            break
    else:
        raise RoadFailure("Shift+Page Up never showed the help page")
    r.screenshot("back")
    r.type_line("help")  # any key: the live screen, and the host gets the command
    r.expect_screen("help")


main(road)
