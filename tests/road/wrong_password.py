"""A wrong password is refused, and the login that follows still works."""
from roadlib import main


def road(r):
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("Demo")
    r.expect_screen("refused")
    screen = r.expect_on_screen("Login incorrect.")
    assert "login:" in screen, screen

    r.log_in()


main(road)
