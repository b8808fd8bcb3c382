"""The keyboard alone, under a window manager: a menu left with Esc gives the keys back to the
terminal at once; Enter on a check box of the Preferences sheet is the sheet's OK; the question
for an existing text capture file takes Enter as "add the screen at its end", which keeps the
old text; F11 turns full screen on and off with the menu bar hidden there."""
import os
import time

from roadlib import STEP_TIMEOUT, main


def full_screen(r):
    """Whether the window manager shows the frame full screen."""
    return "_NET_WM_STATE_FULLSCREEN" in r._run(["xprop", "-id", r.window, "_NET_WM_STATE"], check=False)


def road(r):
    r.log_in()

    # File's menu opened and left with Esc: the next keys are the host's, none waits for a
    # second Esc (the letters name no menu, so a menu bar holding the keys would drop them).
    r.key("alt+f")
    # The menu is a window of the program without a title.
    r._wait(lambda: r.completions_shown(), "the File menu to open")
    r.key("Escape")
    r.type_line("attr")
    assert r.expect_screen("attr") == "attr\\x0D"

    # A check box reached by its letter, then Enter: the sheet closes as OK closes it.
    r.key("alt+o", "p")
    sheet = r.wait_window("^Preferences$")
    r.xdotool("windowfocus", "--sync", sheet)
    r.key("alt+m", "alt+m")  # the box, switched and back, so nothing changes
    r.screenshot("preferences-box-focused")
    r.key("Return")
    r.wait_window_gone("^Preferences$")
    r.focus()

    # An existing text capture file: Enter adds the screen at its end.
    path = os.path.join(r._runtime, "kept.txt")
    with open(path, "w", encoding="utf-8") as old:
        old.write("OLD TEXT\n")
    r.key("alt+f", "f")
    chooser = r.wait_window("^Capture File$")
    r.xdotool("windowfocus", "--sync", chooser)
    r.key("ctrl+a")
    r.type(path)
    # The name field's completions come and go as the folder is read; Return is for the dialog
    # (as Road.choose_file waits, which cannot be used here: the question has the same title).
    settled = time.monotonic() + STEP_TIMEOUT / 10
    while r.completions_shown() and time.monotonic() < settled:
        time.sleep(0.05)
    shown = r.visible_windows()
    r.key("Return")
    r._wait(lambda: r.visible_windows() - shown - {chooser}, "the question for the existing file")
    question = sorted(r.visible_windows() - shown - {chooser})[0]
    r.xdotool("windowfocus", "--sync", question)
    r.screenshot("existing-capture-file")
    r.key("Return")
    r._wait(lambda: "Display attributes" in open(path, encoding="utf-8").read(), "the screen added to the file")
    with open(path, encoding="utf-8") as capture:
        assert capture.read().startswith("OLD TEXT\n"), "the old text was not kept"
    r.focus()

    # Full screen hides the menu bar; F11 leaves it.
    r.key("alt+v", "u")
    r._wait(lambda: full_screen(r), "full screen")
    r.screenshot("full-screen")
    r.key("F11")
    r._wait(lambda: not full_screen(r), "the window out of full screen")
    r.type_line("help")
    assert r.expect_screen("help") == "help\\x0D"


main(road, window_manager=True)
