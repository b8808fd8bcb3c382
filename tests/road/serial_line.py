"""A terminal session over a COM port: `orvexws COM1`, with COM1 mapped to one end of a socat pty
pair and the demo host program on the other end. The user agrees to use the serial line, takes
note of what the host lacks, wakes the host with a key, logs in and runs a command; the keys
reach the host as scan codes."""
import os
import sqlite3
import subprocess

from roadlib import Road, main


def write_user_setting(config_home, section, key, value):
    """Writes a text value of the program's own settings (its per-user registry database)."""
    folder = os.path.join(config_home, "orvexws")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "registry.db"))
    db.executescript("""
        CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,
            name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));
        CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL,
            name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,
            UNIQUE(key, name));
        PRAGMA user_version = 1;
    """)
    parent = 0
    for name in ["Software", "QSC", "OrvexWS", section]:
        db.execute("INSERT OR IGNORE INTO keys(parent, name) VALUES(?, ?)", (parent, name))
        parent = db.execute("SELECT id FROM keys WHERE parent = ? AND name = ?", (parent, name)).fetchone()[0]
    db.execute("INSERT OR REPLACE INTO vals(key, name, type, data) VALUES(?, ?, 1, ?)",
               (parent, key, value.encode() + b"\0"))
    db.commit()
    db.close()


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


def road(r):
    r.key("Return")
    r.expect_screen("banner")
    r.expect_on_screen("login:")
    r.type_line("DEMO")
    assert r.expect_screen("password") == "DEMO\\x0D"
    r.type_line("demo")
    r.expect_screen("welcome")
    r.type_line("help")
    r.expect_screen("help")
    r.expect_on_screen("logout    ends the session and logs in again")
    r.screenshot("help")


main(road, road_class=SerialRoad)
