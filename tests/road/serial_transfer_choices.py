"""The choices of Session > File Transfer on a COM port whose host has no file service stay the
program's: the protocol, the rule for existing files, the line ends and the PC folder chosen
for a receive are in its settings as soon as the transfer starts, and after the program is
killed (no chance to save on exit) and started again the selection opens on them."""
import os
import signal

from roadlib import SerialRoad, main, open_line_selection, read_user_setting, serial_login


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
    config = r.env["XDG_CONFIG_HOME"]
    r._wait(lambda: read_user_setting(config, "Ftx", "ZMprotocol") == "3", "the protocol to be kept")
    assert read_user_setting(config, "Ftx", "TargetOpt") == "REPLACE", read_user_setting(config, "Ftx", "TargetOpt")
    assert read_user_setting(config, "Ftx", "Translation") == "WIN(ANSI)", read_user_setting(config, "Ftx", "Translation")
    assert read_user_setting(config, "Ftx", "DOSwd") == chosen, read_user_setting(config, "Ftx", "DOSwd")
    # A single XMODEM file is offered before it is created: the user cancels the transfer there,
    # and its window stays with the reason until it is closed.
    offer = r.wait_window("^Receive a file from the host$")
    r.xdotool("windowfocus", "--sync", offer)
    r.key("alt+c")
    r.expect_in_window("failed", "Transfer failed: Transfer cancelled", window=progress)
    r.xdotool("windowfocus", "--sync", progress)
    r.key("Escape")
    r.wait_window_gone("^Receiving files$")

    program = next(p for p in r._processes if os.path.basename(p.args[0]) == "orvexws")
    program.send_signal(signal.SIGKILL)
    program.wait()
    r._start_program()
    r.key("Return")
    selection = open_line_selection(r, receive=True)
    r.expect_in_window("offered", "XMODEM-1K", "chosen", window=selection)
    r.key("Escape")


main(road, road_class=SerialRoad, settings={"ZMODEM Disabled": "No"})
