"""Session dialogs and settings dialogs one after the other: the user connects through the
connect dialog, then opens Options > Display and Options > Preferences; the program runs on and
the session stays, as the host still answers the login; SIGTERM then ends the program without
a question."""
import signal
import subprocess

from roadlib import MAIN_WINDOW, RoadFailure, STEP_TIMEOUT, main


def open_and_close(r, keys, title):
    r.key(*keys)
    dialog = r.wait_window(title)
    r.screenshot(title.strip("^$").lower())
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Escape")
    r.wait_window_gone(title)
    r.focus()


def road(r):
    r.connect_through_dialog()
    open_and_close(r, ("alt+o", "d"), "^Display$")
    open_and_close(r, ("alt+o", "p"), "^Preferences$")
    r.wait_window(MAIN_WINDOW)
    r.log_in()
    # Asked to end by the system, the program ends its session and exits without a question.
    program = r._processes[-1]
    program.send_signal(signal.SIGTERM)
    try:
        code = program.wait(timeout=STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        r.screenshot("sigterm")
        raise RoadFailure("the program did not end on SIGTERM") from None
    if code != 0:
        raise RoadFailure(f"the program ended with {code} on SIGTERM")


main(road, with_profile=False)
