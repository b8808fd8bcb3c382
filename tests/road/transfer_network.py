"""The Windows network in the two-pane transfer dialog, against the private smbd of the
network-folder tests: the PC drive list's network entry opens the network folder chooser; the
network here has no browse service, which a box says; the server typed there lists its shares
in the PC pane; opened again, the chooser shows that server with its shares; the share chosen
opens, and a file of it goes to the host unchanged (sha256)."""
import os
import subprocess

from roadlib import Road, RoadFailure, demo_login, main, sha256
from transfer_panes import DIALOG, click, open_account_folder

CHOOSER = "^Network Folder$"
ERROR_BOX = "^orvexws$"  # the library's message box, titled with the program
# Points from the transfer dialog's corner: the PC drive list, the PC file list's first row.
PC_DRIVES = (190, 40)
PC_FIRST_FILE = (180, 186)


class NetworkRoad(Road):
    """The demo host's road with the private smbd beside it; the program's network clients get
    the server's client home, so that they never broadcast on the LAN."""

    def _start_demo_host(self):
        super()._start_demo_host()
        smbd = self._spawn([os.path.join(self.bin, "orvexws_test_smbd"), os.path.join(self.folder, "smb")],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self._read_until(smbd.stdout.fileno(), lambda text: text.endswith("\n"), "the private smbd to start")
        if not line.startswith("smbd: "):
            raise RoadFailure(f"the private smbd said {line!r}")
        self.smb_server, self.smb_share, home, self.smb_user, self.smb_password = line.split()[1:6]
        self.env["HOME"] = home


def open_network_entry(r, dialog):
    r.xdotool("windowfocus", "--sync", dialog)
    click(r, dialog, PC_DRIVES)
    r.key("End", "Return")
    # Browsing the whole network fails here: the box says so.
    box = r.wait_window(ERROR_BOX)
    r.xdotool("windowfocus", "--sync", box)
    r.key("Return")
    r.wait_window_gone(ERROR_BOX)
    chooser = r.wait_window(CHOOSER)
    r.xdotool("windowfocus", "--sync", chooser)
    return chooser


def next_window(r, title, before):
    """A shown window of that title other than before (a question that follows one of its kind)."""
    found = []

    def shown():
        ids = r._run(["xdotool", "search", "--onlyvisible", "--name", title], check=False).split()
        found[:] = [i for i in ids if i != before]
        return bool(found)

    r._wait(shown, f"the next window {title!r}")
    return found[0]


def road(r):
    data = os.urandom(50000)
    with open(os.path.join(r.smb_share, "net.bin"), "wb") as f:
        f.write(data)
    demo_login(r)
    r.key("alt+s", "f")
    dialog = r.wait_window(DIALOG)
    open_account_folder(r, dialog)

    # The server by its name, typed; its login asked once, its shares listed in the pane.
    chooser = open_network_entry(r, dialog)
    r.screenshot("chooser-empty")
    r.key("Tab")
    r.type_line(r.smb_server)
    r.wait_window_gone(CHOOSER)
    login = r.wait_window("^Network login$")
    r.xdotool("windowfocus", "--sync", login)
    r.key("ctrl+a")
    r.type_line(r.smb_user)
    password = next_window(r, "^Network login$", login)
    r.xdotool("windowfocus", "--sync", password)
    r.type_line(r.smb_password)
    r.wait_window_gone("^Network login$")
    r.expect_in_window("server", r.smb_server, "share", window=dialog)

    # Opened again: the server at the top with its share, which is chosen.
    chooser = open_network_entry(r, dialog)
    r.expect_in_window("chooser", r.smb_server, "share", window=chooser)
    r.screenshot("chooser-shares")
    r.key("Down", "Return")
    r.wait_window_gone(CHOOSER)
    # Without the scheme: the reader takes the "://" of the pane's path field for ":;//" at times.
    address = r.smb_server.split("://", 1)[-1]
    r.expect_in_window("share", address + "/share", "net.bin", window=dialog)

    # Its file to the host.
    r.xdotool("windowfocus", "--sync", dialog)
    click(r, dialog, PC_FIRST_FILE)
    r.key("alt+t")
    query = r.wait_window("^Transfer files$")
    r.xdotool("windowfocus", "--sync", query)
    r.key("Return")
    r.wait_window_gone("^Transfer files$")
    host_file = os.path.join(os.path.dirname(r.host_welcome_file), "net.bin")
    expected = sha256(os.path.join(r.smb_share, "net.bin"))
    r._wait(lambda: os.path.exists(host_file) and sha256(host_file) == expected, "the share's file on the host")
    r.screenshot("sent")
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Escape")
    r.wait_window_gone(DIALOG)


main(road, road_class=NetworkRoad)
