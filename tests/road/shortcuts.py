"""The frame's keys as a user presses them: Edit > Select All then Ctrl+Shift+C puts the screen's
text on the clipboard; Shift+Ins pastes it back and the demo host reads it; Ctrl+O opens the
profile chooser; Ctrl+Plus steps the profile's font, so the profile can be saved."""
import subprocess

from roadlib import main


def clipboard(r):
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=r.env, capture_output=True).stdout


def road(r):
    r.log_in()
    r.expect_on_screen("Welcome to DEMOHOST, DEMO.")

    r.key("alt+e", "a")
    r.key("ctrl+shift+c")
    r._wait(lambda: b"Welcome to DEMOHOST, DEMO." in clipboard(r), "the screen's text on the clipboard")

    # Pasted back, the host reads what the screen showed, key by key.
    r.key("shift+Insert")
    read = []

    def host_read_welcome(line):
        if line.startswith("typed "):
            read.append(line[len('typed "'):line.rindex('"')])
        return "Welcome to DEMOHOST, DEMO." in "".join(read)

    r.expect_host(host_read_welcome, "the pasted screen text at the host")
    # The rest of the paste is not waited for: Escape stops it, after the program's question.
    shown = r.visible_windows()
    r.key("Escape")
    r.answer_new_window(shown, "Return", "the question to stop the paste")  # Yes, stop

    r.key("ctrl+o")
    chooser = r.wait_window("^Open Profile$")
    r.screenshot("profile-chooser")
    r.xdotool("windowfocus", "--sync", chooser)
    r.key("Escape")
    r.wait_window_gone("^Open Profile$")
    r.focus()

    # The view's font follows the (maximised) window, so a larger font shows no larger text here;
    # the key steps the profile's font height, which makes the profile changed: the tool bar's
    # Save Profile button, greyed since the start, is enabled.
    save_profile = "80x20+200+23"
    before = r.window_picture("font-before", save_profile)
    r.key("ctrl+plus")
    r._wait(lambda: r.differing_pixels(before, r.window_picture("font-larger", save_profile)) > 50,
            "the font step to change the profile")
    r.screenshot("font-larger-screen")


main(road)
