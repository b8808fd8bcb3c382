"""Shift held on the window manager's close: the program goes on running and keeps where its
window stands, in the program's settings and in the profile file ("WindowPos" of "Frame Info");
the close without Shift then asks and ends the program."""
from roadlib import RoadFailure, demo_login, main


def window_pos(path):
    inside = False
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                inside = line.lower() == "[frame info]"
            elif inside and line.lower().startswith("windowpos="):
                return line
    return None


def road(r):
    demo_login(r)
    before = window_pos(r.profile)
    r.xdotool("windowmove", "--sync", r.window, "130", "90")
    r.xdotool("keydown", "shift")
    try:
        r.close_as_window_manager(r.window)
        r._wait(lambda: window_pos(r.profile) not in (None, before), "the window's place in the profile")
    finally:
        r.xdotool("keyup", "shift")
    r.type_line("help")
    r.expect_screen("help")  # still running, still connected
    r.screenshot("kept")
    r.close_as_window_manager(r.window)
    r.window = None
    r.answer_after_menu("Return")  # end the session
    if r.expect_program_ended() != 0:
        raise RoadFailure("the program did not end after the close without Shift")


main(road, window_manager=True)
