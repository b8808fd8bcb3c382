"""The window manager's close of the main window while a question of the program is open is
not lost: once the question is answered the close goes on, asks whether to end the connected
session, and the program ends with its window. A close pressed again while the close's own
question is open is that question's: a No keeps the program, and nothing asks again."""
from roadlib import RoadFailure, main

QUESTION = "^orvexws$"


def road(r):
    def question(text, name, other=None):
        """The program's question that shows the text (another window than other)."""
        def shown():
            found = r._run(["xdotool", "search", "--onlyvisible", "--name", QUESTION], check=False).split()
            return [window for window in found if window != other]

        r._wait(shown, f"the question {text!r}")
        window = shown()[0]
        r.expect_in_window(name, text, window=window)
        r.xdotool("windowfocus", "--sync", window)
        return window

    # Closed twice: the second close waits for the first one's question, whose No keeps all.
    r.close_as_window_manager(r.window)
    first = question("End it and close", "end_question")
    r.close_as_window_manager(r.window)
    r.key("n")
    r.wait_window_gone(QUESTION)

    # Options > Reset to Defaults asks first; the close kept meanwhile asks its own question
    # once that one is answered.
    r.xdotool("windowfocus", "--sync", r.window)
    r.key("alt+o", "r")
    reset = question("Reset", "reset_question", other=first)
    r.close_as_window_manager(r.window)
    r.key("n")
    question("End it and close", "end_question_kept", other=reset)
    r.key("y")
    code = r.expect_program_ended()
    if code != 0:
        raise RoadFailure(f"the program ended with {code}")


main(road)
