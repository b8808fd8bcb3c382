"""The sent-data dump ("OUT_DBG") as a user meets it: a box at start names the file the bytes
sent to the host go to; the demo host echoes the account but not the password, and once the program has ended the
dump holds a mark for each key of the password in place of its bytes. ("notice.png" is the
box.)"""
import glob
import os

from roadlib import MAIN_WINDOW, Road, RoadFailure, main

BOX = "^orvexws$"


class SentDumpRoad(Road):
    def _start_program(self):
        self._write_settings()
        self._spawn([os.path.join(self.bin, "orvexws"), self.profile])
        self.window = self.wait_window(MAIN_WINDOW)
        self.expect_screen("banner")
        box = self.wait_window(BOX)
        self.screenshot("notice")
        self.xdotool("windowfocus", "--sync", box)
        self.key("Return")
        self.wait_window_gone(BOX)
        self.focus()


def sent_part(dump):
    """The dump's sent bytes as written, from the first sent section on."""
    at = dump.find("Envío de caracteres")
    if at < 0:
        raise RoadFailure(f"the dump has no sent section:\n{dump}")
    return dump[at:]


def road(r):
    # The password is typed once the prompt shows, as a user types it: a key sent before the
    # prompt came would meet the prompt's text as if the host had echoed it.
    r.type_line("DEMO")
    r.expect_screen("password")
    r.expect_on_screen("Password:")
    r.type_line("demo")
    r.expect_screen("welcome")
    r.close_as_window_manager(r.window)
    question = r.wait_window(BOX)
    r.xdotool("windowfocus", "--sync", question)
    r.key("y")
    r.expect_program_ended()
    files = glob.glob(os.path.join(r._runtime, "**", "Qws*.dbg"), recursive=True)
    if not files:
        raise RoadFailure("no dump file was written")
    with open(files[0], errors="replace") as f:
        sent = sent_part(f.read())
    # Between the Enter after the account and the Enter after the password (scan code 1C, the
    # dump's "[ EU ]"), the four keys of the password, each answered with nothing: four marks,
    # and not one of their bytes.
    lines = [line for line in sent.splitlines() if line.strip()]
    enters = [i for i, line in enumerate(lines) if line == "[ EU ]"]
    if len(enters) < 2:
        raise RoadFailure(f"the dump does not hold both Enters:\n{sent}")
    password = lines[enters[-2] + 1:enters[-1]]
    if password != ["[ sent, not echoed by the host: not written ]"] * 4:
        raise RoadFailure(f"the password's keys are not four marks: {password}\n{sent}")

if __name__ == "__main__":
    # The setting of the switch; the command line's "/OUT_DBG" also puts the program into its
    # diagnostic mode, whose questions are another road's.
    main(road, settings={("Debug", "OUT_DBG"): "Yes"}, road_class=SentDumpRoad)
