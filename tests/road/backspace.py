"""Backspace takes back typed characters, on the screen and in the line the host reads."""
from roadlib import main


def road(r):
    r.type("DEMX")
    r.key("BackSpace")
    r.type_line("O")
    assert r.expect_screen("password") == "DEMX\\x08O\\x0D"
    r.type("demoo")
    r.key("BackSpace")
    r.key("Return")
    r.expect_screen("welcome")

    r.type("halp")
    r.key("BackSpace", "BackSpace", "BackSpace")
    r.type("elp")
    # The host took the characters back on the screen too: the prompt line reads "help".
    r.expect_on_screen("DEMO> help\n")
    r.key("Return")
    r.expect_screen("help")


main(road)
