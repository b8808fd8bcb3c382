"""The two-pane transfer dialog from the Session menu: the host's welcome file goes to the folder
the program was started in, picked with the mouse and confirmed with the keyboard, and arrives
unchanged."""
import os
import subprocess

from roadlib import RoadFailure, is_selection, main
from transfer_panes import DIALOG, HOST_FILE_LIST, click, open_account_folder


def road(r):
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("demo")
    # The host names the account on login; only then the transfer command is offered.
    r.expect_screen("welcome")
    r.expect_on_screen("Welcome to DEMOHOST, DEMO.")

    r.key("alt+s", "f")
    dialog = r.wait_window(DIALOG)
    r.xdotool("windowfocus", "--sync", dialog)
    r.screenshot("opened")
    open_account_folder(r, dialog)
    # The welcome file is the last of the folder's files (the host keeps its pictures and
    # sounds beside it).
    click(r, dialog, HOST_FIRST_FILE)
    r.key("End")
    r.wait_picture(dialog, "host-file", lambda p: last_selected(p), "End to select the folder's last file")
    click(r, dialog, TRANSFER_BUTTON)
    query = r.wait_window("^Transfer files$")
    r.xdotool("windowfocus", "--sync", query)
    r.key("Return")
    r.wait_window_gone("^Transfer files$")

    # The file keeps the name the host lists it under, in the folder the program was started in
    # (no folder was chosen before).
    received = os.path.join(r.start_folder, "WELCOME.TXT")
    r._wait(lambda: os.path.exists(received), "the file on the PC")
    r.screenshot("transferred")
    if subprocess.run(["cmp", r.host_welcome_file, received]).returncode != 0:
        raise RoadFailure("the file arrived changed")
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Escape")
    r.wait_window_gone(DIALOG)


# Points from the dialog's corner: on the host pane's first file, on the Transfer button.
HOST_FIRST_FILE = (600, 189)
TRANSFER_BUTTON = (380, 201)


def last_selected(picture):
    """A selected row in the host's file list below its first row."""
    box = picture.box(is_selection, *HOST_FILE_LIST)
    return box is not None and box[1] > HOST_FIRST_FILE[1] + 6


main(road)
