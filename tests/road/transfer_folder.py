"""A folder of three files dragged with the mouse in the two-pane transfer dialog: from the PC
pane's folder list onto the host pane's file list, and back from the host pane's folder list onto
the PC pane's file list. Each way every file arrives unchanged (sha256)."""
import os
import shutil

from roadlib import demo_login, is_selection, main, sha256
from transfer_panes import DIALOG, HOST_FOLDERS, click, open_account_folder

FILES = {"one.txt": b"one\r\n" * 200, "two.bin": bytes(range(256)) * 40, "three.dat": os.urandom(70000)}
# Points from the dialog's corner: inside the PC pane's folder list, inside each file list.
PC_FOLDERS = (180, 125)
PC_FILES = (180, 300)
HOST_FILES = (600, 300)
# The rows of the two folder lists in the dialog; each lies in its pane's half of the dialog.
FOLDER_LIST_TOP, FOLDER_LIST_HEIGHT = 91, 80


def road(r):
    # The dialog opens in the folder the program was started in.
    tree = os.path.join(r.start_folder, "trio")
    os.makedirs(tree)
    for name, data in FILES.items():
        with open(os.path.join(tree, name), "wb") as f:
            f.write(data)
    expected = {name: sha256(os.path.join(tree, name)) for name in FILES}
    demo_login(r)

    r.key("alt+s", "f")
    dialog = r.wait_window(DIALOG)
    open_account_folder(r, dialog)

    # Up: the PC folder list's last item is the subfolder trio.
    before = r.window_picture("host-folders-before", folder_list(r, dialog, HOST_FOLDERS), dialog)
    drag(r, dialog, last_folder(r, dialog, PC_FOLDERS, "pc-folders"), HOST_FILES)
    confirm_query(r)
    host_tree = os.path.join(os.path.dirname(r.host_welcome_file), "trio")
    r._wait(lambda: same_files(host_tree, expected), "the folder's files on the host")
    # Once the transfer is over the dialog shows both sides again: the host's new folder.
    wait_changed(r, dialog, folder_list(r, dialog, HOST_FOLDERS), before, "the host pane to list trio")
    r.screenshot("sent")

    # Down: with the PC's copy put aside, the host's trio comes back into the PC folder shown.
    shutil.move(tree, os.path.join(r.folder, "trio.sent"))
    pc_folders = folder_list(r, dialog, PC_FOLDERS)
    before = r.window_picture("pc-folders-before", pc_folders, dialog)
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("alt+r")  # Refresh
    wait_changed(r, dialog, pc_folders, before, "the PC pane to forget trio")
    before = r.window_picture("pc-folders-before", pc_folders, dialog)
    drag(r, dialog, last_folder(r, dialog, HOST_FOLDERS, "host-folders"), PC_FILES)
    confirm_query(r)
    r._wait(lambda: same_files(tree, expected), "the folder's files back on the PC")
    wait_changed(r, dialog, pc_folders, before, "the PC pane to list trio again")
    r.screenshot("received")
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Escape")
    r.wait_window_gone(DIALOG)


def wait_changed(r, window, crop, before, what):
    r._wait(lambda: r.differing_pixels(before, r.window_picture("now", crop, window)) > 0, what)


def same_files(folder, expected):
    try:
        names = sorted(os.listdir(folder))
    except FileNotFoundError:
        return False
    by_name = {name.lower(): name for name in names}
    return len(names) == len(expected) and all(
        name in by_name and sha256(os.path.join(folder, by_name[name])) == digest
        for name, digest in expected.items())


def pane_columns(width, inside):
    """The columns (first, last) of the half of a dialog width pixels wide that holds the point
    inside, short of the gap between the two panes: the whole of that pane's lists, whatever
    width the dialog's fonts give them."""
    middle = width // 2
    return (0, middle - 40) if inside[0] < middle else (middle + 40, width - 1)


def folder_list(r, dialog, inside):
    """The folder list of the pane holding the point inside, as ImageMagick geometry."""
    width = int(r.xdotool("getwindowgeometry", "--shell", dialog).split("WIDTH=")[1].split()[0])
    left, right = pane_columns(width, inside)
    return f"{right - left + 1}x{FOLDER_LIST_HEIGHT}+{left}+{FOLDER_LIST_TOP}"



def last_folder(r, dialog, inside, name):
    """Selects a folder list's last item with the keyboard and finds it on the screen: the
    middle of the selection's colour in that list. The list's top row is clicked first and seen
    selected, so the selection seen after End is End's, however late the program paints."""
    top_row = (inside[0], FOLDER_LIST_TOP + 6)
    click(r, dialog, top_row)
    selection(r, dialog, inside, name, lambda box: box[1] <= top_row[1] <= box[3], "the top row selected")
    r.key("End")
    box = selection(r, dialog, inside, name, lambda box: box[1] > top_row[1], "End to select the last row")
    return (box[0] + 20, (box[1] + box[3]) // 2)


def selection(r, dialog, inside, name, wanted, what):
    """The box of the selection's colour in the folder list at `inside`, once it is as wanted."""

    def box_of(picture):
        left, right = pane_columns(picture.width, inside)
        return picture.box(is_selection, left, FOLDER_LIST_TOP, right, FOLDER_LIST_TOP + FOLDER_LIST_HEIGHT - 1)

    def ready(picture):
        box = box_of(picture)
        return box is not None and wanted(box)

    return box_of(r.wait_picture(dialog, name, ready, what))


def drag(r, window, start, end):
    """A drag with the left button, moved in steps as a hand moves it."""
    r.xdotool("mousemove", "--window", window, str(start[0]), str(start[1]))
    r.xdotool("mousedown", "1")
    steps = 12
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        r.xdotool("mousemove", "--window", window, str(x), str(y), "sleep", "0.05")
    r.xdotool("mouseup", "1")


def confirm_query(r):
    query = r.wait_window("^Transfer files$")
    r.xdotool("windowfocus", "--sync", query)
    r.key("Return")
    r.wait_window_gone("^Transfer files$")


main(road)
