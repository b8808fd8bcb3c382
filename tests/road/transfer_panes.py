"""What the transfer roads share of the two-pane transfer dialog: its title, points in it from
its corner (the dialog keeps its size, and its two panes share the width alike whatever folders
they show), and the host pane's way into the account's folder."""
from roadlib import is_text

DIALOG = "^File transfer$"
# Inside the host pane's folder list.
HOST_FOLDERS = (641, 125)
# The host pane's file list (left, top, right, bottom).
HOST_FILE_LIST = (445, 185, 730, 345)


def click(r, window, at):
    r.xdotool("mousemove", "--window", window, str(at[0]), str(at[1]))
    r.xdotool("click", "1")


def open_account_folder(r, dialog):
    """The host pane opens at its root, whose last folder is the account's, DEMO. Its files come
    from the host: the pane is the DEMO folder's once they show (a click before that would
    select in a list the host's answer then fills anew)."""
    r.xdotool("windowfocus", "--sync", dialog)
    click(r, dialog, HOST_FOLDERS)
    r.key("End", "Return")
    r.wait_picture(dialog, "account-folder", lambda p: p.box(is_text, *HOST_FILE_LIST) is not None,
                   "the DEMO folder's files")
