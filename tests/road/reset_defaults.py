"""Options > Reset to Defaults: the tool bar the user hid comes back after the program's
question, as it was at first (the top of the window looks as before)."""
from roadlib import main

# The window's menu bar and tool bar.
TOP = "1000x70+0+0"


def road(r):
    r.log_in()
    r.expect_on_screen("Welcome to DEMOHOST, DEMO.")
    before = r.window_picture("top-before", TOP)

    # View > Tool Bar hides the tool bar: the terminal moves up under the menu bar.
    r.key("alt+v", "t")
    r._wait(lambda: r.differing_pixels(before, r.window_picture("top-hidden", TOP)) > 500, "the tool bar to hide")

    shown = r.visible_windows()
    r.key("alt+o", "r")
    r.screenshot("question")
    r.answer_new_window(shown, "Return", "the question before the reset")  # Yes, the default answer
    r._wait(lambda: r.differing_pixels(before, r.window_picture("top-after", TOP)) < 200,
            "the tool bar to come back")
    r.screenshot("after")


main(road)
