"""Logging in at the demo host, its commands one by one, and the logout. From the first screen on,
the connected session keeps its temporary profile (the image a later instance takes it over by)."""
import glob
import os

from roadlib import main


def road(r):
    temporary = glob.glob(os.path.join(r.env["XDG_RUNTIME_DIR"], "**", "qhp*.TMP"), recursive=True)
    assert len(temporary) == 1 and os.path.getsize(temporary[0]) == 1770, temporary
    r.type_line("DEMO")
    assert r.expect_screen("password") == "DEMO\\x0D"
    r.type_line("demo")
    r.expect_screen("welcome")
    r.expect_on_screen("Welcome to DEMOHOST, DEMO.")

    r.type_line("help")
    r.expect_screen("help")
    r.expect_on_screen("logout    ends the session and logs in again")
    r.screenshot("help")

    r.type_line("attr")
    r.expect_screen("attr")
    r.expect_on_screen("Reverse underline")
    r.type_line("lines")
    r.expect_screen("lines")
    # The table's frame and the rows between its lines, as the screen capture spells them.
    screen = r.expect_on_screen("│ Terminal      │ Wyse 99GT")
    assert "┌" + "─" * 15 + "┬" in screen, screen

    r.type_line("logout")
    r.expect_screen("banner")
    r.expect_on_screen("Log in as DEMO with the password demo.")


main(road)
