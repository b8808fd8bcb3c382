"""A modem call from the menu: orvexws starts without a profile, the user picks Session > Modem
Connection, allows the serial line, chooses the entry in the phone book and dials it. The
user's dialing location reaches an outside line with "9,", which the fake modem (tests/host/modem)
must see in front of the number it is asked to dial. Behind the call the QCOM test server
(tests/host/qcom) logs in and relays the demo host program's terminal stream, on which the user
logs in; disconnecting shows a box while the call hangs up. The book is written by the struct
writer of its layout, not by the program."""
import os
import subprocess

from roadlib import Road, main, serial_login_and_help, write_user_setting

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NUMBER = "5550100"
OUTSIDE = "9,"
# The program's message box, titled by the main window.
HANG_UP_BOX = "^orvexws: .*  -  Message$"


class DialRoad(Road):
    def _start_demo_host(self):
        relay, host = os.path.join(self.folder, "relay"), os.path.join(self.folder, "host")
        # Under timeout, so a road that dies leaves no pty pair behind.
        self._spawn(["timeout", "200", "socat", f"PTY,raw,echo=0,link={relay}", f"PTY,raw,echo=0,link={host}"])
        self._wait(lambda: os.path.exists(relay) and os.path.exists(host), "socat's pty pair")
        self._host = self._spawn([os.path.join(self.bin, "orvexws_serial_host"), "--report", host, "200"],
                                 stdout=subprocess.PIPE)
        self.expect_host(lambda line: line.startswith("demo host: SERIALHOST"), "the serial host to start")

        self.qcom_log = os.path.join(self.folder, "qcom.log")
        self.modem_log = os.path.join(self.folder, "modem.log")
        modem = os.path.join(self.folder, "modem")
        # The modem answers only the number behind the outside line.
        self._modem = self._spawn(
            ["timeout", "200", "python3", os.path.join(SOURCE, "tests/host/modem/fakemodem.py"), "--link", modem,
             "--log", self.modem_log, "--number", f"9{NUMBER}=answer", "--default", "nocarrier", "--bridge",
             "python3", os.path.join(SOURCE, "tests/host/qcom/qcom_server.py"), "--relay", relay, "--report",
             self.qcom_log],
            stdout=subprocess.PIPE)
        ready = self._read_until(self._modem.stdout.fileno(), lambda text: text.endswith("\n"), "the fake modem")
        if not ready.startswith("ready"):
            raise AssertionError(f"the fake modem said {ready!r}")

        config = self.env["XDG_CONFIG_HOME"]
        write_user_setting(config, "Modems", "Count", "1")
        write_user_setting(config, "Modems", "Modem1 Name", "FakeModem")
        write_user_setting(config, "Modems", "Modem1 Device", modem)
        for key, value in (("Count", "1"), ("Current", "0"), ("Location1 Name", "Office"),
                           ("Location1 Country", "34"), ("Location1 Area Code", "91"),
                           ("Location1 Outside Line Local", OUTSIDE)):
            write_user_setting(config, "Dialing Locations", key, value)
        book = os.path.join(self.env["XDG_DATA_HOME"], "orvexws", "QWS_Phones.dat")
        os.makedirs(os.path.dirname(book), exist_ok=True)
        # The entry dials with its country and area: the location's rules apply.
        lines = f"version 200\ndevice FakeModem -\nentry ORVEX host|{NUMBER}|FakeModem|91|34|1|0|1|0\n"
        subprocess.run(["python3", os.path.join(SOURCE, "tests/serial/phonebook_struct.py"), "write", book],
                       input=lines, text=True, check=True)

    def modem_commands(self):
        with open(self.modem_log) as f:
            return [line.strip() for line in f]

    def answer(self, title, *keys):
        window = self.wait_window(title)
        self.xdotool("windowfocus", "--sync", window)
        self.key(*keys)
        return window


def road(r):
    # Session > Modem Connection.
    r.key("alt+s", "m")
    # The first serial session of a run asks whether the line may be used.
    r.answer("^orvexws$", "Return")
    # The phone book: the entry is chosen and dialled.
    r.wait_window("^Phone Book$")
    r.screenshot("phone_book")
    r.answer("^Phone Book$", "Down", "Return")
    # Connected: the caption names the entry. A host that lacks features is told of once.
    r.window = r.wait_window("ORVEX Work Station \\[")
    notice = r._run(["xdotool", "search", "--onlyvisible", "--name", "^orvexws$"], check=False).split()
    if notice:
        r.xdotool("windowfocus", "--sync", notice[0])
        r.key("Return")
        r.wait_window_gone("^orvexws$")
    r.focus()
    serial_login_and_help(r)
    dials = [line for line in r.modem_commands() if line.upper().startswith("ATD")]
    assert dials and all(OUTSIDE + NUMBER in line for line in dials), dials

    # Disconnecting hangs the call up: a pty has no DTR, so the modem takes its guard times
    # around the escape, and a box says so meanwhile; it goes once the line is closed.
    r.focus()
    r.key("alt+s", "d")
    # The host's shell still runs over the line: the user disconnects anyway.
    r.answer("^orvexws$", "alt+y")
    r.wait_window(HANG_UP_BOX)
    r.screenshot("hanging_up")
    r.wait_window_gone(HANG_UP_BOX)
    r._wait(lambda: "ATH0" in r.modem_commands(), "the modem to be told to hang up")


main(road, with_profile=False, road_class=DialRoad)
