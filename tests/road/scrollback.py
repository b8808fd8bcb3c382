"""Looking back: after the help, attribute and line pages (each clears the screen), Shift+Page Up
brings the help page back from the history, as OCR of the window reads it; a key typed returns
to the live screen and reaches the host."""
from roadlib import main, RoadFailure

HELP_LINE = "ends the session and logs in again"


def road(r):
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("demo")
    r.expect_screen("welcome")
    for command in ("help", "attr", "lines"):
        r.type_line(command)
        r.expect_screen(command)
    live = r.read_window("live")
    if HELP_LINE in " ".join(live.split()):
        raise RoadFailure("the help page is still on the live screen")
    for page in range(1, 5):
        r.key("shift+Prior")
        seen = " ".join(r.read_window(f"back-{page}").split())
        if HELP_LINE in seen:
            break
    else:
        raise RoadFailure("Shift+Page Up never showed the help page")
    r.screenshot("back")
    r.type_line("help")  # any key: the live screen, and the host gets the command
    r.expect_screen("help")


main(road)
