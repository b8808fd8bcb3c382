"""The choices of Session > File Transfer on a COM port whose host has no file service stay the
program's: the protocol, the rule for existing files, the line ends and the PC folder chosen
for a receive are in its settings (the line's profile file, which holds the program's settings
while it is open) as soon as the transfer starts, and after the program is killed (no chance to
save on exit) and started again the selection opens on them."""
import configparser
import os
import signal

from roadlib import SerialRoad, main, open_line_selection, serial_login


def profile_setting(r, section, key):
    """A value of the line's profile file as it stands on disk, None when it is not there."""
    profile = configparser.ConfigParser(interpolation=None, strict=False)
    profile.optionxform = str
    profile.read(r.line_host, encoding="latin-1")
    return profile.get(section, key, fallback=None)


class LineProfileRoad(SerialRoad):
    line_profile = True


def road(r):
    serial_login(r)
    chosen = os.path.join(r.folder, "chosen")
    os.makedirs(chosen)
    selection = open_line_selection(r, receive=True)
    # The host's names have the focus; before them come the PC folder, the line ends, the rule
    # for existing files and the protocol.
    r.type("NOFILE.TXT")
    r.key("shift+Tab", "ctrl+a")
    r.type(chosen)
    r.key("shift+Tab", "Right", "Right", "space")  # line ends: WINDOWS
    r.key("shift+Tab", "Right", "space")  # existing files: replace
    r.key("shift+Tab", "Home", "Down", "Down", "Down")  # XMODEM-1K
    r.window_picture("chosen", window=selection)
    r.key("Return")
    # The transfer starts with the choices kept.
    progress = r.wait_window("^Receiving files$")
    r._wait(lambda: profile_setting(r, "Ftx", "ZMprotocol") == "3", "the protocol to be kept")
    for key, value in (("TargetOpt", "REPLACE"), ("Translation", "WIN(ANSI)"), ("DOSwd", chosen)):
        assert profile_setting(r, "Ftx", key) == value, (key, profile_setting(r, "Ftx", key))
    # A single XMODEM file is offered before it is created: the user cancels the transfer there,
    # and its window stays with the reason until it is closed.
    r.wait_host_question("^Receive a file from the host$")
    r.key("alt+c")
    r.expect_in_window("failed", "Transfer failed: Transfer cancelled", window=progress)
    r.xdotool("windowfocus", "--sync", progress)
    r.key("Escape")
    r.wait_window_gone("^Receiving files$")

    program = next(p for p in r._processes if os.path.basename(p.args[0]) == "orvexws")
    program.send_signal(signal.SIGKILL)
    program.wait()
    # The host's shell still runs from the killed program: the new session shows no banner, and
    # the user logs in again, so the host names its account (File Transfer waits for it).
    r._start_program()
    # What the cancelled transfer left on the host's command line goes first.
    r.key("Return")
    r.expect_host(lambda line: line.startswith("screen "), "the host to read the line")
    r.type_line("logout")
    serial_login(r)
    selection = open_line_selection(r, receive=True)
    r.expect_in_window("offered", "XMODEM-1K", "chosen", window=selection)
    r.key("Escape")


# The killed program's session is not resumed at the new start (its temporary profile would
# start an instance of its own): this road is about the settings the start reads.
main(road, road_class=LineProfileRoad, settings={"ZMODEM Disabled": "No", "Reconnect": "SKIP"})
