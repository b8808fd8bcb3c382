"""The two-pane transfer dialog from the Session menu: the host's welcome file goes to the PC's
transfer folder, picked with the mouse and confirmed with the keyboard, and arrives unchanged."""
import os
import subprocess

from roadlib import RoadFailure, is_selection, is_text, main

DIALOG = "^File transfer$"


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
    # The host pane opens at its root: the DEMO folder, entered from the folder list.
    click(r, dialog, HOST_FOLDERS)
    r.key("End", "Return")
    # The folder's files come from the host; a click before they show would select nothing.
    r.wait_picture(dialog, "host-folder", lambda p: p.box(is_text, *HOST_FILES) is not None, "the DEMO folder's files")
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

    # The file keeps the name the host lists it under.
    received = os.path.join(r.folder, "data", "orvexws", "Transfer", "WELCOME.TXT")
    r._wait(lambda: os.path.exists(received), "the file on the PC")
    r.screenshot("transferred")
    if subprocess.run(["cmp", r.host_welcome_file, received]).returncode != 0:
        raise RoadFailure("the file arrived changed")
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Escape")
    r.wait_window_gone(DIALOG)


# Points from the dialog's corner: inside the host pane's folder list, on its first file.
HOST_FOLDERS = (641, 125)
HOST_FIRST_FILE = (600, 189)
TRANSFER_BUTTON = (380, 201)
# The host pane's file list (left, top, right, bottom) from the dialog's corner.
HOST_FILES = (445, 185, 730, 345)


def last_selected(picture):
    """A selected row in the host's file list below its first row."""
    box = picture.box(is_selection, *HOST_FILES)
    return box is not None and box[1] > HOST_FIRST_FILE[1] + 6


def click(r, window, at):
    r.xdotool("mousemove", "--window", window, str(at[0]), str(at[1]))
    r.xdotool("click", "1")


main(road)
