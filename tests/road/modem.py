"""A terminal session over a modem call: orvexws started with "/CALL=" and "/DIAL=" opens its phone
book, the user dials the entry through the dial dialog, the fake modem (tests/host/modem) answers
with the QCOM test server (tests/host/qcom) behind the call, the QCOM exchange logs in, and the
line then carries the demo host program's terminal stream: the host is asked for its session,
the user logs in and runs a command; the recent connections then hold the entry as it dials again
(its name, number, modem and phone book). The book is written by the struct writer of its layout,
not by the program."""
import os
import subprocess

from roadlib import Road, main, read_user_setting, serial_login_and_help, write_user_setting

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NUMBER = "5550100"


class ModemRoad(Road):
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
        self._modem = self._spawn(
            ["timeout", "200", "python3", os.path.join(SOURCE, "tests/host/modem/fakemodem.py"), "--link", modem,
             "--log", self.modem_log, "--number", f"{NUMBER}=answer", "--bridge", "python3",
             os.path.join(SOURCE, "tests/host/qcom/qcom_server.py"), "--relay", relay, "--report", self.qcom_log],
            stdout=subprocess.PIPE)
        ready = self._read_until(self._modem.stdout.fileno(), lambda text: text.endswith("\n"), "the fake modem")
        if not ready.startswith("ready"):
            raise AssertionError(f"the fake modem said {ready!r}")

        config = self.env["XDG_CONFIG_HOME"]
        write_user_setting(config, "Modems", "Count", "1")
        write_user_setting(config, "Modems", "Modem1 Name", "FakeModem")
        write_user_setting(config, "Modems", "Modem1 Device", modem)
        book = os.path.join(self.env["XDG_DATA_HOME"], "orvexws", "QWS_Phones.dat")
        os.makedirs(os.path.dirname(book), exist_ok=True)
        lines = f"version 200\ndevice FakeModem -\nentry ORVEX host|{NUMBER}|FakeModem||0|0|0|1|0\n"
        subprocess.run(["python3", os.path.join(SOURCE, "tests/serial/phonebook_struct.py"), "write", book],
                       input=lines, text=True, check=True)

    def _answer(self, title, *keys):
        window = self.wait_window(title)
        self.xdotool("windowfocus", "--sync", window)
        self.key(*keys)
        return window

    def _start_program(self):
        self._spawn([os.path.join(self.bin, "orvexws"), "/CALL=ORVEX host", f"/DIAL={NUMBER}"])
        # The first serial session of a run asks whether the line may be used.
        self._answer("^orvexws$", "Return")
        # The phone book opens on the entry of the command line; Dial dials it at once, with the
        # call's progress shown until the modem connects and the QCOM server has logged in.
        self.wait_window("^Phone Book$")
        self.screenshot("phone_book")
        self._answer("^Phone Book$", "Return")
        # The call's host is asked for its session (START, relayed by the QCOM server).
        self.expect_host(lambda line: line == "request START", "the host to be asked for its session")
        self.window = self.wait_window("ORVEX Work Station \\[")
        self.focus()


def road(r):
    serial_login_and_help(r)
    with open(r.qcom_log) as f:
        said = f.read().splitlines()
    assert said[:1] == ["READY"] and "CR" in said, said
    assert any(line.startswith("REQ 27") for line in said), said
    with open(r.modem_log) as f:
        assert any(line.upper().startswith("ATD") and NUMBER in line for line in f), "no ATD"
    recent = read_user_setting(r.env["XDG_CONFIG_HOME"], "LastConnections", "LastHost1")
    book = os.path.join(r.env["XDG_DATA_HOME"], "orvexws", "QWS_Phones.dat")
    assert recent == f"C:\\NAME=ORVEX host, PHONE={NUMBER}, DEVICE=FakeModem, PHBOOK={book}", recent


main(road, road_class=ModemRoad)
