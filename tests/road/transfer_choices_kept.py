"""The two-pane transfer dialog starts from the program's transfer choices. Started with /WX=
naming a PC folder, the dialog opens there and the host's welcome file arrives in it; the dialog
confirmed with OK keeps the folder in the profile at once, and after the program is killed (no
chance to save on exit) and started again without /WX=, the dialog opens there again. A fixed
PC folder typed in Options > Preferences > Folders is where the dialog opens next."""
import configparser
import os
import signal

from roadlib import MAIN_WINDOW, Road, is_selection, main
from transfer_panes import DIALOG, HOST_FILE_LIST, click, open_account_folder

# Points from the dialog's corner: on the host pane's first file, on the Transfer and OK buttons.
HOST_FIRST_FILE = (600, 189)
TRANSFER_BUTTON = (380, 201)
OK_BUTTON = (622, 497)
# From the preferences' corner: the Folders page's fixed folders and PC folder, the OK button.
FIXED_FOLDERS = (270, 194)
PC_FOLDER_FIELD = (280, 224)
PREFERENCES_OK = (529, 593)


class ChosenFolderRoad(Road):
    def _start_program(self):
        self.chosen = os.path.join(self.folder, "chosen")
        os.makedirs(self.chosen)
        self.program_args = [f"/WX={self.chosen}"]
        super()._start_program()


def profile_setting(r, section, key):
    """A value of the profile file as it stands on disk, None when it is not there."""
    profile = configparser.ConfigParser(interpolation=None, strict=False)
    profile.optionxform = str
    profile.read(r.profile, encoding="latin-1")
    return profile.get(section, key, fallback=None)


def receive_welcome(r, shot):
    """Session > File Transfer: the host's welcome file (the account folder's last) goes to the
    PC folder the dialog opened at; the dialog is left open."""
    r.key("alt+s", "f")
    dialog = r.wait_window(DIALOG)
    open_account_folder(r, dialog)
    click(r, dialog, HOST_FIRST_FILE)
    r.key("End")
    r.wait_picture(dialog, "host-file", lambda p: last_selected(p), "End to select the folder's last file")
    click(r, dialog, TRANSFER_BUTTON)
    query = r.wait_window("^Transfer files$")
    r.xdotool("windowfocus", "--sync", query)
    r.key("Return")
    r.wait_window_gone("^Transfer files$")
    received = os.path.join(r.chosen, "WELCOME.TXT")
    r._wait(lambda: os.path.exists(received), f"the file in {r.chosen}")
    r.screenshot(shot)
    os.remove(received)
    return dialog


def last_selected(picture):
    box = picture.box(is_selection, *HOST_FILE_LIST)
    return box is not None and box[1] > HOST_FIRST_FILE[1] + 6


def road(r):
    r.log_in()
    dialog = receive_welcome(r, "command-line-folder")
    r.xdotool("windowfocus", "--sync", dialog)
    click(r, dialog, OK_BUTTON)  # the choices are kept
    r.wait_window_gone(DIALOG)
    r._wait(lambda: profile_setting(r, "Ftx", "DOSwd") == r.chosen, "the PC folder to be kept")

    program = next(p for p in r._processes if os.path.basename(p.args[0]) == "orvexws")
    program.send_signal(signal.SIGKILL)
    program.wait()
    r._spawn([os.path.join(r.bin, "orvexws"), r.profile])
    # The killed instance left its session behind in its temporary profile: the new start offers
    # to resume it there, and Yes does.
    question = r.wait_window("^orvexws$")
    r.xdotool("windowfocus", "--sync", question)
    r.key("Return")
    r.window = r.wait_window(MAIN_WINDOW)
    r.expect_screen("banner")
    r.focus()
    r.log_in()
    dialog = receive_welcome(r, "kept-folder")
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Escape")
    r.wait_window_gone(DIALOG)

    r.chosen = os.path.join(r.folder, "fixed")
    os.makedirs(r.chosen)
    r.key("alt+o", "p")
    sheet = r.wait_window("^Preferences$")
    r.xdotool("windowfocus", "--sync", sheet)
    r.key("ctrl+Tab", "ctrl+Tab")  # the Folders page
    click(r, sheet, FIXED_FOLDERS)
    click(r, sheet, PC_FOLDER_FIELD)
    r.key("End", "shift+Home")
    r.type(r.chosen)
    r.window_picture("fixed-folder", window=sheet)
    click(r, sheet, PREFERENCES_OK)
    r.wait_window_gone("^Preferences$")
    dialog = receive_welcome(r, "fixed-folder-dialog")
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Escape")
    r.wait_window_gone(DIALOG)


main(road, road_class=ChosenFolderRoad)
