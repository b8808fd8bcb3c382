"""Session > File Transfer on `orvexws COM1` whose host answered START but serves no listings:
the work station asks the host once for its folders, in a box that names the line and offers
Cancel, and then offers the transfer over the line (send or receive) instead of the two-pane
dialog; Cancel there leaves the host reading only the keys typed next."""
from roadlib import SerialRoad, main, serial_login


def road(r):
    serial_login(r)
    r.key("alt+s", "f")
    asking = r.wait_window(" - +File Transfer$")
    r.expect_in_window("asking", "Asking the host on COM1 for its folders", window=asking)
    found = []

    def question_shown():
        found[:] = [w for w in r.visible_windows()
                    if r._run(["xdotool", "getwindowname", w], check=False).strip() == "File Transfer"]
        return found

    r._wait(question_shown, "the question whether to send or receive")
    question = found[0]
    r.expect_in_window("question", "Send files to the host, or receive files from it?", window=question)
    r.xdotool("windowfocus", "--sync", question)
    r.key("Escape")
    r.wait_window_gone("^File Transfer$")
    r.focus()
    r.type_line("help")
    assert r.expect_screen("help") == "help\\x0D", r.codes
    r.expect_on_screen("logout    ends the session and logs in again")
    r.screenshot("help")


# ZMODEM is switched off until the user turns it on.
main(road, road_class=SerialRoad, settings={"ZMODEM Disabled": "No"})
