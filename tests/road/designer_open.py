"""The form designer from the Session menu: a resource script opened through the file dialog
by typing its path, one of its dialogs opened from the resource view, the designer closed."""
import os
import shutil

from roadlib import main

DESIGNER = "^Form Designer - "


def road(r):
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("demo")
    # The host names the account on login; only then the designer is offered.
    r.expect_screen("welcome")
    script = os.path.join(r.folder, "forms.rc")
    shutil.copyfile(os.path.join(os.path.dirname(__file__), "..", "designer", "golden", "forms.rc"), script)

    r.key("alt+s", "g")
    designer = r.wait_window(DESIGNER + "Untitled$")
    r.xdotool("windowfocus", "--sync", designer)
    r.screenshot("designer")
    r.key("ctrl+o")
    dialog = r.wait_window("^Open Resource File$")
    r.xdotool("windowfocus", "--sync", dialog)
    r.type_line(script)
    r.wait_window_gone("^Open Resource File$")
    r.wait_window(DESIGNER + "forms.rc$")
    r.xdotool("windowfocus", "--sync", designer)
    # The resource view has the focus: down from the file item to the group and its first dialog.
    r.key("Down", "Down", "Return")
    r.screenshot("opened")
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road)
