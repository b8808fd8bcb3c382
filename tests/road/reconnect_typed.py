"""File > Close Profile ends the session and forgets the profile's login. Session > Connect with
only the account typed is refused by the host, and the box says in words that the login was
refused; Connect again with the account, the password and the address typed logs in at the
host, whose terminal login follows."""
from roadlib import MAIN_WINDOW, demo_login, main


def road(r):
    r.key("alt+f", "c")
    # The session goes with the profile: the window no longer names the host.
    r.wait_window_gone(MAIN_WINDOW)
    r.window = r.wait_window("ORVEX Work Station")
    r.focus()
    r.screenshot("closed")

    r.key("alt+s", "c")
    dialog = r.wait_window("Connect")
    r.xdotool("windowfocus", "--sync", dialog)
    shown = r.visible_windows()

    def questions():
        # The attempt's progress box stays up behind its questions.
        return {w for w in r.visible_windows() - shown - {dialog}
                if "Connecting" not in r._run(["xdotool", "getwindowname", w], check=False)}

    r.type_line(f"DEMO@127.0.0.1:{r.host_port}")
    r._wait(questions, "the host's refusal")
    refusal = sorted(questions())[0]
    r.expect_in_window("refused", "refused the login", window=refusal)
    r.xdotool("windowfocus", "--sync", refusal)
    r.key("Return")
    r._wait(lambda: refusal not in r.visible_windows(), "the refusal to close")
    r.focus()

    # The same host again, now with the password: the one typed is the one used.
    r.connect_through_dialog(screenshot="connect")
    demo_login(r)
    r.screenshot("logged_in")


main(road)
