"""A terminal session over a COM port: `orvexws COM1`, with COM1 mapped to one end of a socat pty
pair and the demo host program on the other end. The user agrees to use the serial line, takes
note of what the host lacks, wakes the host with a key, logs in and runs a command; the keys
reach the host as scan codes."""
import os
import subprocess

from roadlib import Road, main, serial_login_and_help, write_user_setting


class SerialRoad(Road):
    def _start_demo_host(self):
        ours, host = os.path.join(self.folder, "com1"), os.path.join(self.folder, "host")
        # Under timeout, so a road that dies leaves no pty pair behind.
        self._spawn(["timeout", "200", "socat", f"PTY,raw,echo=0,link={ours}", f"PTY,raw,echo=0,link={host}"])
        self._wait(lambda: os.path.exists(ours) and os.path.exists(host), "socat's pty pair")
        write_user_setting(self.env["XDG_CONFIG_HOME"], "COM1 Info", "Device", ours)
        self._host = self._spawn([os.path.join(self.bin, "orvexws_serial_host"), "--report", host, "200"],
                                 stdout=subprocess.PIPE)
        self.expect_host(lambda line: line.startswith("demo host: SERIALHOST"), "the serial host to start")

    def _start_program(self):
        self._spawn([os.path.join(self.bin, "orvexws"), "COM1"])
        # The first serial session of a run asks whether the line may be used.
        question = self.wait_window("^orvexws$")
        self.xdotool("windowfocus", "--sync", question)
        self.key("Return")
        self.window = self.wait_window("ORVEX Work Station \\[")
        # A host of version 3.00 (taken without START) lacks features; the program says so once.
        report = self.wait_window("^orvexws$")
        self.xdotool("windowfocus", "--sync", report)
        self.key("Return")
        self.wait_window_gone("^orvexws$")
        self.focus()


main(serial_login_and_help, road_class=SerialRoad)
