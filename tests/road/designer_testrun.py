"""The designer's test run: a resource script opened, its form opened from the resource view,
Test runs it live through the remote GUI, the live form shows its caption, Esc closes it and the
designer takes keys again."""
import os
import shutil

from roadlib import main

DESIGNER = "^Form Designer - "


def road(r):
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("demo")
    r.expect_screen("welcome")
    script = os.path.join(r.folder, "forms.rc")
    shutil.copyfile(os.path.join(os.path.dirname(__file__), "..", "designer", "golden", "forms.rc"), script)

    r.key("alt+s", "g")
    designer = r.wait_window(DESIGNER + "Untitled$")
    r.xdotool("windowfocus", "--sync", designer)
    r.key("ctrl+o")
    dialog = r.wait_window("^Open Resource File$")
    r.xdotool("windowfocus", "--sync", dialog)
    r.type_line(script)
    r.wait_window_gone("^Open Resource File$")
    r.wait_window(DESIGNER + "forms.rc$")
    r.xdotool("windowfocus", "--sync", designer)
    r.key("Down", "Down", "Return")
    r.screenshot("opened")

    r.key("ctrl+t")
    live = r.wait_window('^Customer "record"$')
    r.screenshot("live-form")
    r.xdotool("windowfocus", "--sync", live)
    r.key("Escape")
    r.wait_window_gone('^Customer "record"$')
    # The designer is enabled again: its keys work (Escape closes it).
    r.xdotool("windowfocus", "--sync", designer)
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",))
