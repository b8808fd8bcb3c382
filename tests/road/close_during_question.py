"""The window manager's close of the main window while a question of the program is open is
not lost: once the question is answered the close goes on, asks whether to end the connected
session, and the program ends with its window."""
from roadlib import RoadFailure, main

QUESTION = "^orvexws$"


def road(r):
    r.key("alt+o", "r")  # Options > Reset to Defaults asks first
    reset = r.wait_window(QUESTION)
    r.expect_in_window("reset_question", "Reset", window=reset)
    r.close_as_window_manager(r.window)
    r.xdotool("windowfocus", "--sync", reset)
    r.key("n")

    # The kept close asks its own question: the session is connected.
    def next_question():
        shown = r._run(["xdotool", "search", "--onlyvisible", "--name", QUESTION], check=False).split()
        return [window for window in shown if window != reset]

    r._wait(next_question, "the close's own question")
    end = next_question()[0]
    r.expect_in_window("end_question", "End it and close", window=end)
    r.xdotool("windowfocus", "--sync", end)
    r.key("y")
    code = r.expect_program_ended()
    if code != 0:
        raise RoadFailure(f"the program ended with {code}")


main(road)
